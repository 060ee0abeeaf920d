/*
 * Plays a driver's frames against the clock: no thread or timer moves the card, and its position
 * is worked out from the time passed in whenever a call needs it. Writing, stopping, pulling and
 * taking the capture each catch up first, moving the due frames from the driver's ring to the
 * capture, the speaker queue or both. Callers must therefore pass times that do not run backwards.
 */
#include "platform/host/chips/sound_card.h"

#include <algorithm>
#include <cstring>

#include "platform/host/chips/nanoseconds.h"

namespace host {

// Rounds down, so a frame counts once its whole period has passed: 1 ms at 22050 Hz gives 22. The
// product needs 128 bits, as 64 would overflow after about 9.7 days at that rate.
static uint64_t FramesIn(uint64_t nanoseconds, uint32_t rate)
{
    return static_cast<uint64_t>(static_cast<unsigned __int128>(nanoseconds) * rate /
                                 kNanosecondsPerSecond);
}

// The frame the card plays at this position: what the driver wrote there, if the ring
// still holds it.
static void FrameAt(const SoundCard& card, uint64_t position, int16_t* frame)
{
    // The first test also keeps the subtraction from wrapping below zero.
    if (position < card.written && card.written - position <= kSoundOutputRingFrames) {
        const int16_t* source = card.ring + (position % kSoundOutputRingFrames) * 2;
        frame[0] = source[0];
        frame[1] = source[1];
    } else {
        frame[0] = frame[1] = 0;
    }
}

static bool Captures(const SoundCard& card)
{
    return card.output != SoundCardOutput::kSpeaker;
}

// Lengthens the capture with silence to a total that includes frames already dropped. With
// captureStart 1000, 200 frames held and a target of 1500, it grows to 500 frames.
static void PadCaptureTo(SoundCard& card, uint64_t frames)
{
    if (Captures(card) && card.captureStart + card.capture.size() / 2 < frames)
        card.capture.resize((frames - card.captureStart) * 2, 0);
}

static uint32_t CaptureRate(const SoundCard& card)
{
    return card.captureRate != 0 ? card.captureRate : kCaptureDefaultRate;
}

// The caller must not ask for more than count, which is unsigned and would wrap.
static void DropOldest(SpeakerQueue& queue, uint32_t frames)
{
    queue.oldest = (queue.oldest + frames) % kSpeakerMostFrames;
    queue.count -= frames;
}

static void PlayTo(SoundCard& card, uint64_t position)
{
    int16_t frame[2];
    // This runs before card.played moves, so frames the speaker queue has no room for still reach
    // the recording.
    if (Captures(card)) {
        for (uint64_t at = card.played; at < position; ++at) {
            FrameAt(card, at, frame);
            card.capture.insert(card.capture.end(), frame, frame + 2);
        }
    }
    if (card.output == SoundCardOutput::kCapture) {
        card.played = std::max(card.played, position);
        return;
    }
    SpeakerQueue& queue = card.speaker;
    // More than the queue holds means the device's clock runs slow: only the newest lead
    // stays, the older frames of the queue and of what comes now go.
    const uint64_t coming = position > card.played ? position - card.played : 0;
    if (queue.count + coming > kSpeakerMostFrames) {
        // Queued frames fill the lead as far as the coming ones fall short: with 100 coming, 412
        // old ones stay; with 512 or more, none.
        const uint32_t keptOld =
            coming >= kSpeakerLeadFrames ? 0 : static_cast<uint32_t>(kSpeakerLeadFrames - coming);
        DropOldest(queue, queue.count - keptOld);
        card.played = std::max(card.played, position - kSpeakerLeadFrames);
    }
    for (; card.played < position; ++card.played) {
        FrameAt(card, card.played, frame);
        int16_t* slot = queue.frames + (queue.oldest + queue.count) % kSpeakerMostFrames * 2;
        slot[0] = frame[0];
        slot[1] = frame[1];
        ++queue.count;
    }
}

// The ring's and the queue's slots need no clearing: only what was written since is read.
void SoundCardInit(SoundCard& card, const SoundCardDescription& description)
{
    card.running = false;
    card.rate = 0;
    card.startNanoseconds = 0;
    card.written = card.played = 0;
    card.output = description.output;
    card.captureRate = 0;
    card.capture.clear();
    card.captureStart = 0;
    card.speaker.oldest = card.speaker.count = 0;
    card.speakerPrimed = false;
}

void SoundCardStart(SoundCard& card, uint32_t rate, uint64_t nowNanoseconds)
{
    // The previous run is played out at its own rate before the rate and positions below are
    // replaced.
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

// Catching up must come first, while running still selects playing over padding. Frames written
// ahead of this moment are never played.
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
    // Nothing here limits frameCount: a driver more than a ring's length ahead overwrites frames
    // not yet played.
    for (uint32_t i = 0; i < frameCount; ++i, ++card.written) {
        int16_t* slot = card.ring + (card.written % kSoundOutputRingFrames) * 2;
        slot[0] = frames[i * 2];
        slot[1] = frames[i * 2 + 1];
    }
}

// Works from the whole time since the start, not from step to step, so rounding does not build up.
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
    // Keeps the capture's place in time, which later padding measures from.
    card.captureStart += card.capture.size() / 2;
    card.capture.clear();
}

void SoundCardTakeCapture(SoundCard& card, uint64_t nowNanoseconds, std::vector<int16_t>& frames)
{
    SoundCardCatchUp(card, nowNanoseconds);
    // Swapping hands the samples over without copying. The caller's old contents land in the
    // capture, hence the clear, and the count is then read from frames.
    frames.swap(card.capture);
    card.capture.clear();
    card.captureStart += frames.size() / 2;
}

void SoundCardPull(SoundCard& card, int16_t* frames, uint32_t frameCount, uint64_t nowNanoseconds)
{
    SoundCardCatchUp(card, nowNanoseconds);
    SpeakerQueue& queue = card.speaker;
    // A pull of 1024 waits for 1536 queued frames, so the lead remains after it.
    if (!card.speakerPrimed && queue.count >= frameCount + kSpeakerLeadFrames)
        card.speakerPrimed = true;
    uint32_t taken = 0;
    if (card.speakerPrimed) {
        taken = std::min(frameCount, queue.count);
        // Up to the ring's end, then from its start.
        const uint32_t first = std::min(taken, kSpeakerMostFrames - queue.oldest);
        // With oldest at 8000 and 500 taken, 192 frames come from the end and 308 from the start.
        std::copy_n(queue.frames + queue.oldest * 2, first * 2, frames);
        std::copy_n(queue.frames, (taken - first) * 2, frames + first * 2);
        DropOldest(queue, taken);
    }
    // Short of sound: silence, and the lead is gathered again before the next.
    if (taken < frameCount) {
        std::fill(frames + taken * 2, frames + static_cast<size_t>(frameCount) * 2, 0);
        card.speakerPrimed = false;
    }
}

} // namespace host
