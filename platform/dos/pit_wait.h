// Exact short waits from the wait counter (wait_counter.h), which counts down from 65536 at
// 1,193,182 Hz and wraps: a wait adds up the steps between readings until enough ticks have
// passed. A reading must come at least every 54 ms, or a whole turn goes uncounted.
//
// Waits keep one timeline, as the host's real-time waits do: a wait that follows the last
// one after little work (under 20 ms, with no BIOS tick in between) ends a whole wait after
// the last one's end, not after its own start. So a scroller step's drawing and its 2 ms
// pause take 2 ms together, even when the music's mixing in the timer interrupt fell between
// them (a 70th of a second of music takes a 486 about 7 ms to mix, a 386 about 10 ms; the
// steps after it wait less until the line is back on time), and a sweep of 256 pauses of
// 5 ms takes 1.28 s. The counter's turn stays unambiguous: no BIOS tick means under 55 ms.
#pragma once
#include <stdint.h>

#include "platform/ports.h"

enum : uint32_t {
    kPitTurnTicks = 65536,
    kLittleWorkTicks = 20 * kTimerInputHz / 1000, // 20 ms
};

// The ticks in ms milliseconds, rounded to the nearest, without leaving 32 bits.
uint32_t PitTicksForMilliseconds(uint16_t ms);

struct PitWait {
    uint32_t remaining;
    uint16_t lastCount;
};

PitWait PitWaitStart(uint32_t ticks, uint16_t count);

// Takes a new reading of the counter; true once the wait is over.
bool PitWaitOver(PitWait* wait, uint16_t count);

// Where the last wait ended: its deadline, and the counter and BIOS tick count when it
// returned.
struct PitTimeline {
    bool known;
    uint16_t deadlineCount;
    uint16_t returnCount;
    uint32_t returnBiosTicks;
};

// Starts a wait of the given ticks at the counter reading now: from the last deadline when
// the last wait returned moments ago, else from now.
PitWait PitTimelineStartWait(PitTimeline* timeline, uint32_t ticks, uint16_t now,
                             uint32_t biosTicks);

// Notes the wait's return.
void PitTimelineWaitReturned(PitTimeline* timeline, uint16_t now, uint32_t biosTicks);
