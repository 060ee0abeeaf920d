// An alarm for the timer interrupt's thread: it sleeps until the alarm goes off, and the
// other threads move or cancel the alarm without waking it. Setting the alarm to a moment
// already past makes it go off at once.
#pragma once
#include <chrono>
#include <optional>

namespace host {

struct TimerAlarm {
    int descriptor = -1;
    // The moment the alarm was last set for (none: cancelled), while it is known that the
    // kernel holds it so; after the alarm went off it is not.
    bool known = false;
    std::optional<std::chrono::steady_clock::time_point> setFor;
};

// Opens the alarm, cancelled; false when the host has none to give.
bool TimerAlarmOpen(TimerAlarm& alarm);
void TimerAlarmClose(TimerAlarm& alarm);

// Sets the alarm for the moment, or cancels it; it is the kernel's to keep, so a thread
// already asleep in TimerAlarmWait keeps sleeping until the new moment comes.
void TimerAlarmSet(TimerAlarm& alarm, std::optional<std::chrono::steady_clock::time_point> at);

// Sleeps until the alarm goes off, and takes it down. Touches nothing but the kernel's
// alarm, so it is called without the lock that guards the record.
void TimerAlarmWait(const TimerAlarm& alarm);

// Notes that the alarm went off and holds no moment now; call with that lock held.
void TimerAlarmWentOff(TimerAlarm& alarm);

} // namespace host
