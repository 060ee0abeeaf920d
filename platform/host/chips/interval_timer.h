// Channel 0 of the 8253/8254 programmable interval timer, the one wired to IRQ 0.
// A mode byte on 0x43 stops the channel until its count arrives on 0x40 (low byte, high
// byte, or both in that order); the count (0 meaning 65536) restarts the counter there and
// then. Tick k after that restart falls at start + k * count / kTimerInputHz seconds, computed
// from the counts each time so that no rounding accumulates over a long run.
#pragma once
#include <cstdint>

#include "platform/ports.h"

namespace host {

struct IntervalTimer {
    bool running = false;
    uint32_t count = 65536;        // input clock periods per tick
    uint64_t startNanoseconds = 0; // when the counter last restarted
    uint64_t ticksSinceStart = 0;  // ticks already delivered since the restart
    uint8_t access = 3;            // 1 low byte only, 2 high byte only, 3 low then high
    uint8_t mode = 3;
    bool lowByteWritten = false; // low/high access: the low byte is in, the high byte awaited
    uint8_t lowByte = 0;
    bool latched = false; // a latch command froze the count for reading
    uint16_t latchedCount = 0;
    bool readHighNext = false;
};

// The timer as the BIOS leaves it: mode 3, count 65536, running since time 0.
void IntervalTimerReset(IntervalTimer& timer, uint64_t nowNanoseconds);

// Ports 0x40 and 0x43; true when the port belongs to channel 0's programming.
bool IntervalTimerPortOut(IntervalTimer& timer, uint16_t port, uint8_t value,
                          uint64_t nowNanoseconds);
bool IntervalTimerPortIn(IntervalTimer& timer, uint16_t port, uint8_t& value,
                         uint64_t nowNanoseconds);

// When the next tick falls; UINT64_MAX while the channel is stopped.
uint64_t IntervalTimerNextTick(const IntervalTimer& timer);

// The first tick at or after the moment, delivered or not; UINT64_MAX while stopped.
uint64_t IntervalTimerTickAtOrAfter(const IntervalTimer& timer, uint64_t nanoseconds);

// The time from one tick to the next, rounded up; UINT64_MAX while stopped.
uint64_t IntervalTimerPeriod(const IntervalTimer& timer);

// Counts the tick at IntervalTimerNextTick as delivered.
void IntervalTimerTakeTick(IntervalTimer& timer);

// The tick rate in hertz for the programmed count.
double IntervalTimerRate(const IntervalTimer& timer);

} // namespace host
