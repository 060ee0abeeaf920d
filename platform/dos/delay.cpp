#include "platform/delay.h"

#include "platform/dos/dos_process.h"
#include "platform/dos/pit_wait.h"
#include "platform/dos/wait_counter.h"
#include "platform/dos_clock.h"

static PitTimeline timeline;

void DelayMilliseconds(uint16_t ms)
{
    CheckExitRequest();
    PitWait wait = PitTimelineStartWait(&timeline, PitTicksForMilliseconds(ms), ReadWaitCounter(),
                                        BiosTickCount());
    while (!PitWaitOver(&wait, ReadWaitCounter())) {
    }
    PitTimelineWaitReturned(&timeline, ReadWaitCounter(), BiosTickCount());
    CheckExitRequest();
}
