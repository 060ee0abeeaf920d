// The DOS console's Ctrl+C rule and the arithmetic of the exact waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/key_reader.h"
#include "platform/dos/pit_wait.h"

namespace {

struct KeyCase {
    const char* name;
    std::vector<uint8_t> codes;
    std::vector<bool> breaks;
};

class KeyReaderTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyReaderTest, TellsCtrlCFromAScanCode)
{
    const KeyCase& c = GetParam();
    KeyReader reader{};
    for (size_t i = 0; i < c.codes.size(); ++i)
        EXPECT_EQ(KeyReaderIsBreak(&reader, c.codes[i]), c.breaks[i]) << "code " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyReaderTest,
    ::testing::Values(
        KeyCase{"CtrlCAlone", {3}, {true}},
        KeyCase{"CtrlCAfterLetters", {'a', 'b', 3}, {false, false, true}},
        KeyCase{"CtrlTwoIsAnExtendedKey", {0, 3}, {false, false}},
        KeyCase{"CtrlCAfterAnExtendedKey", {0, 72, 3}, {false, false, true}},
        // An extended key whose scan code is 0 does not start another one.
        KeyCase{"ExtendedZeroThenCtrlC", {0, 0, 3}, {false, false, true}},
        KeyCase{"OtherControlCodes", {1, 2, 4, 27, 13}, {false, false, false, false, false}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PitWaitTest, MillisecondsBecomeTicksRoundedToTheNearest)
{
    const struct {
        uint16_t ms;
        uint32_t ticks;
    } cases[] = {{0, 0},      {1, 1193},   {2, 2386},       {3, 3580},        {5, 5966},
                 {10, 11932}, {55, 65625}, {1000, 1193182}, {65535, 78195182}};
    for (const auto& c : cases)
        EXPECT_EQ(PitTicksForMilliseconds(c.ms), c.ticks) << c.ms << " ms";
}

TEST(PitWaitTest, CountsTheStepsOfACounterThatRunsDownAndWraps)
{
    PitWait wait = PitWaitStart(2386, 1000);
    EXPECT_FALSE(PitWaitOver(&wait, 1000)) << "no time passed";
    EXPECT_FALSE(PitWaitOver(&wait, 200));
    // From 200 through 0 to 65136: 600 ticks, 1400 so far.
    EXPECT_FALSE(PitWaitOver(&wait, 65136));
    EXPECT_EQ(wait.remaining, 2386u - 1400u);
    EXPECT_FALSE(PitWaitOver(&wait, 64151));
    EXPECT_EQ(wait.remaining, 1u);
    EXPECT_TRUE(PitWaitOver(&wait, 64150));
}

TEST(PitWaitTest, AWaitLongerThanATurnOfTheCounterTakesSeveralTurns)
{
    PitWait wait = PitWaitStart(PitTicksForMilliseconds(100), 0);
    int readings = 0;
    uint16_t count = 0;
    while (!PitWaitOver(&wait, count -= 1000))
        ++readings;
    EXPECT_EQ(readings, 119) << "119,318 ticks in steps of 1000";
}

TEST(PitWaitTest, ANoughtWaitIsOverAtTheFirstReading)
{
    PitWait wait = PitWaitStart(0, 500);
    EXPECT_TRUE(PitWaitOver(&wait, 500));
}

// A simulated wait counter, one tick at a time: its whole count runs up from near the top of
// 32 bits, so that it wraps, and its 16-bit counter runs down.
struct Counter {
    uint32_t ticksPassed = 0;
    uint32_t Whole() const { return 0xFFFF'0000u + 25536 + ticksPassed; }
    uint16_t Now() const { return uint16_t(0u - Whole()); }
};

// Runs one wait to its end on the counter; answers the ticks it lasted.
uint32_t Wait(PitTimeline* timeline, Counter* counter, uint32_t ticks)
{
    const uint32_t start = counter->ticksPassed;
    PitWait wait = PitTimelineStartWait(timeline, ticks, counter->Whole());
    while (!PitWaitOver(&wait, counter->Now()))
        ++counter->ticksPassed;
    PitTimelineWaitReturned(timeline, counter->Whole());
    return counter->ticksPassed - start;
}

TEST(PitTimelineTest, WaitsAfterLittleWorkKeepTheirOwnTimeline)
{
    PitTimeline timeline{};
    Counter counter;
    EXPECT_EQ(Wait(&timeline, &counter, 2386), 2386u) << "the first wait counts from its start";
    const uint32_t firstEnd = counter.ticksPassed;
    for (int step = 1; step <= 100; ++step) {
        // The scroller's drawing; at step 50 the music's mixing in the timer interrupt falls
        // into it too, 10 ms of it as on a 386, and the waits after it have less or nothing
        // left to wait until the line is back on time.
        counter.ticksPassed += step == 50 ? 700 + 11932 : 700;
        Wait(&timeline, &counter, 2386);
        if (step < 50 || step >= 57) {
            ASSERT_EQ(counter.ticksPassed, firstEnd + uint32_t(step) * 2386) << "step " << step;
        }
    }
}

TEST(PitTimelineTest, AWaitAfterRealWorkCountsFromItsStart)
{
    struct Case {
        const char* what;
        uint32_t work;
    };
    const Case cases[] = {
        {"more than a little work", kLittleWorkTicks},
        // A stretch of whole turns looks like little work on the 16-bit counter alone.
        {"a whole turn of the counter", kPitTurnTicks + 10},
        {"many turns", 40 * kPitTurnTicks + 10},
    };
    for (const Case& c : cases) {
        PitTimeline timeline{};
        Counter counter;
        Wait(&timeline, &counter, 5966);
        counter.ticksPassed += c.work;
        EXPECT_EQ(Wait(&timeline, &counter, 5966), 5966u) << c.what;
    }
}

// Up to 20 ms of work, the music's mixing in the timer interrupt included, the waits keep
// their line: one whose time has passed returns at once, the next ends on the line.
TEST(PitTimelineTest, AWaitAfterLittleWorkFollowsTheLast)
{
    PitTimeline timeline{};
    Counter counter;
    Wait(&timeline, &counter, 2386);
    const uint32_t end = counter.ticksPassed;
    counter.ticksPassed += kLittleWorkTicks - 1;
    EXPECT_EQ(Wait(&timeline, &counter, 2386), 0u);
    Wait(&timeline, &counter, 30000);
    EXPECT_EQ(counter.ticksPassed, end + 2386 + 30000);
}

TEST(PitTimelineTest, WorkAsLongAsTheWaitLeavesNothingToWait)
{
    PitTimeline timeline{};
    Counter counter;
    Wait(&timeline, &counter, 1000);
    counter.ticksPassed += 999;
    EXPECT_EQ(Wait(&timeline, &counter, 900), 0u);
    // The deadline still moved on by the wait: the next one ends 1000 + 900 + 500 in.
    const uint32_t start = counter.ticksPassed;
    Wait(&timeline, &counter, 500);
    EXPECT_EQ(counter.ticksPassed, start + 401);
}

TEST(PitTimelineTest, LongWaitsKeepTheTimelineAcrossTurns)
{
    PitTimeline timeline{};
    Counter counter;
    const uint32_t ticks = PitTicksForMilliseconds(100);
    Wait(&timeline, &counter, ticks);
    counter.ticksPassed += 300;
    EXPECT_EQ(Wait(&timeline, &counter, ticks), ticks - 300);
}

} // namespace
