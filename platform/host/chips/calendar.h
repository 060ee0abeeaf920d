// Date arithmetic for the clocks of the virtual PC: a LocalTime as a count of seconds on
// the civil calendar (no time zones: the machine's clocks keep local time, as a PC's do).
#pragma once
#include <cstdint>

namespace host {

// A date and time of day on the civil calendar.
struct LocalTime {
    int year = 1996, month = 12, day = 31, hour = 23, minute = 59, second = 0;
};

int64_t SecondsFromLocalTime(const LocalTime& time);
LocalTime LocalTimeFromSeconds(int64_t seconds);
bool IsCalendarDate(int year, int month, int day);
// 0 for Sunday to 6 for Saturday.
int DayOfWeek(const LocalTime& time);

} // namespace host
