// TIMER.EXE: the timer service on the DOS platform, as the music uses it. It hooks vector 08h,
// runs the timer at 70 Hz for two seconds with a callback that counts its ticks, and takes
// the timer back; it prints the ticks the callback saw, the BIOS ticks that passed (the chained
// routine still keeps the time of day) and the ticks of a second at the standard rate after.
#include "platform/console.h"
#include "platform/delay.h"
#include "platform/dos/dos_process.h"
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
    return 0;
}
