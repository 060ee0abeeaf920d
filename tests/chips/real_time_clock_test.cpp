// The CMOS clock's registers, read through its index and data ports as it runs on.
#include "platform/host/chips/real_time_clock.h"

#include <gtest/gtest.h>

namespace {

// The machine's time, in nanoseconds, after this many seconds.
constexpr uint64_t AfterSeconds(uint64_t seconds)
{
    return seconds * 1'000'000'000;
}

uint8_t ReadRegister(host::RealTimeClock& clock, uint8_t index, uint64_t now)
{
    uint8_t value = 0;
    EXPECT_TRUE(host::RealTimeClockPortOut(clock, 0x70, index));
    EXPECT_TRUE(host::RealTimeClockPortIn(clock, 0x71, value, now));
    return value;
}

TEST(RealTimeClock, RegistersHoldBcdValuesOfTheTimeSet)
{
    host::RealTimeClock clock;
    host::RealTimeClockSet(clock, {2024, 2, 29, 21, 47, 58}, AfterSeconds(7));
    struct Register {
        uint8_t index, value;
    };
    const Register kRegisters[] = {
        {0x00, 0x58}, {0x02, 0x47}, {0x04, 0x21}, {0x06, 0x05}, // a Thursday
        {0x07, 0x29}, {0x08, 0x02}, {0x09, 0x24}, {0x32, 0x20}, // century
        {0x0A, 0x26}, {0x0B, 0x02}, {0x0D, 0x80},               // status: running, BCD, 24 h
        {0x01, 0x00}, {0x10, 0x00},                             // an alarm, a CMOS setting
    };
    for (const Register& r : kRegisters)
        EXPECT_EQ(ReadRegister(clock, r.index, AfterSeconds(7)), r.value)
            << "register " << int(r.index);
    // Bit 7 masks the NMI and is no part of the index.
    EXPECT_EQ(ReadRegister(clock, 0x80 | 0x04, AfterSeconds(7)), 0x21);
}

TEST(RealTimeClock, RunsOnAcrossMidnightAndTheLeapDay)
{
    host::RealTimeClock clock;
    host::RealTimeClockSet(clock, {2024, 2, 29, 23, 59, 59}, AfterSeconds(10));
    EXPECT_EQ(ReadRegister(clock, 0x00, AfterSeconds(11) - 1), 0x59);
    const uint64_t midnight = AfterSeconds(11);
    EXPECT_EQ(ReadRegister(clock, 0x00, midnight), 0x00);
    EXPECT_EQ(ReadRegister(clock, 0x04, midnight), 0x00);
    EXPECT_EQ(ReadRegister(clock, 0x07, midnight), 0x01);
    EXPECT_EQ(ReadRegister(clock, 0x08, midnight), 0x03);
    const host::LocalTime now = host::RealTimeClockNow(clock, midnight);
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
}

TEST(RealTimeClock, TheProgramCannotSetItThroughThePorts)
{
    host::RealTimeClock clock;
    host::RealTimeClockSet(clock, {1996, 12, 31, 23, 59, 0}, 0);
    ASSERT_TRUE(host::RealTimeClockPortOut(clock, 0x70, 0x02));
    EXPECT_TRUE(host::RealTimeClockPortOut(clock, 0x71, 0x15)); // taken, and ignored
    EXPECT_EQ(ReadRegister(clock, 0x02, 0), 0x59);
    uint8_t value = 0;
    EXPECT_TRUE(host::RealTimeClockPortIn(clock, 0x70, value, 0));
    EXPECT_EQ(value, 0xFF); // the index port is write-only
    EXPECT_FALSE(host::RealTimeClockPortOut(clock, 0x72, 0));
    EXPECT_FALSE(host::RealTimeClockPortIn(clock, 0x73, value, 0));
}

} // namespace
