/*
 * Turns a LocalTime into seconds from the start of 1970 and back, leaving leap years and month
 * lengths to the standard chrono calendar. Days is the shared step that drops the time of day.
 */
#include "platform/host/chips/calendar.h"

#include <chrono>

namespace host {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

static constexpr int64_t kSecondsPerDay = 86400;

static std::chrono::sys_days Days(const LocalTime& time)
{
    return year_month_day{year{time.year}, month{static_cast<unsigned>(time.month)},
                          day{static_cast<unsigned>(time.day)}};
}

int64_t SecondsFromLocalTime(const LocalTime& time)
{
    const int64_t days = Days(time).time_since_epoch().count();
    return days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
}

LocalTime LocalTimeFromSeconds(int64_t seconds)
{
    int64_t days = seconds / kSecondsPerDay;
    int64_t secondOfDay = seconds % kSecondsPerDay;
    // Division rounds towards zero, so times before 1970 need a step back: -1 becomes second 86399
    // of day -1, 23:59:59 on 31 December 1969.
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        --days;
    }
    const year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    LocalTime time;
    time.year = static_cast<int>(date.year());
    time.month = static_cast<int>(static_cast<unsigned>(date.month()));
    time.day = static_cast<int>(static_cast<unsigned>(date.day()));
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    return time;
}

bool IsCalendarDate(int yearNumber, int monthNumber, int dayNumber)
{
    // chrono's month and day are only sure to hold values up to 255, so larger or negative numbers
    // are turned away before the conversion. ok() then settles month lengths: 29 February passes
    // in 2024, not in 2023.
    if (monthNumber < 1 || monthNumber > 12 || dayNumber < 1 || dayNumber > 31)
        return false;
    return year_month_day{year{yearNumber}, month{static_cast<unsigned>(monthNumber)},
                          day{static_cast<unsigned>(dayNumber)}}
        .ok();
}

int DayOfWeek(const LocalTime& time)
{
    return static_cast<int>(std::chrono::weekday{Days(time)}.c_encoding());
}

} // namespace host
