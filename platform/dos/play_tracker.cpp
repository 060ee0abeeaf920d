/*
 * Turns the card's ring position into running totals of frames played and written, whose
 * difference places each write in the ring and shows the underruns.
 */
#include "platform/dos/play_tracker.h"

void PlayTrackerStart(PlayTracker* tracker, uint16_t ringFrames)
{
    *tracker = PlayTracker{ringFrames, 0, 0, 0, 0, false};
}

RingSpan PlayTrackerAdvance(PlayTracker* tracker, uint16_t frame)
{
    // Past the ring's end the distance wraps: from frame 4000 to 100 in a ring of 4096 is 196.
    const uint16_t passed = frame >= tracker->ringFrame
                                ? uint16_t(frame - tracker->ringFrame)
                                : uint16_t(frame + tracker->ringFrames - tracker->ringFrame);
    const RingSpan span{tracker->ringFrame, passed};
    // The counters wrap, so their order is the sign of their difference.
    const uint32_t unwrittenFrom =
        int32_t(tracker->written - tracker->played) > 0 ? tracker->written : tracker->played;
    const uint32_t playedNow = tracker->played + passed;
    const int32_t unwritten = int32_t(playedNow - unwrittenFrom);
    // Only frames past both totals count, none twice: with 100 played, 150 written and 80 passed,
    // 30 are underruns.
    if (tracker->fed && unwritten > 0) {
        tracker->underrunFrames += uint32_t(unwritten);
    }
    tracker->played = playedNow;
    tracker->ringFrame = frame;
    return span;
}

RingWrite PlayTrackerWrite(PlayTracker* tracker, uint16_t frameCount)
{
    const int32_t behind = int32_t(tracker->played - tracker->written);
    const uint16_t dropped = behind <= 0 ? 0 : behind >= frameCount ? frameCount : uint16_t(behind);
    const uint32_t ahead = behind > 0 ? 0 : tracker->written - tracker->played;
    const uint16_t first = uint16_t((tracker->ringFrame + ahead) % tracker->ringFrames);
    // Dropped frames count as written too, so later ones keep their place in time.
    tracker->written += frameCount;
    tracker->fed = tracker->fed || dropped < frameCount;
    return RingWrite{dropped, RingSpan{first, uint16_t(frameCount - dropped)}};
}
