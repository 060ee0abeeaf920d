// The real-time clock's registers and the DOS clock kept by the BIOS tick.
#include "platform/delay.h"
#include "platform/dos_clock.h"
#include "platform/ports.h"
#include "tests/platform/machine_fixture.h"

namespace {

class ClockTest : public MachineTest {
  protected:
    host::MachineConfig Config() override
    {
        host::MachineConfig config = MachineTest::Config();
        config.startTime = {2024, 2, 29, 21, 47, 58};
        return config;
    }
};

uint8_t ReadClock(uint8_t index)
{
    PortOut(0x70, index);
    return PortIn(0x71);
}

TEST_F(ClockTest, RegistersHoldBcdValuesOfTheStartTime)
{
    struct Register {
        uint8_t index, value;
    };
    const Register kRegisters[] = {
        {0x00, 0x58}, {0x02, 0x47}, {0x04, 0x21}, {0x06, 0x05}, // a Thursday
        {0x07, 0x29}, {0x08, 0x02}, {0x09, 0x24}, {0x32, 0x20}, {0x0B, 0x02},
    };
    for (const Register& r : kRegisters)
        EXPECT_EQ(ReadClock(r.index), r.value) << "register " << int(r.index);
    EXPECT_EQ(ReadClock(0x80 | 0x04), 0x21); // bit 7 masks the NMI and is no part of the index
}

TEST_F(ClockTest, RunsOnWithTheMachineAcrossMidnightAndTheLeapDay)
{
    host::SetRealTimeClock({2024, 2, 29, 23, 59, 59});
    DelayMilliseconds(999);
    EXPECT_EQ(ReadClock(0x00), 0x59);
    DelayMilliseconds(1);
    EXPECT_EQ(ReadClock(0x00), 0x00);
    EXPECT_EQ(ReadClock(0x04), 0x00);
    EXPECT_EQ(ReadClock(0x07), 0x01);
    EXPECT_EQ(ReadClock(0x08), 0x03);
    const host::LocalTime now = host::RealTimeClockTime();
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 1);
}

TEST_F(ClockTest, DosTimeComesFromTheTickCount)
{
    ASSERT_TRUE(DosSetTime(23, 59, 7, 0));
    const host::LocalTime now = host::DosNow();
    EXPECT_EQ(now.hour, 23);
    EXPECT_EQ(now.minute, 59);
    EXPECT_EQ(now.second, 7);
    EXPECT_EQ(host::BiosTicks(),
              static_cast<uint32_t>((86400 - 53) * double{kBiosTicksPerDay} / 86400 + 1));
}

TEST_F(ClockTest, DosRefusesTimesAndDatesItDoesNotKeep)
{
    struct Time {
        int hour, minute, second, hundredths;
        bool accepted;
    };
    for (const Time t :
         {Time{0, 0, 0, 0, true}, Time{23, 59, 59, 99, true}, Time{24, 0, 0, 0, false},
          Time{12, 60, 0, 0, false}, Time{12, 0, 60, 0, false}, Time{12, 0, 0, 100, false}}) {
        EXPECT_EQ(DosSetTime(t.hour, t.minute, t.second, t.hundredths), t.accepted)
            << t.hour << ":" << t.minute << ":" << t.second << "." << t.hundredths;
    }
    ASSERT_TRUE(DosSetDate(1996, 12, 31));
    struct Date {
        int year, month, day;
        bool accepted;
    };
    for (const Date d :
         {Date{1980, 1, 1, true}, Date{2099, 12, 31, true}, Date{2000, 2, 29, true},
          Date{1979, 12, 31, false}, Date{2100, 1, 1, false}, Date{1905, 12, 31, false},
          Date{1999, 2, 29, false}, Date{2001, 4, 31, false}, Date{2001, 13, 1, false},
          Date{2001, 0, 1, false}, Date{2001, 1, 0, false}}) {
        const host::LocalTime before = host::DosNow();
        EXPECT_EQ(DosSetDate(d.year, d.month, d.day), d.accepted)
            << d.year << "-" << d.month << "-" << d.day;
        const host::LocalTime after = host::DosNow();
        if (!d.accepted) {
            EXPECT_EQ(after.year, before.year);
            EXPECT_EQ(after.month, before.month);
            EXPECT_EQ(after.day, before.day);
        } else {
            EXPECT_EQ(after.year, d.year);
            EXPECT_EQ(after.month, d.month);
            EXPECT_EQ(after.day, d.day);
        }
    }
}

TEST_F(ClockTest, BiosTicksAboutEighteenTimesASecond)
{
    ASSERT_TRUE(DosSetTime(8, 0, 0, 0));
    const uint32_t before = host::BiosTicks();
    DelayMilliseconds(60000);
    DelayMilliseconds(60000);
    const double hertz = (host::BiosTicks() - before) / 120.0;
    EXPECT_NEAR(hertz, 18.2065, 0.01);
    const host::LocalTime now = host::DosNow();
    EXPECT_EQ(now.hour, 8);
    // A tick is 1/18.2 s, so the DOS time may stand up to one tick behind the 120 s.
    EXPECT_NEAR(now.minute * 60 + now.second, 120, 1);
}

TEST_F(ClockTest, MidnightRolloverMovesTheDateOnAtMonthAndYearEnds)
{
    struct Case {
        host::LocalTime date, next;
    };
    for (const Case& c : {Case{{2024, 2, 28, 0, 0, 0}, {2024, 2, 29, 0, 0, 0}},
                          Case{{2024, 2, 29, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}},
                          Case{{1999, 12, 31, 0, 0, 0}, {2000, 1, 1, 0, 0, 0}}}) {
        ASSERT_TRUE(DosSetDate(c.date.year, c.date.month, c.date.day));
        ASSERT_TRUE(DosSetTime(23, 59, 59, 50));
        DelayMilliseconds(1000);
        const host::LocalTime now = host::DosNow();
        EXPECT_EQ(now.year, c.next.year);
        EXPECT_EQ(now.month, c.next.month);
        EXPECT_EQ(now.day, c.next.day);
        EXPECT_EQ(now.hour, 0);
        EXPECT_EQ(now.second, 0);
    }
}

} // namespace
