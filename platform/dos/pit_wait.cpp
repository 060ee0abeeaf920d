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

// The 16-bit counter runs down as the whole count runs up.
static uint16_t CounterAt(uint32_t ticks)
{
    return uint16_t(0u - ticks);
}

PitWait PitTimelineStartWait(PitTimeline* timeline, uint32_t ticks, uint32_t now)
{
    const bool followsTheLast = timeline->known && now - timeline->returned < kLittleWorkTicks;
    if (!followsTheLast) {
        timeline->deadline = now + ticks;
        return PitWaitStart(ticks, CounterAt(now));
    }
    // The last wait returned at or after its deadline, so this comes after it too.
    const uint32_t sinceDeadline = now - timeline->deadline;
    timeline->deadline += ticks;
    return PitWaitStart(ticks > sinceDeadline ? ticks - sinceDeadline : 0, CounterAt(now));
}

void PitTimelineWaitReturned(PitTimeline* timeline, uint32_t now)
{
    timeline->known = true;
    timeline->returned = now;
}
