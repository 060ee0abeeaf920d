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
    ::testing::Values(KeyCase{"CtrlCAlone", {3}, {true}},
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
    } cases[] = {{0, 0}, {1, 1193}, {2, 2386}, {3, 3580}, {5, 5966}, {10, 11932},
                 {55, 65625}, {1000, 1193182}, {65535, 78195182}};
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

}  // namespace
