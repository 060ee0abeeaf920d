// The timer service on the virtual PC: its port writes, its states, the accumulator that
// shares the ticks with the BIOS routine, and the clock it sets the DOS time from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/delay.h"
#include "platform/host/machine/machine.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "sound/timer_service.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;

namespace {

using PortWrite = std::pair<uint16_t, uint8_t>;

// The writes to the timer's two ports since the log was last cleared.
std::vector<PortWrite> TimerPortWrites()
{
    std::vector<PortWrite> writes;
    for (const host::PortAccess& access : host::PortLog()) {
        if (access.write &&
            (access.port == kTimerCommandPort || access.port == kTimerChannel0Port)) {
            writes.emplace_back(access.port, access.value);
        }
    }
    return writes;
}

int EndOfInterruptWrites()
{
    int count = 0;
    for (const host::PortAccess& access : host::PortLog()) {
        count += access.write && access.port == kInterruptControllerPort &&
                 access.value == kEndOfInterrupt;
    }
    return count;
}

const std::vector<PortWrite> kStandardCountWrites = {
    {kTimerCommandPort, 0x36}, {kTimerChannel0Port, 0}, {kTimerChannel0Port, 0}};

int recordingCalls = 0;
void RecordingCallback()
{
    ++recordingCalls;
}

class TimerServiceTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host::MachineConfig config;
        config.startTime = {1996, 6, 15, 12, 0, 0};
        host::ResetMachine(config);
        TimerServiceState = TimerService{};
        biosRoutine = GetInterruptVector(kTimerVector);
        host::ClearPortLog();
    }
    void TearDown() override { TimerRemove(); }

    InterruptRoutine biosRoutine = nullptr;
};

TEST_F(TimerServiceTest, InstallHooksTheVectorAtTheStandardCount)
{
    TimerInstall();
    EXPECT_THAT(TimerPortWrites(), ElementsAreArray(kStandardCountWrites));
    EXPECT_EQ(GetInterruptVector(kTimerVector), TimerInterrupt);
    EXPECT_EQ(TimerServiceState.savedVector, biosRoutine);
    EXPECT_EQ(TimerServiceState.callback, TimerIdleCallback);
    EXPECT_EQ(TimerServiceState.divisor, 65535);
    EXPECT_EQ(TimerServiceState.installCount, 1);
}

TEST_F(TimerServiceTest, Rate70ProgramsCount17045)
{
    TimerInstall();
    host::ClearPortLog();
    TimerSetRate(70);
    EXPECT_THAT(TimerPortWrites(),
                ElementsAre(Pair(kTimerCommandPort, 0x36), Pair(kTimerChannel0Port, 0x95),
                            Pair(kTimerChannel0Port, 0x42)));
    EXPECT_EQ(TimerServiceState.divisor, 17045);
    EXPECT_NEAR(host::TimerRate(), 70.0019, 0.0001);
}

TEST_F(TimerServiceTest, RemoveGivesTheVectorBackAtTheStandardCount)
{
    TimerInstall();
    TimerSetRate(70);
    TimerSetCallback(RecordingCallback);
    host::ClearPortLog();
    TimerRemove();
    EXPECT_THAT(TimerPortWrites(), ElementsAreArray(kStandardCountWrites));
    EXPECT_EQ(GetInterruptVector(kTimerVector), biosRoutine);
    EXPECT_EQ(TimerServiceState.installCount, 0);
    EXPECT_EQ(TimerServiceState.divisor, 17045) << "the divisor and callback keep their values";
    EXPECT_EQ(TimerServiceState.callback, RecordingCallback);
    EXPECT_NEAR(host::TimerRate(), 18.2065, 0.0001);
}

// What each sequence of calls leaves: the installation, the divisor, the callback, the
// routine on vector 08h and how many bytes went to the timer's ports.
enum TimerCall { kInstall, kRemove, kRate70, kRate18, kCallback };

struct StateCase {
    const char* name;
    std::vector<TimerCall> calls;
    uint16_t installCount;
    uint16_t divisor;
    bool idleCallback; // TimerIdleCallback, or else RecordingCallback
    bool hooked;       // TimerInterrupt on the vector, or else the BIOS routine
    size_t timerWrites;
};

const StateCase kStateCases[] = {
    {"RemoveBeforeInstall", {kRemove}, 0, 0, false, false, 0},
    {"RateBeforeInstall", {kRate70}, 0, 0, false, false, 0},
    {"CallbackBeforeInstallIsReplaced", {kCallback, kInstall}, 1, 65535, true, true, 3},
    {"CallbackAfterInstall", {kInstall, kCallback}, 1, 65535, false, true, 3},
    {"SecondInstallChangesNothing",
     {kInstall, kRate70, kCallback, kInstall},
     1,
     17045,
     false,
     true,
     6},
    {"RateBelow19IsRefused", {kInstall, kRate18}, 1, 65535, true, true, 3},
    {"InstallAgainAfterRemove", {kInstall, kRate70, kRemove, kInstall}, 1, 65535, true, true, 12},
    {"SecondRemoveChangesNothing", {kInstall, kRemove, kRemove}, 0, 65535, true, false, 6},
};

