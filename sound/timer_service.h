// The timer service: takes over the system timer interrupt (IRQ 0, vector 08h) while the
// music plays, runs the timer at a chosen rate with one routine called on every tick, and
// keeps the routine that was there before (the one that runs the DOS time of day) at its
// standard 18.2 ticks a second by chaining to it on a share of the ticks. Nothing here
// reports a failure.
#pragma once
#include "platform/interrupts.h"
#include <stdint.h>

// A routine called on every tick, in interrupt context: interrupts disabled, on the stack of
// the code that was interrupted. It must return normally and wait for nothing.
typedef void (*TimerCallback)();

enum : uint8_t {
    kTimerModeSquareWave = 0x36, // channel 0, low byte then high byte, mode 3, binary
    kEndOfInterrupt = 0x20,      // non-specific end of interrupt for the master controller
};
enum : uint16_t {
    kTimerCommandPort = 0x43,
    kTimerChannel0Port = 0x40,
    kInterruptControllerPort = 0x20,
    kClockIndexPort = 0x70,
    kClockDataPort = 0x71,
};
enum : uint16_t {
    kStandardTimerCount = 0,   // the timer takes it as 65536: about 18.2065 ticks a second
    kInstalledDivisor = 65535, // what divisor says until a rate is set
    kLowestTimerRate = 19,     // below it the count does not fit in 16 bits
};

// The one state of the service; every field is 0 at program start. The main flow writes
// callback and divisor in single stores while the interrupt may read them; busy and
// accumulator belong to the interrupt alone.
struct TimerService {
    InterruptRoutine savedVector;    // what vector 08h held when TimerInstall ran
    TimerCallback volatile callback; // called on every tick
    volatile uint16_t busy;          // nonzero while callback runs
    uint16_t installCount;           // 1 while TimerInterrupt is hooked on vector 08h
    volatile uint16_t divisor;       // the count in timer channel 0: input periods a tick
    volatile uint16_t accumulator;   // running sum of divisor; its carry chains the saved routine
};
extern TimerService TimerServiceState;

// Hooks TimerInterrupt on vector 08h with TimerIdleCallback as the callback and the timer at
// its standard count; ignored while installed. The accumulator keeps its value.
void TimerInstall();

// Puts the timer back to its standard count and vector 08h back to the saved routine;
// ignored while not installed.
void TimerRemove();

// Ticks a second, 19 to 65535; ignored while not installed, and for a rate below 19, whose
// count would not fit the timer.
void TimerSetRate(uint16_t rate);

// Takes effect on the next tick. TimerInstall replaces it, so it comes after the install.
void TimerSetCallback(TimerCallback callback);

// Sets the DOS time, then the DOS date, from the real-time clock.
void RestoreClockFromRtc();

// The callback that does nothing.
void TimerIdleCallback();

// The routine on vector 08h while installed; the platform's interrupt entry calls it.
void TimerInterrupt();
