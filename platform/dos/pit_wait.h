// Exact short waits from the wait counter (wait_counter.h), which counts down from 65536 at
// 1,193,182 Hz and wraps: a wait adds up the steps between readings until enough ticks have
// passed. A reading must come at least every 54 ms, or a whole turn goes uncounted.
//
// Waits keep one timeline, as the host's real-time waits do: a wait that follows the last
// one after little work (under 20 ms by the wait counter's whole count, ReadWaitTicks) ends
// a whole wait after the last one's end, not after its own start. So a scroller step's
// drawing and its 2 ms pause take 2 ms together, even when the music's mixing in the timer
// interrupt fell between them (the steps after it wait less until the line is back on
// time), and a sweep of 256 pauses of 5 ms takes 1.28 s. The whole count tells a few
// milliseconds from a turn of the 16-bit counter more, whatever the BIOS tick did meanwhile:
// one timer interrupt in four chains to the BIOS, and it mixes the music too.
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

// Where the last wait ended, in the wait counter's whole ticks: its deadline, and when it
// returned.
struct PitTimeline {
    bool known;
    uint32_t deadline;
    uint32_t returned;
};

// Starts a wait of the given ticks at the whole count now: from the last deadline when the
// last wait returned moments ago, else from now. The wait reads the 16-bit counter.
PitWait PitTimelineStartWait(PitTimeline* timeline, uint32_t ticks, uint32_t now);

// Notes the wait's return.
void PitTimelineWaitReturned(PitTimeline* timeline, uint32_t now);
