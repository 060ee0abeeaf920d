// Date arithmetic for the clocks of the virtual PC: a LocalTime as a count of seconds on
// the civil calendar (no time zones: the machine's clocks keep local time, as a PC's do).
#pragma once
#include <cstdint>

#include "platform/host/machine.h"

namespace host {

int64_t SecondsFromLocalTime(const LocalTime& time);
LocalTime LocalTimeFromSeconds(int64_t seconds);
bool IsCalendarDate(int year, int month, int day);
// 0 for Sunday to 6 for Saturday.
int DayOfWeek(const LocalTime& time);

}  // namespace host
