#include "platform/dos/wait_counter.h"

#include "platform/dos/timer_clock.h"
#include "platform/dos/timer_periods.h"
#include "platform/ports.h"

enum : uint16_t {
    kChannel0Port = 0x40,
    kTimerCommandPort = 0x43,
};

enum : uint8_t {
    kChannel0SquareWave = 0x36,
    kChannelBits = 0xC0, // 0: channel 0
    kAccessBits = 0x30,  // 0: a latch command; else the bytes of the count that follow
    kLowByteOnly = 0x10,
};

static TimerClock timerClock;

// The count bytes still to come after a mode written to channel 0, and what came of them.
static uint8_t countBytesDue = 0;
static uint8_t countAccess = 0;
static uint16_t countLoaded = 0;

static uint32_t SaveFlagsAndDisable()
{
    uint32_t flags;
    __asm__ volatile("pushfl\n\tpopl %0\n\tcli" : "=r"(flags) : : "memory");
    return flags;
}

static void RestoreFlags(uint32_t flags)
{
    __asm__ volatile("pushl %0\n\tpopfl" : : "r"(flags) : "memory", "cc");
}

static void RawOut(uint16_t port, uint8_t value)
{
    __asm__ volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

static uint8_t RawIn(uint16_t port)
{
    uint8_t value;
    __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

// The count and the output latched together, and the interrupts counted, in one moment.
static void TakeReading()
{
    const uint32_t flags = SaveFlagsAndDisable();
    RawOut(kTimerCommandPort, kReadBackChannel0);
    const uint8_t status = RawIn(kChannel0Port);
    const uint8_t low = RawIn(kChannel0Port);
    const uint8_t high = RawIn(kChannel0Port);
    TimerClockTake(&timerClock, status, uint16_t(high << 8 | low), gTimerPeriods);
    RestoreFlags(flags);
}

void StartWaitCounter()
{
    timerClock = TimerClockStart();
    StartCountingTimerPeriods();
    TakeReading();
}

void StopWaitCounter()
{
    if (StopCountingTimerPeriods()) {
        SetStandardTimerRate();
    }
}

uint16_t ReadWaitCounter()
{
    return uint16_t(0u - ReadWaitTicks());
}

uint32_t ReadWaitTicks()
{
    TakeReading();
    return timerClock.ticks;
}

void NoteTimerPortWrite(uint16_t port, uint8_t value)
{
    if (port == kTimerCommandPort) {
        if ((value & kChannelBits) == 0 && (value & kAccessBits) != 0) {
            // The counter stops here until its count is written: time up to now is counted.
            TakeReading();
            countAccess = uint8_t(value & kAccessBits);
            countBytesDue = countAccess == kAccessBits ? 2 : 1;
            countLoaded = 0;
        }
        return;
    }
    if (port != kChannel0Port || countBytesDue == 0) {
        return;
    }
    const bool lowByte =
        countAccess == kLowByteOnly || (countAccess == kAccessBits && countBytesDue == 2);
    countLoaded =
        uint16_t(lowByte ? (countLoaded & 0xFF00) | value : (countLoaded & 0xFF) | value << 8);
    if (--countBytesDue == 0) {
        TimerClockRestart(&timerClock, countLoaded);
    }
}

void SetStandardTimerRate()
{
    PortOut(kTimerCommandPort, kChannel0SquareWave);
    PortOut(kChannel0Port, 0);
    PortOut(kChannel0Port, 0);
}
