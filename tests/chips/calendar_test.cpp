// Dates and times of day as seconds on the civil calendar, and back.
#include "platform/host/chips/calendar.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a date and time with its count of seconds and its weekday, and one test converts
// every row in both directions. The other test asks only whether a date exists, leap years
// included.
struct DateCase {
    host::LocalTime time;
    int64_t seconds; // since 1970-01-01 00:00:00
    int dayOfWeek;   // 0 Sunday
};

// The row of -1 needs division that rounds down: rounding toward zero would put it on 1 January
// 1970. The row for 2099 is beyond a signed 32-bit count.
const DateCase kDates[] = {
    {{1970, 1, 1, 0, 0, 0}, 0, 4},
    {{1969, 12, 31, 23, 59, 59}, -1, 3},
    {{1980, 1, 1, 0, 0, 0}, 315532800, 2},
    {{1996, 12, 31, 23, 59, 0}, 852076740, 2},
    {{2000, 2, 29, 12, 0, 0}, 951825600, 2},
    {{2024, 2, 29, 21, 47, 58}, 1709243278, 4},
    {{2099, 12, 31, 0, 0, 0}, 4102358400, 4},
};

TEST(Calendar, SecondsAndDatesGoBothWays)
{
    for (const DateCase& c : kDates) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(host::SecondsFromLocalTime(c.time), c.seconds);
        // Starts from the table's seconds and not from the result above, so two errors that cancel
        // out cannot pass.
        const host::LocalTime back = host::LocalTimeFromSeconds(c.seconds);
        EXPECT_EQ(back.year, c.time.year);
        EXPECT_EQ(back.month, c.time.month);
        EXPECT_EQ(back.day, c.time.day);
        EXPECT_EQ(back.hour, c.time.hour);
        EXPECT_EQ(back.minute, c.time.minute);
        EXPECT_EQ(back.second, c.time.second);
        EXPECT_EQ(host::DayOfWeek(c.time), c.dayOfWeek);
    }
}

TEST(Calendar, KnowsWhichDatesExist)
{
    struct Date {
        int year, month, day;
        bool exists;
    };
    // 2000 and 1900 tell the century rule apart: only a century divisible by 400 has a 29
    // February.
    for (const Date d :
         {Date{2000, 2, 29, true}, Date{1900, 2, 29, false}, Date{2024, 2, 29, true},
          Date{2023, 2, 29, false}, Date{2001, 4, 30, true}, Date{2001, 4, 31, false},
          Date{2001, 12, 31, true}, Date{2001, 13, 1, false}, Date{2001, 0, 1, false},
          Date{2001, 1, 0, false}, Date{2001, 1, 32, false}})
        EXPECT_EQ(host::IsCalendarDate(d.year, d.month, d.day), d.exists)
            << d.year << "-" << d.month << "-" << d.day;
}

} // namespace
