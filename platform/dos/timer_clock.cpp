#include "platform/dos/timer_clock.h"

TimerClock TimerClockStart()
{
    return TimerClock{0, 0, 0, kStandardTimerReload, true};
}

uint32_t TimerPhase(uint8_t status, uint16_t count, uint32_t reload)
{
    const uint32_t left = count < reload ? count : reload;
    // Modes 3 and 7 are the square wave, 2 and 6 the rate generator.
    const bool squareWave = (status >> kReadBackModeShift & 3) == 3;
    if (!squareWave) {
        return reload - left;
    }
    const uint32_t inHalf = (reload - left) / 2;
    return status & kReadBackOutput ? inHalf : reload / 2 + inHalf;
}

void TimerClockTake(TimerClock* clock, uint8_t status, uint16_t count, uint32_t periods)
{
    // A count of 0 stands at a boundary of the half, at its start on an 8254 (0 is 65536)
    // and at its end in DOSBox: the reading is passed over, and the next one tells.
    if (count == 0) {
        return;
    }
    const uint32_t phase = TimerPhase(status, count, clock->reload);
    // The periods passed: the interrupts counted since, less one the load raised; or, with
    // none counted, one that has begun when the phase is far behind. A phase a little behind
    // is a reading out of step, passed over too.
    int32_t passed = int32_t(periods - clock->periods);
    if (clock->restarted && passed > 0) {
        ++clock->periods;
        --passed;
    }
    if (passed <= 0) {
        if (phase < clock->phase && clock->phase - phase <= clock->reload / 2) {
            return;
        }
        passed = phase < clock->phase ? 1 : 0;
    }
    clock->ticks += uint32_t(passed) * clock->reload + phase - clock->phase;
    clock->periods += uint32_t(passed);
    clock->phase = phase;
    clock->restarted = false;
}

void TimerClockRestart(TimerClock* clock, uint16_t reload)
{
    clock->reload = reload == 0 ? kStandardTimerReload : reload;
    clock->phase = 0;
    clock->restarted = true;
}
