// Channel 0 of the interval timer as its ports program it, and the times its ticks fall at.
#include "platform/host/chips/interval_timer.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kSecond = 1'000'000'000;
constexpr uint8_t kSquareWaveLowHigh = 0x36; // channel 0, low then high byte, mode 3

// When tick k after a restart at `start` falls for this count, worked out on its own.
uint64_t TickTime(uint64_t start, uint64_t k, uint32_t count)
{
    return start + static_cast<uint64_t>(static_cast<unsigned __int128>(k) * count * kSecond /
                                         kTimerInputHz);
}

void Out(host::IntervalTimer& timer, uint16_t port, uint8_t value, uint64_t now)
{
    ASSERT_TRUE(host::IntervalTimerPortOut(timer, port, value, now));
}

uint8_t In(host::IntervalTimer& timer, uint16_t port, uint64_t now)
{
    uint8_t value = 0;
    EXPECT_TRUE(host::IntervalTimerPortIn(timer, port, value, now));
    return value;
}

void Program(host::IntervalTimer& timer, uint16_t count, uint64_t now)
{
    Out(timer, 0x43, kSquareWaveLowHigh, now);
    Out(timer, 0x40, count & 0xFF, now);
    Out(timer, 0x40, count >> 8, now);
}

TEST(IntervalTimer, ResetRunsAtTheBiosRate)
{
    host::IntervalTimer timer;
    host::IntervalTimerReset(timer, 5);
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(timer.count, 65536u);
    EXPECT_NEAR(host::IntervalTimerRate(timer), 18.2065, 0.0001);
    EXPECT_EQ(host::IntervalTimerNextTick(timer), TickTime(5, 1, 65536));
}

struct CountCase {
    const char* name;
    uint16_t written;
    uint32_t count;
    double hertz;
};

const CountCase kCounts[] = {
    {"ZeroIsTheLongest", 0, 65536, 18.2065},
    {"SeventyHertz", 17045, 17045, 70.0019},
    {"AKilohertz", 1193, 1193, 1000.1526},
};

class IntervalTimerCountTest : public testing::TestWithParam<CountCase> {};

// Each tick's time comes from the count, not from adding periods up, so the ten-thousandth
// is as exact as the first.
TEST_P(IntervalTimerCountTest, TicksFallAtExactTimesFromTheCount)
{
    const CountCase& c = GetParam();
    host::IntervalTimer timer;
    host::IntervalTimerReset(timer, 0);
    Program(timer, c.written, 1000);
    EXPECT_EQ(timer.count, c.count);
    EXPECT_NEAR(host::IntervalTimerRate(timer), c.hertz, 0.0001);
    for (uint64_t k = 1; k <= 10000; ++k) {
        ASSERT_EQ(host::IntervalTimerNextTick(timer), TickTime(1000, k, c.count)) << "tick " << k;
        host::IntervalTimerTakeTick(timer);
    }
    const uint64_t period = host::IntervalTimerPeriod(timer);
    EXPECT_GE(period * kTimerInputHz, uint64_t{c.count} * kSecond); // rounded up
    EXPECT_LT((period - 1) * kTimerInputHz, uint64_t{c.count} * kSecond);
}

INSTANTIATE_TEST_SUITE_P(Counts, IntervalTimerCountTest, testing::ValuesIn(kCounts),
                         [](const testing::TestParamInfo<CountCase>& one) {
                             return std::string(one.param.name);
                         });

TEST(IntervalTimer, AModeByteStopsTheChannelUntilTheHighByteRestartsIt)
{
    host::IntervalTimer timer;
    host::IntervalTimerReset(timer, 0);
    Out(timer, 0x43, kSquareWaveLowHigh, 3 * kSecond / 1000);
    Out(timer, 0x40, 0x95, 3 * kSecond / 1000);
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(host::IntervalTimerNextTick(timer), UINT64_MAX);
    EXPECT_EQ(host::IntervalTimerPeriod(timer), UINT64_MAX);
    EXPECT_EQ(host::IntervalTimerTickAtOrAfter(timer, 0), UINT64_MAX);
    Out(timer, 0x40, 0x42, 53 * kSecond / 1000);
    EXPECT_EQ(host::IntervalTimerNextTick(timer), TickTime(53 * kSecond / 1000, 1, 0x4295));
}

TEST(IntervalTimer, OneByteAccessTakesTheLowOrTheHighByteAlone)
{
    host::IntervalTimer timer;
    host::IntervalTimerReset(timer, 0);
    Out(timer, 0x43, 0x16, 0); // low byte only, mode 3
    Out(timer, 0x40, 0x80, 0);
    EXPECT_EQ(timer.count, 0x80u);
    Out(timer, 0x43, 0x26, 0); // high byte only
    Out(timer, 0x40, 0x80, 0);
    EXPECT_EQ(timer.count, 0x8000u);
}

TEST(IntervalTimer, LatchedCountReadsBackLowThenHigh)
{
    host::IntervalTimer timer;
    host::IntervalTimerReset(timer, 0);
    Program(timer, 0x4295, 0);
    const uint64_t oneMillisecond = kSecond / 1000; // 1193 input clock periods of the 17045
    Out(timer, 0x43, 0x00, oneMillisecond);         // latch channel 0
    const uint8_t low = In(timer, 0x40, 2 * oneMillisecond); // the latch holds meanwhile
    const uint8_t high = In(timer, 0x40, 2 * oneMillisecond);
    EXPECT_EQ(low | high << 8, 17045 - 1193);
    // The latch is spent: the next pair reads the counter as it runs.
    const uint8_t runningLow = In(timer, 0x40, 2 * oneMillisecond);
    const uint8_t runningHigh = In(timer, 0x40, 2 * oneMillisecond);
    EXPECT_EQ(runningLow | runningHigh << 8, 17045 - 2386);
}

TEST(IntervalTimer, TickAtOrAfterFindsTheFirstTickFromAMoment)
{
    host::IntervalTimer timer;
    host::IntervalTimerReset(timer, 0);
    Program(timer, 11932, 0); // 100 Hz
    const uint64_t third = TickTime(0, 3, 11932);
    EXPECT_EQ(host::IntervalTimerTickAtOrAfter(timer, 0), TickTime(0, 1, 11932));
    EXPECT_EQ(host::IntervalTimerTickAtOrAfter(timer, third), third);
    EXPECT_EQ(host::IntervalTimerTickAtOrAfter(timer, third - 1), third);
    EXPECT_EQ(host::IntervalTimerTickAtOrAfter(timer, third + 1), TickTime(0, 4, 11932));
}

TEST(IntervalTimer, ChannelsOneAndTwoAndOtherPortsAreLeftAlone)
{
    host::IntervalTimer timer;
    host::IntervalTimerReset(timer, 0);
    Out(timer, 0x43, 0xB6, 0); // channel 2: the speaker's, not wired here
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(timer.count, 65536u);
    uint8_t value = 0;
    EXPECT_FALSE(host::IntervalTimerPortOut(timer, 0x42, 1, 0));
    EXPECT_FALSE(host::IntervalTimerPortIn(timer, 0x41, value, 0));
}

} // namespace