class TimerStateTest : public TimerServiceTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(TimerStateTest, CallsLeaveTheServiceInItsState)
{
    TimerServiceState.callback = nullptr;
    for (TimerCall call : GetParam().calls) {
        switch (call) {
        case kInstall:
            TimerInstall();
            break;
        case kRemove:
            TimerRemove();
            break;
        case kRate70:
            TimerSetRate(70);
            break;
        case kRate18:
            TimerSetRate(18);
            break;
        case kCallback:
            TimerSetCallback(RecordingCallback);
            break;
        }
    }
    const StateCase& expected = GetParam();
    EXPECT_EQ(TimerServiceState.installCount, expected.installCount);
    EXPECT_EQ(TimerServiceState.divisor, expected.divisor);
    if (expected.installCount != 0 || expected.timerWrites != 0) {
        EXPECT_EQ(TimerServiceState.callback,
                  expected.idleCallback ? TimerIdleCallback : RecordingCallback);
        EXPECT_EQ(TimerServiceState.savedVector, biosRoutine);
    }
    EXPECT_EQ(GetInterruptVector(kTimerVector), expected.hooked ? TimerInterrupt : biosRoutine);
    EXPECT_EQ(TimerPortWrites().size(), expected.timerWrites);
}

INSTANTIATE_TEST_SUITE_P(Sequences, TimerStateTest, ::testing::ValuesIn(kStateCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// One record per tick, taken as the callback runs, before the tick's sum.
struct TickRecord {
    uint16_t accumulator;
    int endOfInterrupts;
    int chains;
};

std::vector<TickRecord> ticks;
int chains = 0;

void RecordTick()
{
    ticks.push_back({TimerServiceState.accumulator, EndOfInterruptWrites(), chains});
}

// Stands in for the BIOS routine: counts the chained calls and ends the interrupt itself.
void CountChain()
{
    ++chains;
    PortOut(kInterruptControllerPort, kEndOfInterrupt);
}

TEST_F(TimerServiceTest, EveryFourthTickAt70HzChainsToTheSavedRoutine)
{
    ticks.clear();
    chains = 0;
    SetInterruptVector(kTimerVector, CountChain);
    TimerInstall();
    TimerSetRate(70);
    TimerSetCallback(RecordTick);
    host::ClearPortLog();
    while (ticks.size() < 5) {
        DelayMilliseconds(1);
    }
    // Each record shows what the ticks before it did: three ends of interrupt of the
    // service's own, then a carry that chains, with the chained routine's end the only one.
    EXPECT_EQ(ticks[0].accumulator, 0);
    EXPECT_EQ(ticks[1].accumulator, 17045);
    EXPECT_EQ(ticks[2].accumulator, 34090);
    EXPECT_EQ(ticks[3].accumulator, 51135);
    EXPECT_EQ(ticks[4].accumulator, 2644);
    std::vector<std::pair<int, int>> endsAndChains;
    for (const TickRecord& tick : ticks) {
        endsAndChains.emplace_back(tick.endOfInterrupts, tick.chains);
    }
    EXPECT_THAT(endsAndChains,
                ElementsAre(Pair(0, 0), Pair(1, 0), Pair(2, 0), Pair(3, 0), Pair(4, 1)));
}

TEST_F(TimerServiceTest, TickDuringTheCallbackSkipsItButStillCountsAndEnds)
{
    ticks.clear();
    TimerInstall();
    TimerSetRate(70);
    TimerSetCallback(RecordTick);
    TimerServiceState.busy = 1;
    host::ClearPortLog();
    DelayMilliseconds(40);
    EXPECT_TRUE(ticks.empty());
    const int ends = EndOfInterruptWrites();
    EXPECT_GE(ends, 2);
    EXPECT_EQ(TimerServiceState.accumulator, ends * 17045);
    TimerServiceState.busy = 0;
}

// The BIOS routine keeps its 18.2 ticks a second while the timer runs at 70 Hz, so the DOS
// time of day stays right.
TEST_F(TimerServiceTest, DosClockKeepsTimeOverTenMinutesAt70Hz)
{
    const uint32_t ticksBefore = host::BiosTicks();
    TimerInstall();
    TimerSetRate(70);
    for (int minute = 0; minute < 10; ++minute) {
        DelayMilliseconds(60000);
    }
    TimerRemove();
    const double biosTicksPerSecond = kTimerInputHz / 65536.0;
    const double seconds = (host::BiosTicks() - ticksBefore) / biosTicksPerSecond;
    EXPECT_NEAR(seconds, 600.0, 0.1);
}

// Dates on both sides of 2000: the clock holds two BCD digits of the year (0x96, 0x05, ...),
// read in the window 1980 to 2079.
const host::LocalTime kClockCases[] = {
    {1996, 12, 31, 23, 59, 7},
    {2005, 3, 9, 0, 0, 0},
    {1980, 1, 1, 10, 20, 30},
    {2079, 12, 31, 8, 5, 59},
};

class ClockTest : public TimerServiceTest, public ::testing::WithParamInterface<host::LocalTime> {};

TEST_P(ClockTest, SetsTheDosClockFromTheRealTimeClock)
{
    const host::LocalTime& clock = GetParam();
    host::SetRealTimeClock(clock);
    host::ClearPortLog();
    RestoreClockFromRtc();
    host::LocalTime now = host::DosNow();
    EXPECT_EQ(now.year, clock.year);
    EXPECT_EQ(now.month, clock.month);
    EXPECT_EQ(now.day, clock.day);
    EXPECT_EQ(now.hour, clock.hour);
    EXPECT_EQ(now.minute, clock.minute);
    EXPECT_EQ(now.second, clock.second);

    std::vector<uint8_t> registers;
    for (const host::PortAccess& access : host::PortLog()) {
        if (access.write && access.port == kClockIndexPort) {
            registers.push_back(access.value);
        }
    }
    EXPECT_THAT(registers, ElementsAre(0, 2, 4, 7, 8, 9));
}

INSTANTIATE_TEST_SUITE_P(Dates, ClockTest, ::testing::ValuesIn(kClockCases),
                         [](const auto& testCase) {
                             return "Year" + std::to_string(testCase.param.year);
                         });

} // namespace
