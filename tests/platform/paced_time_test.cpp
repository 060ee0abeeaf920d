// Virtual time held to a clock outside (the web page's): every wait hands the outside clock
// the point it must reach before the machine's clock moves on to it.
#include <vector>

#include "platform/console.h"
#include "platform/delay.h"
#include "tests/platform/machine_fixture.h"

namespace {

struct PaceCall {
    uint64_t at;         // where the machine's clock is to go
    uint64_t machineNow; // where it stood when asked

    bool operator==(const PaceCall&) const = default;
};

std::vector<PaceCall> calls;
// The key the outside pushes once the wait has reached this time; 0: none.
uint64_t keyAt = 0;

class PacedTimeTest : public MachineTest {
  protected:
    void SetUp() override
    {
        calls.clear();
        keyAt = 0;
        MachineTest::SetUp();
    }
    host::MachineConfig Config() override
    {
        host::MachineConfig config = MachineTest::Config();
        config.pace = [](uint64_t at) {
            calls.push_back({at, host::NowNanoseconds()});
            if (keyAt != 0 && at >= keyAt)
                host::PushKey('k');
        };
        return config;
    }
};

TEST_F(PacedTimeTest, DelayWaitsForTheOutsideClockBeforeTheMachineMovesOn)
{
    DelayMilliseconds(5);
    DelayMilliseconds(2);
    EXPECT_EQ(calls,
              (std::vector<PaceCall>{{5 * kMillisecond, 0}, {7 * kMillisecond, 5 * kMillisecond}}));
    EXPECT_EQ(host::NowNanoseconds(), 7 * kMillisecond);
}

// With nothing scheduled an unpaced wait would stall; a paced one lets the outside's time
// pass in short steps, the timer ticking on, until a key comes from outside.
TEST_F(PacedTimeTest, KeyWaitStepsOnUntilAKeyArrivesWithTheTicksDelivered)
{
    keyAt = 1 * kSecond;
    const uint32_t ticksBefore = host::BiosTicks();
    EXPECT_EQ(ConsoleReadCode(), 'k');
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), (PaceCall{host::kPacedKeyWaitNanoseconds, 0}));
    EXPECT_EQ(calls.back().at, 1 * kSecond);
    EXPECT_EQ(calls.size(), 1 * kSecond / host::kPacedKeyWaitNanoseconds);
    EXPECT_EQ(host::NowNanoseconds(), 1 * kSecond);
    EXPECT_EQ(host::BiosTicks() - ticksBefore, 18u); // 18.2 a second
}

} // namespace
