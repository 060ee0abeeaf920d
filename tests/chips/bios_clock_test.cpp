// The BIOS's tick count as the DOS time of day, and the DOS date it moves on at midnight.
#include "platform/host/chips/bios_clock.h"

#include <gtest/gtest.h>

namespace {

// The clock keeps the time as ticks since midnight, from 0 to kBiosTicksPerDay - 1, and the date
// beside it. These tests set one or both, step the clock with BiosClockTick and read the result
// back through BiosClockNow. Each case works on a clock of its own, so no case depends on the one
// before it.
struct TimeCase {
    int hour, minute, second, hundredths;
    uint32_t ticks; // rounded up, so that the time reads straight back
    uint8_t hundredthsRead;
};

TEST(BiosClock, SetTimeGivesTheTickCountThatReadsBackTheSame)
{
    // Six hundredths are 1.09 ticks, kept as 2, and 2 ticks are 0.1098 seconds, which reads as 10.
    // Rounding down would lose whole seconds: one second is 18.2 ticks, and tick 18 falls at 0.989
    // seconds, still second 0.
    const TimeCase kTimes[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, 1, 0, 19, 4}, // 18.2065 ticks a second: the tick after the second began
        {0, 0, 0, 6, 2, 10},
        {12, 0, 0, 0, kBiosTicksPerDay / 2, 0},
        {23, 59, 7, 0, static_cast<uint32_t>((86400 - 53) * double{kBiosTicksPerDay} / 86400 + 1),
         5},
        // The day's last tick reads 23:59:59.94; a time after it holds there.
        {23, 59, 59, 94, kBiosTicksPerDay - 1, 94},
        {23, 59, 59, 95, kBiosTicksPerDay - 1, 94},
        {23, 59, 59, 99, kBiosTicksPerDay - 1, 94},
    };
    for (const TimeCase& t : kTimes) {
        host::BiosClock clock;
        ASSERT_TRUE(host::BiosClockSetTime(clock, t.hour, t.minute, t.second, t.hundredths));
        EXPECT_EQ(clock.ticks, t.ticks) << t.hour << ":" << t.minute << ":" << t.second;
        const host::LocalTime now = host::BiosClockNow(clock);
        EXPECT_EQ(now.hour, t.hour);
        EXPECT_EQ(now.minute, t.minute);
        EXPECT_EQ(now.second, t.second);
        EXPECT_EQ(host::BiosClockHundredths(clock), t.hundredthsRead);
    }
}

// Setting the time leaves the date alone, however near midnight: the date moves on at the
// next tick's rollover.
TEST(BiosClock, ATimeAfterTheDaysLastTickKeepsTheDateUntilTheRollover)
{
    // Both values lie after the last tick, at .94, where rounding up would give a full day's
    // count, which is already midnight. The clock must hold at the last tick instead.
    for (const int hundredths : {95, 99}) {
        host::BiosClock clock;
        ASSERT_TRUE(host::BiosClockSetDate(clock, 1999, 12, 31));
        ASSERT_TRUE(host::BiosClockSetTime(clock, 23, 59, 59, hundredths));
        const host::LocalTime set = host::BiosClockNow(clock);
        EXPECT_EQ(set.year, 1999) << hundredths;
        EXPECT_EQ(set.month, 12) << hundredths;
        EXPECT_EQ(set.day, 31) << hundredths;
        EXPECT_EQ(set.hour, 23) << hundredths;
        // One tick is enough, since the clock already stands on the last of the day.
        host::BiosClockTick(clock);
        EXPECT_EQ(clock.ticks, 0u) << hundredths;
        const host::LocalTime next = host::BiosClockNow(clock);
        EXPECT_EQ(next.year, 2000) << hundredths;
        EXPECT_EQ(next.month, 1) << hundredths;
        EXPECT_EQ(next.day, 1) << hundredths;
        EXPECT_EQ(next.hour, 0) << hundredths;
    }
}

