// The counter that the waits read: channel 0 of the interval timer, whose count and output
// pin, with the timer interrupts counted, give the input ticks passed (timer_clock.h).
// Channel 2 and its gate in port 61h are never touched. Channel 0 belongs to the program's
// timer service; start-up only checks it is given back.
#pragma once
#include <stdint.h>

// Counts the timer interrupts from now on (vector 08h then holds the platform's counting
// entry, under whatever routine the program installs there) and takes the first reading.
void StartWaitCounter();

// Gives vector 08h back as start-up found it, and the timer its standard rate when the
// program left its own routine there.
void StopWaitCounter();

// The input ticks passed, as a counter that runs down from 65535 and wraps, at 1,193,182 Hz.
uint16_t ReadWaitCounter();

// The same reading whole: the input ticks passed since the counter started, round 2^32.
uint32_t ReadWaitTicks();

// Called by PortOut before each write to the timer's ports 40h and 43h: the waits follow the
// counter when the program loads it anew.
void NoteTimerPortWrite(uint16_t port, uint8_t value);

// Channel 0 at its standard rate, 18.2 times a second.
void SetStandardTimerRate();
