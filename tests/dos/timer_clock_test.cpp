// The time that the waits read from channel 0: a simulated square wave stands for the chip.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos/timer_clock.h"

namespace {

constexpr uint8_t kSquareWaveHigh = 0xB6; // output high, low then high byte, mode 3
constexpr uint8_t kSquareWaveLow = 0x36;
constexpr uint8_t kRateGenerator = 0x34; // mode 2

// Channel 0 in mode 3 as DOSBox shows it: the count runs from the reload down by 2 in each
// half of the period, the output high in the first; the interrupt comes at each period's start.
struct SquareWave {
    uint32_t reload;
    uint64_t now = 0;
    uint64_t started = 0; // where the current load began

    uint64_t Phase() const { return (now - started) % reload; }
    uint32_t Periods() const { return uint32_t((now - started) / reload); }
    uint8_t Status() const { return 2 * Phase() < reload ? kSquareWaveHigh : kSquareWaveLow; }
    uint16_t Count() const
    {
        const uint64_t phase = Phase();
        const uint64_t inHalf = 2 * phase < reload ? phase : phase - (reload + 1) / 2;
        return uint16_t(reload - 2 * inHalf);
    }
};

void Take(TimerClock* clock, const SquareWave& chip, uint32_t periodsBefore = 0)
{
    TimerClockTake(clock, chip.Status(), chip.Count(), periodsBefore + chip.Periods());
}

TEST(TimerClockTest, PhaseFromTheOutputAndTheCount)
{
    EXPECT_EQ(TimerPhase(kSquareWaveHigh, 65534, 65536), 1u);
    EXPECT_EQ(TimerPhase(kSquareWaveHigh, 2, 65536), 32767u);
    EXPECT_EQ(TimerPhase(kSquareWaveLow, 65534, 65536), 32769u);
    EXPECT_EQ(TimerPhase(kSquareWaveLow, 2, 65536), 65535u);
    EXPECT_EQ(TimerPhase(kSquareWaveHigh, 17045, 17045), 0u);
    EXPECT_EQ(TimerPhase(kRateGenerator, 100, 1000), 900u) << "mode 2 runs down by 1";
}

// Readings closer than half a period, up to nearly a whole one, and several periods apart with
// their interrupts counted: the clock follows the chip, at the standard reload and at 70 Hz
// (17045, odd, whose halves are a tick apart).
TEST(TimerClockTest, FollowsTheChipAtEverySpacing)
{
    for (uint32_t reload : {65536u, 17045u}) {
        for (uint64_t spacing :
             {1ull, 997ull, reload / 2ull + 3, reload - 1ull, 3ull * reload + 123}) {
            SquareWave chip{reload};
            chip.now = 12345 % reload;
            TimerClock clock = TimerClockStart();
            TimerClockRestart(&clock, uint16_t(reload));
            const uint64_t start = chip.now;
            chip.started = 0;
            Take(&clock, chip);
            const uint32_t first = clock.ticks;
            for (int reading = 0; reading < 40; ++reading) {
                chip.now += spacing;
                Take(&clock, chip);
                ASSERT_NEAR(double(clock.ticks - first), double(chip.now - start), 1.0)
                    << "reload " << reload << ", spacing " << spacing << ", reading " << reading;
            }
        }
    }
}

// With interrupts off the count can begin a period before its interrupt is taken.
TEST(TimerClockTest, AReadingAheadOfThePeriodsInterruptCountsIt)
{
    SquareWave chip{17045};
    TimerClock clock = TimerClockStart();
    TimerClockRestart(&clock, 17045);
    chip.now = 17045 - 10;
    Take(&clock, chip);
    const uint32_t before = clock.ticks;
    chip.now += 20;
    TimerClockTake(&clock, chip.Status(), chip.Count(), chip.Periods() - 1);
    EXPECT_NEAR(double(clock.ticks - before), 20.0, 1.0);
    chip.now += 5;
    TimerClockTake(&clock, chip.Status(), chip.Count(), chip.Periods() - 1);
    EXPECT_NEAR(double(clock.ticks - before), 25.0, 1.0) << "the interrupt still not taken";
    chip.now += 100;
    Take(&clock, chip);
    EXPECT_NEAR(double(clock.ticks - before), 125.0, 1.0)
        << "the interrupt, taken at last, is not counted twice";
}

// The timer service sets 70 Hz: the period starts again from the moment it is loaded, and
// the rising output may raise an interrupt there, or may not.
TEST(TimerClockTest, ALoadStartsAPeriodFromItsMoment)
{
    for (uint32_t restartInterrupts : {0u, 1u}) {
        SquareWave chip{65536};
        TimerClock clock = TimerClockStart();
        TimerClockRestart(&clock, 0);
        chip.now = 50000;
        Take(&clock, chip);
        const uint32_t before = clock.ticks;
        const uint32_t periods = chip.Periods() + restartInterrupts;
        chip = SquareWave{17045, 50000, 50000};
        TimerClockRestart(&clock, 17045);
        chip.now += 500;
        Take(&clock, chip, periods);
        EXPECT_EQ(clock.ticks - before, 500u) << restartInterrupts << " interrupts at the load";
        chip.now += 2 * 17045 + 7;
        Take(&clock, chip, periods);
        EXPECT_NEAR(double(clock.ticks - before), 500.0 + 2 * 17045 + 7, 1.0)
            << "the periods after the load count whole";
    }
}

// DOSBox shows a count of 0 as a half ends, with the output still as it was, and a count
// can seem to step back a little: neither may pass for a new period.
TEST(TimerClockTest, ReadingsOutOfStepAreNoNewPeriod)
{
    SquareWave chip{65536};
    TimerClock clock = TimerClockStart();
    TimerClockRestart(&clock, 0);
    chip.now = 30000;
    Take(&clock, chip);
    const uint32_t before = clock.ticks;
    chip.now = 32767;
    Take(&clock, chip);
    TimerClockTake(&clock, kSquareWaveHigh, 0, chip.Periods()); // the first half's end
    chip.now = 32770;
    Take(&clock, chip);
    EXPECT_NEAR(double(clock.ticks - before), 2770.0, 1.0);
    TimerClockTake(&clock, kSquareWaveLow, uint16_t(chip.Count() + 2), chip.Periods());
    chip.now = 40000;
    Take(&clock, chip);
    EXPECT_NEAR(double(clock.ticks - before), 10000.0, 1.0);
}

} // namespace
