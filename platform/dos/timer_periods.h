// The timer interrupts counted for the waits. From StartCountingTimerPeriods on, vector 08h
// holds the platform's counting entry, which counts each interrupt and then runs the routine
// the program has installed on the vector (at first the one that was there before):
// GetInterruptVector and SetInterruptVector see and set that routine.
#pragma once
#include <stdint.h>

extern "C" {
extern volatile uint32_t gTimerPeriods;
}

void StartCountingTimerPeriods();

// Gives vector 08h back to the routine start-up found there; true when the program's own
// routine was still installed under the count.
bool StopCountingTimerPeriods();
