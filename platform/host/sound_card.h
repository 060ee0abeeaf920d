// The Sound Blaster's output as the driver sees it: the driver appends stereo frames to a
// ring, and the card plays them at its rate from the frame it was started on. A frame the
// card reaches before the driver wrote it plays as silence. In virtual time the play
// position is floor(elapsed time * rate); in real time the audio device pulls the frames.
// The capture keeps the whole run's sound at one rate for the recording.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound_output.h"

namespace host {

enum : uint32_t { kCaptureDefaultRate = 22050 };

struct SoundCard {
    bool running = false;
    uint32_t rate = 0;
    uint64_t startNanoseconds = 0;
    uint64_t written = 0;  // frames the driver wrote since the start
    uint64_t played = 0;   // frames the card played since the start
    int16_t ring[kSoundOutputRingFrames * 2] = {};
    bool capturing = true;         // keep what is played (virtual time)
    uint32_t captureRate = 0;      // the first start's rate; 0 until the card starts
    std::vector<int16_t> capture;  // everything played since the reset, interleaved
};

void SoundCardStart(SoundCard& card, uint32_t rate, uint64_t nowNanoseconds);
void SoundCardStop(SoundCard& card, uint64_t nowNanoseconds);
void SoundCardWrite(SoundCard& card, const int16_t* frames, uint32_t frameCount,
                    uint64_t nowNanoseconds);
// Virtual time: the frames played by now.
uint64_t SoundCardPlayedBy(const SoundCard& card, uint64_t nowNanoseconds);
// Virtual time: plays up to now, into the capture (silence while the card is stopped).
void SoundCardCatchUp(SoundCard& card, uint64_t nowNanoseconds);
// Real time: the next frameCount frames for the audio device; silence while stopped.
void SoundCardPull(SoundCard& card, int16_t* frames, uint32_t frameCount);

}  // namespace host
