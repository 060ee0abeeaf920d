/*
 * Plays the driver's ring against the machine's clock, with no timer of its own: each call brings
 * the card up to the time it is given. PlayTo moves the due frames from the ring to the capture
 * or, when not capturing, to the speaker queue that SoundCardPull empties. Positions count frames
 * since the last start, while the capture is measured from time zero of the clock, so that silence
 * can be filled in for the time the card is stopped.
 */
#include "platform/host/sound_card.h"

#include <algorithm>
#include <cstring>

namespace host {

static constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;

// The whole frames in this time, rounded down: 1.5 ms at 22050 gives 33. The product is taken in
// 128 bits because at 44100 it would outgrow 64 bits after some 116 hours.
static uint64_t FramesIn(uint64_t nanoseconds, uint32_t rate)
{
    return static_cast<uint64_t>(static_cast<unsigned __int128>(nanoseconds) * rate /
                                 kNanosecondsPerSecond);
}

// The frame the card plays at this position: what the driver wrote there, if the ring
// still holds it.
static void FrameAt(const SoundCard& card, uint64_t position, int16_t* frame)
{
    // The first test also keeps the subtraction from wrapping round. The oldest frame still held
    // is the one kSoundOutputRingFrames before written; its slot is the next to be reused.
    if (position < card.written && card.written - position <= kSoundOutputRingFrames) {
        const int16_t* source = card.ring + (position % kSoundOutputRingFrames) * 2;
        frame[0] = source[0];
        frame[1] = source[1];
    } else {
        frame[0] = frame[1] = 0;
    }
}

// Extends the capture with silence up to a frame count from time zero, and never shortens it. With
// captureStart 1000 and 500 frames held, a count of 2000 grows the capture to 1000 frames.
static void PadCaptureTo(SoundCard& card, uint64_t frames)
{
    if (card.capturing && card.captureStart + card.capture.size() / 2 < frames)
        card.capture.resize((frames - card.captureStart) * 2, 0);
}

static uint32_t CaptureRate(const SoundCard& card)
{
    return card.captureRate != 0 ? card.captureRate : kCaptureDefaultRate;
}

static void PlayTo(SoundCard& card, uint64_t position)
{
    int16_t frame[2];
    for (; card.played < position; ++card.played) {
        FrameAt(card, card.played, frame);
        if (card.capturing)
            card.capture.insert(card.capture.end(), frame, frame + 2);
        else
            card.speaker.insert(card.speaker.end(), frame, frame + 2);
    }
    // Sound that piles up unpulled would be heard ever later, so past the limit only the newest
    // kSpeakerLeadFrames frames are kept.
    if (card.speaker.size() > kSpeakerMostFrames * 2)
        card.speaker.erase(card.speaker.begin(), card.speaker.end() - kSpeakerLeadFrames * 2);
}

void SoundCardStart(SoundCard& card, uint32_t rate, uint64_t nowNanoseconds)
{
    // The old run must be played out while its rate, start time and counts still stand, since all
    // of them are replaced below.
    SoundCardStop(card, nowNanoseconds);
    if (card.captureRate == 0)
        card.captureRate = rate;
    PadCaptureTo(card, FramesIn(nowNanoseconds, CaptureRate(card)));
    card.running = true;
    card.rate = rate;
    card.startNanoseconds = nowNanoseconds;
    card.written = card.played = 0;
    std::memset(card.ring, 0, sizeof card.ring);
}

void SoundCardStop(SoundCard& card, uint64_t nowNanoseconds)
{
    SoundCardCatchUp(card, nowNanoseconds);
    card.running = false;
}

void SoundCardWrite(SoundCard& card, const int16_t* frames, uint32_t frameCount,
                    uint64_t nowNanoseconds)
{
    if (!card.running)
        return;
    // The frames due by now are played before the ring slots they occupy are reused.
    SoundCardCatchUp(card, nowNanoseconds);
    // Frames take positions by count, not by the time of writing: if the card has played 150
    // frames when frame 100 is written, that frame's turn has passed and it stays unheard.
    for (uint32_t i = 0; i < frameCount; ++i, ++card.written) {
        int16_t* slot = card.ring + (card.written % kSoundOutputRingFrames) * 2;
        slot[0] = frames[i * 2];
        slot[1] = frames[i * 2 + 1];
    }
}

// Only computes the position and plays nothing. The time must not lie before the start, as the
// subtraction is unsigned.
uint64_t SoundCardPlayedBy(const SoundCard& card, uint64_t nowNanoseconds)
{
    return FramesIn(nowNanoseconds - card.startNanoseconds, card.rate);
}

void SoundCardCatchUp(SoundCard& card, uint64_t nowNanoseconds)
{
    if (card.running)
        PlayTo(card, SoundCardPlayedBy(card, nowNanoseconds));
    else
        PadCaptureTo(card, FramesIn(nowNanoseconds, CaptureRate(card)));
}

void SoundCardDropCapture(SoundCard& card, uint64_t nowNanoseconds)
{
    SoundCardCatchUp(card, nowNanoseconds);
    // The dropped frames still count towards the timeline, so that later padding measures from the
    // right place.
    card.captureStart += card.capture.size() / 2;
    card.capture.clear();
}

void SoundCardPull(SoundCard& card, int16_t* frames, uint32_t frameCount, uint64_t nowNanoseconds)
{
    SoundCardCatchUp(card, nowNanoseconds);
    const size_t wanted = static_cast<size_t>(frameCount) * 2;
    // Playing begins only with a lead in hand beyond this request, so that a slightly late driver
    // does not cause a gap at once.
    if (!card.speakerPrimed && card.speaker.size() >= wanted + kSpeakerLeadFrames * 2)
        card.speakerPrimed = true;
    // Counted in samples, two to a frame, as wanted is.
    size_t taken = 0;
    if (card.speakerPrimed) {
        taken = std::min(wanted, card.speaker.size());
        std::copy_n(card.speaker.begin(), taken, frames);
        card.speaker.erase(card.speaker.begin(), card.speaker.begin() + taken);
    }
    // Short of sound: silence, and the lead is gathered again before the next.
    if (taken < wanted) {
        std::fill(frames + taken, frames + wanted, 0);
        card.speakerPrimed = false;
    }
}

}  // namespace host
