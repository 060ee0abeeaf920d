// TIMER.EXE: the timer service on the DOS platform, as the music uses it. It hooks vector 08h,
// runs the timer at 70 Hz for two seconds with a callback that counts its ticks, and takes
// the timer back; it prints the ticks the callback saw, the BIOS ticks that passed (the chained
// routine still keeps the time of day) and the ticks of two seconds at the standard rate after.
// Then it sets the DOS clock wrong, sets it again from the real-time clock as the music's end
// does, and prints the DOS date and time.
#include "platform/console.h"
#include "platform/delay.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/real_mode.h"
#include "platform/dos_clock.h"
#include "sound/timer_service.h"

static volatile uint32_t callbackTicks = 0;

static void CountTick()
{
    callbackTicks = callbackTicks + 1;
}

int DosProgramMain()
{
    enum : uint16_t { kRate = 70, kMilliseconds = 2000 };
    TimerInstall();
    TimerSetRate(kRate);
    TimerSetCallback(CountTick);
    const uint32_t biosBefore = BiosTickCount();
    DelayMilliseconds(kMilliseconds);
    const uint32_t biosDuring = BiosTickCount() - biosBefore;
    const uint32_t ticks = callbackTicks;
    TimerRemove();
    const uint32_t biosAfterStart = BiosTickCount();
    DelayMilliseconds(kMilliseconds);
    ConsolePrintf("callback %u bios %u after %u\n", unsigned(ticks), unsigned(biosDuring),
                  unsigned(BiosTickCount() - biosAfterStart));

    DosSetTime(1, 2, 3, 0);
    DosSetDate(1990, 1, 2);
    RestoreClockFromRtc();
    RealModeRegisters date = DosRegisters(0x2A00);
    DosInterrupt(&date);
    RealModeRegisters time = DosRegisters(0x2C00);
    DosInterrupt(&time);
    ConsolePrintf("clock %u-%u-%u %u:%u:%u\n", unsigned(date.ecx & 0xFFFF),
                  unsigned(date.edx >> 8 & 0xFF), unsigned(date.edx & 0xFF),
                  unsigned(time.ecx >> 8 & 0xFF), unsigned(time.ecx & 0xFF),
                  unsigned(time.edx >> 8 & 0xFF));
    return 0;
}
