#include "sound/timer_service.h"

#include "platform/dos_clock.h"
#include "platform/ports.h"

TimerService TimerServiceState;

// The mode byte and the two bytes of the count, with nothing in between them. The divisor
// is stored in the same stretch, so that no tick sees the count of one setting with the
// divisor of another.
static void ProgramTimer(uint16_t count, uint16_t divisor)
{
    DisableInterrupts();
    TimerServiceState.divisor = divisor;
    PortOut(kTimerCommandPort, kTimerModeSquareWave);
    PortOut(kTimerChannel0Port, uint8_t(count & 0xFF));
    PortOut(kTimerChannel0Port, uint8_t(count >> 8));
    EnableInterrupts();
}

void TimerIdleCallback() {}

void TimerInstall()
{
    TimerService& timer = TimerServiceState;
    if (timer.installCount != 0) {
        return;
    }
    timer.callback = TimerIdleCallback;
    timer.savedVector = GetInterruptVector(kTimerVector);
    timer.busy = 0;
    SetInterruptVector(kTimerVector, TimerInterrupt);
    ProgramTimer(kStandardTimerCount, kInstalledDivisor);
    timer.installCount = timer.installCount + 1;
}

void TimerRemove()
{
    TimerService& timer = TimerServiceState;
    if (timer.installCount == 0) {
        return;
    }
    ProgramTimer(kStandardTimerCount, timer.divisor);
    SetInterruptVector(kTimerVector, timer.savedVector);
    timer.installCount = timer.installCount - 1;
}

void TimerSetRate(uint16_t rate)
{
    TimerService& timer = TimerServiceState;
    if (timer.installCount == 0 || rate < kLowestTimerRate) {
        return;
    }
    uint16_t divisor = uint16_t(kTimerInputHz / rate);
    ProgramTimer(divisor, divisor);
}

void TimerSetCallback(TimerCallback callback)
{
    // A far address is two words: with interrupts off no tick can see half of each.
    DisableInterrupts();
    TimerServiceState.callback = callback;
    EnableInterrupts();
}

void TimerInterrupt()
{
    TimerService& timer = TimerServiceState;
    if (timer.busy == 0) {
        timer.busy = timer.busy + 1;
        timer.callback();
        timer.busy = timer.busy - 1;
    }
    uint16_t before = timer.accumulator;
    timer.accumulator = uint16_t(before + timer.divisor);
    // The sum wrapped past 65536: the saved routine's share of ticks has come round again,
    // and that routine acknowledges the controller itself.
    if (timer.accumulator < before) {
        CallInterruptRoutine(timer.savedVector);
    } else {
        PortOut(kInterruptControllerPort, kEndOfInterrupt);
    }
}

// The clock keeps two BCD digits in each register.
static uint8_t ReadClockRegister(uint8_t reg)
{
    PortOut(kClockIndexPort, reg);
    uint8_t value = PortIn(kClockDataPort);
    return uint8_t((value >> 4) * 10 + (value & 0x0F));
}

enum ClockRegister : uint8_t {
    kClockSeconds = 0,
    kClockMinutes = 2,
    kClockHours = 4,
    kClockDayOfMonth = 7,
    kClockMonth = 8,
    kClockYear = 9,
};

// The clock's two-digit year, read in the window the PC's clocks have always been set in:
// 80 to 99 are 1980 to 1999, 00 to 79 are 2000 to 2079.
static uint16_t FullYear(uint8_t twoDigitYear)
{
    return uint16_t(twoDigitYear >= 80 ? 1900 + twoDigitYear : 2000 + twoDigitYear);
}

void RestoreClockFromRtc()
{
    uint8_t second = ReadClockRegister(kClockSeconds);
    uint8_t minute = ReadClockRegister(kClockMinutes);
    uint8_t hour = ReadClockRegister(kClockHours);
    DosSetTime(hour, minute, second, 0);
    uint8_t day = ReadClockRegister(kClockDayOfMonth);
    uint8_t month = ReadClockRegister(kClockMonth);
    uint8_t year = ReadClockRegister(kClockYear);
    DosSetDate(FullYear(year), month, day);
}
