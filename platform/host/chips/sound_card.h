// The Sound Blaster's output as the driver sees it: the driver appends stereo frames to a
// ring, and the card plays them at its rate, floor(elapsed time * rate) frames after its
// start, whichever clock the machine runs on. A frame the card reaches before the driver
// wrote it plays as silence.
// What the card plays goes on to the capture (virtual time: the whole run's sound at one
// rate, for the recording) or to the speaker queue that the audio device pulls from (real
// time), which keeps a little sound in hand so that the device's own rhythm never makes the
// card's position jump.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound_output.h"

namespace host {

enum : uint32_t {
    kCaptureDefaultRate = 22050,
    kSpeakerLeadFrames = 512,  // in hand before the device gets any (23 ms at 22050)
    kSpeakerMostFrames = 8192, // more means the device's clock runs slow: the oldest go
};

// Where what the card plays goes.
enum class SoundCardOutput : uint8_t {
    kCapture, // virtual time: kept whole, for the recording
    kSpeaker, // real time: queued for the audio device
    // Real time: queued for the audio device, and kept as well for a recording, which takes
    // it as it goes.
    kSpeakerAndCapture,
};

struct SoundCardDescription {
    SoundCardOutput output = SoundCardOutput::kCapture;
};

// Real time: the frames played and not yet taken by the audio device, oldest first, in a ring
// of its own: the card plays into it a frame at a time, and that costs no allocation.
struct SpeakerQueue {
    int16_t frames[kSpeakerMostFrames * 2] = {};
    uint32_t oldest = 0; // the oldest frame's place in the ring
    uint32_t count = 0;
};

struct SoundCard {
    bool running = false;
    uint32_t rate = 0;
    uint64_t startNanoseconds = 0;
    uint64_t written = 0; // frames the driver wrote since the start
    uint64_t played = 0;  // frames the card played since the start
    int16_t ring[kSoundOutputRingFrames * 2] = {};
    SoundCardOutput output = SoundCardOutput::kCapture;
    uint32_t captureRate = 0;     // the first start's rate; 0 until the card starts
    std::vector<int16_t> capture; // what was played since the reset, interleaved
    uint64_t captureStart = 0;    // frames dropped from the capture's front
    SpeakerQueue speaker;         // real time: played, not yet taken by the device
    bool speakerPrimed = false;   // the lead is in hand
};

// A card that has not started and has played nothing yet, into the description's output.
void SoundCardInit(SoundCard& card, const SoundCardDescription& description);

void SoundCardStart(SoundCard& card, uint32_t rate, uint64_t nowNanoseconds);
void SoundCardStop(SoundCard& card, uint64_t nowNanoseconds);
void SoundCardWrite(SoundCard& card, const int16_t* frames, uint32_t frameCount,
                    uint64_t nowNanoseconds);
// The frames played by now.
uint64_t SoundCardPlayedBy(const SoundCard& card, uint64_t nowNanoseconds);
// Plays up to now, into the capture (with silence while the card is stopped) or the
// speaker queue.
void SoundCardCatchUp(SoundCard& card, uint64_t nowNanoseconds);
// Plays up to now, then forgets the capture but counts it.
void SoundCardDropCapture(SoundCard& card, uint64_t nowNanoseconds);
// Plays up to now, then hands the capture over and counts it.
void SoundCardTakeCapture(SoundCard& card, uint64_t nowNanoseconds, std::vector<int16_t>& frames);
// Real time: the next frameCount frames for the audio device; silence while the card is
// stopped or the lead is not yet in hand.
void SoundCardPull(SoundCard& card, int16_t* frames, uint32_t frameCount, uint64_t nowNanoseconds);

} // namespace host