TEST(BiosClock, RefusesTimesAndDatesDosDoesNotKeep)
{
    struct Time {
        int hour, minute, second, hundredths;
        bool accepted;
    };
    host::BiosClock clock;
    ASSERT_TRUE(host::BiosClockSetTime(clock, 1, 2, 3, 4));
    // The count of 1:02:03.04 is not zero, so a refused call that cleared or changed it would
    // show.
    const uint32_t ticks = clock.ticks;
    // Each refused time has one field just outside its range and the rest valid, so each limit is
    // tested alone. 23:59:59.99 is accepted although it lies after the last tick.
    for (const Time t :
         {Time{0, 0, 0, 0, true}, Time{23, 59, 59, 99, true}, Time{24, 0, 0, 0, false},
          Time{12, 60, 0, 0, false}, Time{12, 0, 60, 0, false}, Time{12, 0, 0, 100, false},
          Time{-1, 0, 0, 0, false}}) {
        // A copy for each case keeps an accepted time from replacing the count that the refused
        // ones are compared with.
        host::BiosClock tried = clock;
        EXPECT_EQ(host::BiosClockSetTime(tried, t.hour, t.minute, t.second, t.hundredths),
                  t.accepted)
            << t.hour << ":" << t.minute << ":" << t.second << "." << t.hundredths;
        if (!t.accepted) {
            EXPECT_EQ(tried.ticks, ticks);
        }
    }
    struct Date {
        int year, month, day;
        bool accepted;
    };
    // The years 1980 and 2099 are the ends of the accepted range, with 1979 and 2100 just outside.
    // The later rows are within those years but name days or months that do not exist.
    for (const Date d :
         {Date{1980, 1, 1, true}, Date{2099, 12, 31, true}, Date{2000, 2, 29, true},
          Date{1979, 12, 31, false}, Date{2100, 1, 1, false}, Date{1905, 12, 31, false},
          Date{1999, 2, 29, false}, Date{2001, 4, 31, false}, Date{2001, 13, 1, false},
          Date{2001, 0, 1, false}, Date{2001, 1, 0, false}}) {
        host::BiosClock tried;
        // No row uses the year 1996, so a refused date that was stored after all would show in the
        // year.
        ASSERT_TRUE(host::BiosClockSetDate(tried, 1996, 12, 31));
        EXPECT_EQ(host::BiosClockSetDate(tried, d.year, d.month, d.day), d.accepted)
            << d.year << "-" << d.month << "-" << d.day;
        const host::LocalTime now = host::BiosClockNow(tried);
        EXPECT_EQ(now.year, d.accepted ? d.year : 1996);
        EXPECT_EQ(now.month, d.accepted ? d.month : 12);
        EXPECT_EQ(now.day, d.accepted ? d.day : 31);
    }
}

TEST(BiosClock, MidnightRolloverMovesTheDateOnAtMonthAndYearEnds)
{
    struct Case {
        host::LocalTime date, next;
    };
    for (const Case& c : {Case{{2024, 2, 28, 23, 59, 59}, {2024, 2, 29, 0, 0, 0}},
                          Case{{2024, 2, 29, 23, 59, 59}, {2024, 3, 1, 0, 0, 0}},
                          Case{{1999, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 0}}}) {
        host::BiosClock clock;
        host::BiosClockSetFrom(clock, c.date);
        // From 23:59:59 there is about a second left, fewer than twenty ticks. The loop stops on
        // the last tick so that the next call is the rollover itself, and the check on the day
        // catches a date that moves too early.
        while (clock.ticks != kBiosTicksPerDay - 1) {
            host::BiosClockTick(clock);
            ASSERT_EQ(host::BiosClockNow(clock).day, c.date.day);
        }
        host::BiosClockTick(clock);
        EXPECT_EQ(clock.ticks, 0u);
        const host::LocalTime now = host::BiosClockNow(clock);
        EXPECT_EQ(now.year, c.next.year);
        EXPECT_EQ(now.month, c.next.month);
        EXPECT_EQ(now.day, c.next.day);
        EXPECT_EQ(now.hour, 0);
        EXPECT_EQ(now.second, 0);
    }
}

} // namespace
