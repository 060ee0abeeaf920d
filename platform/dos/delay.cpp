#include "platform/delay.h"

#include "platform/dos/dos_process.h"
#include "platform/dos/interval_timer.h"
#include "platform/dos/pit_wait.h"

void DelayMilliseconds(uint16_t ms)
{
    CheckExitRequest();
    PitWait wait = PitWaitStart(PitTicksForMilliseconds(ms), ReadWaitCounter());
    while (!PitWaitOver(&wait, ReadWaitCounter())) {
    }
    CheckExitRequest();
}
