// Exact short waits from the interval timer's channel 2, which counts down from 65536 at
// 1,193,182 Hz and wraps: the wait adds up the steps between readings until enough ticks
// have passed. A reading must come at least every 54 ms, or a whole turn goes uncounted.
#pragma once
#include <stdint.h>

enum : uint32_t { kPitInputHz = 1193182 };

// The ticks in ms milliseconds, rounded to the nearest, without leaving 32 bits.
uint32_t PitTicksForMilliseconds(uint16_t ms);

struct PitWait {
    uint32_t remaining;
    uint16_t lastCount;
};

PitWait PitWaitStart(uint32_t ticks, uint16_t count);

// Takes a new reading of the counter; true once the wait is over.
bool PitWaitOver(PitWait* wait, uint16_t count);
