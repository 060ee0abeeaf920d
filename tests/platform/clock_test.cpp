// The real-time clock's registers and the DOS clock kept by the BIOS tick.
#include "platform/delay.h"
#include "platform/dos_clock.h"
#include "platform/ports.h"
#include "tests/platform/machine_fixture.h"

namespace {

// Checks two clocks that move with the machine's delays: the real-time clock read through its
// ports, and the DOS time worked out from the BIOS tick count. Each test first sets the clock it
// reads, so none of the expected values rests on the start time given here.
class ClockTest : public MachineTest {
  protected:
    host::MachineConfig Config() override
    {
        host::MachineConfig config = MachineTest::Config();
        config.startTime = {2024, 2, 29, 21, 47, 58};
        return config;
    }
};

// The index must go out first, since it selects which register the data port gives. Values come
// back in BCD: 59 seconds reads as 0x59.
uint8_t ReadClock(uint8_t index)
{
    PortOut(0x70, index);
    return PortIn(0x71);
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
    // 23:59:07 is 53 s short of midnight. Adding 1 before the cast takes the next whole tick; the
    // one below would stand for a moment still in second 6.
    EXPECT_EQ(host::BiosTicks(),
              static_cast<uint32_t>((86400 - 53) * double{kBiosTicksPerDay} / 86400 + 1));
}

TEST_F(ClockTest, BiosTicksAboutEighteenTimesASecond)
{
    ASSERT_TRUE(DosSetTime(8, 0, 0, 0));
    const uint32_t before = host::BiosTicks();
    DelayMilliseconds(60000);
    DelayMilliseconds(60000);
    // Being one tick out over 120 s shifts the rate by 0.0083 Hz, inside the 0.01 allowed; over 60
    // s it would not be.
    const double hertz = (host::BiosTicks() - before) / 120.0;
    EXPECT_NEAR(hertz, 18.2065, 0.01);
    const host::LocalTime now = host::DosNow();
    EXPECT_EQ(now.hour, 8);
    // A tick is 1/18.2 s, so the DOS time may stand up to one tick behind the 120 s.
    EXPECT_NEAR(now.minute * 60 + now.second, 120, 1);
}

} // namespace
