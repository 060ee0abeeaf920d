// A timer service that only records what the music asks of it.
#include <string>

#include "doubles/call_log.h"
#include "sound/sound_kit.h"
#include "sound/timer_service.h"

using doubles::Record;

void TimerInstall()
{
    Record("TimerInstall");
}

void TimerRemove()
{
    Record("TimerRemove");
}

void TimerSetRate(uint16_t rate)
{
    Record("TimerSetRate " + std::to_string(rate));
}

void TimerSetCallback(TimerCallback callback)
{
    Record(callback == KitPoll ? "TimerSetCallback KitPoll" : "TimerSetCallback other");
}

void RestoreClockFromRtc()
{
    Record("RestoreClockFromRtc");
}
