#include "platform/dos/pit_wait.h"

uint32_t PitTicksForMilliseconds(uint16_t ms)
{
    // 1193.182 ticks a millisecond: the whole part and the thousandths apart.
    return uint32_t(ms) * (kTimerInputHz / 1000) +
           (uint32_t(ms) * (kTimerInputHz % 1000) + 500) / 1000;
}

PitWait PitWaitStart(uint32_t ticks, uint16_t count)
{
    return PitWait{ticks, count};
}

bool PitWaitOver(PitWait* wait, uint16_t count)
{
    // The counter runs down, so the ticks passed are the old count less the new, round 65536.
    const uint16_t passed = uint16_t(wait->lastCount - count);
    wait->lastCount = count;
    if (passed >= wait->remaining) {
        wait->remaining = 0;
        return true;
    }
    wait->remaining -= passed;
    return false;
}

PitWait PitTimelineStartWait(PitTimeline* timeline, uint32_t ticks, uint16_t now,
                             uint32_t biosTicks)
{
    const bool followsTheLast = timeline->known && biosTicks == timeline->returnBiosTicks &&
                                uint16_t(timeline->returnCount - now) < kLittleWorkTicks;
    if (!followsTheLast) {
        timeline->deadlineCount = uint16_t(now - ticks);
        return PitWaitStart(ticks, now);
    }
    // The counter runs down: the ticks since the last deadline are its count less ours.
    const uint16_t sinceDeadline = uint16_t(timeline->deadlineCount - now);
    timeline->deadlineCount = uint16_t(timeline->deadlineCount - ticks);
    return PitWaitStart(ticks > sinceDeadline ? ticks - sinceDeadline : 0, now);
}

void PitTimelineWaitReturned(PitTimeline* timeline, uint16_t now, uint32_t biosTicks)
{
    timeline->known = true;
    timeline->returnCount = now;
    timeline->returnBiosTicks = biosTicks;
}
