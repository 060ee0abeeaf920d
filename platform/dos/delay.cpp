#include "platform/delay.h"

#include "platform/dos/bios_keyboard.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/pit_wait.h"
#include "platform/dos/wait_counter.h"

static PitTimeline timeline;

// The waits ask DOS nothing, so DOS never sees a Ctrl+C typed meanwhile (in a fade, say):
// the wait looks for it among the keys typed.
static void CheckTypedBreak()
{
    if (BiosKeyboardHoldsCtrlC()) {
        gBreakRequested = 1;
    }
    CheckExitRequest();
}

void DelayMilliseconds(uint16_t ms)
{
    CheckTypedBreak();
    PitWait wait = PitTimelineStartWait(&timeline, PitTicksForMilliseconds(ms), ReadWaitTicks());
    while (!PitWaitOver(&wait, ReadWaitCounter())) {
    }
    PitTimelineWaitReturned(&timeline, ReadWaitTicks());
    CheckTypedBreak();
}
