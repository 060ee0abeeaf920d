// The machine in real time, as the window runs it: the timer interrupt on its own thread,
// delays to absolute deadlines, and the program on a thread of its own.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/delay.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/sound_output.h"
#include "tests/platform/machine_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> ticks{0};
std::atomic<int> ticksOnOtherThreads{0};
std::thread::id mainFlowThread;

void CountingRoutine()
{
    ticks.fetch_add(1);
    if (std::this_thread::get_id() != mainFlowThread)
        ticksOnOtherThreads.fetch_add(1);
    PortOut(0x20, 0x20);
}

class RealTimeTest : public MachineTest {
  protected:
    host::MachineConfig Config() override
    {
        host::MachineConfig config = MachineTest::Config();
        config.time = host::TimeKind::kReal;
        return config;
    }
    void SetUp() override
    {
        MachineTest::SetUp();
        ticks = 0;
        ticksOnOtherThreads = 0;
        mainFlowThread = std::this_thread::get_id();
    }
    void TearDown() override { host::ResetMachine(MachineTest::Config()); }
};

void ProgramTimer(uint16_t count)
{
    DisableInterrupts();
    PortOut(0x43, 0x36);
    PortOut(0x40, count & 0xFF);
    PortOut(0x40, count >> 8);
    EnableInterrupts();
}

TEST_F(RealTimeTest, ShortDelaysAddUpWithoutDrift)
{
    const auto start = Clock::now();
    for (int step = 0; step < 256; ++step)
        DelayMilliseconds(5);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_NEAR(seconds, 1.28, 1.28 * 0.02);
}

TEST_F(RealTimeTest, TimerInterruptComesAtTheProgrammedRate)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    ProgramTimer(11932); // 100 Hz
    DelayMilliseconds(500);
    EXPECT_NEAR(ticks.load(), 50, 5);
}

// A waiting program is a halted processor: its interrupt wakes it and the routine runs on
// its own thread, so the timer's thread need not wake as well.
TEST_F(RealTimeTest, AWaitingProgramRunsTheTimerRoutineItself)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    ProgramTimer(11932); // 100 Hz
    DelayMilliseconds(300);
    EXPECT_NEAR(ticks.load(), 30, 4);
    EXPECT_EQ(ticksOnOtherThreads.load(), 0);
}

// While the program computes without a wait, the interrupt still comes, from the timer's
// thread, between whatever the program does.
TEST_F(RealTimeTest, TheTimerInterruptsABusyProgram)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    ProgramTimer(11932);  // 100 Hz
    DelayMilliseconds(5); // a wait, then work: the alarm must be set again as it ends
    ticks = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(300)) {
    }
    EXPECT_NEAR(ticks.load(), 30, 4);
    EXPECT_EQ(ticksOnOtherThreads.load(), ticks.load());
}

TEST_F(RealTimeTest, NoRoutineRunsWhileInterruptsAreDisabled)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    ProgramTimer(1193); // 1 kHz
    DelayMilliseconds(20);
    DisableInterrupts();
    const int before = ticks.load();
    DelayMilliseconds(50);
    EXPECT_EQ(ticks.load(), before);
    EnableInterrupts();
    DelayMilliseconds(5);
    // The one request that waited, then the ticks of the 5 ms; never the 50 missed ones.
    EXPECT_GE(ticks.load(), before + 1);
    EXPECT_LE(ticks.load(), before + 10);
}

TEST_F(RealTimeTest, AudioDeviceGetsWhatTheCardPlayedInOrder)
{
    std::vector<int16_t> ramp(2 * 4096);
    for (int i = 0; i < 4096; ++i) {
        ramp[i * 2] = static_cast<int16_t>(i);
        ramp[i * 2 + 1] = static_cast<int16_t>(-i);
    }
    const auto beforeStart = Clock::now();
    ASSERT_TRUE(SoundOutputStart(0x220, 7, 1, 22050));
    const auto afterStart = Clock::now();
    SoundOutputWrite(ramp.data(), 4096);
    int16_t pulled[2 * 1536];
    host::PullSound(pulled, 512); // the queue is still filling: silence
    EXPECT_EQ(pulled[2 * 100], 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The card's position follows the clock, not the device's pulls: it lies between the
    // frames of the time surely passed since the start and of the time at most passed.
    const double surely = std::chrono::duration<double>(Clock::now() - afterStart).count();
    const uint32_t played = SoundOutputPlayedFrames();
    const double atMost = std::chrono::duration<double>(Clock::now() - beforeStart).count();
    EXPECT_GE(played + 1.0, surely * 22050);
    EXPECT_LE(played, atMost * 22050 + 1.0);
    for (int chunk = 0; chunk < 3; ++chunk)
        host::PullSound(pulled + chunk * 2 * 512, 512);
    // The frames the card reached before the driver's write came are silent; from there on
    // the ramp comes through whole.
    int first = 0;
    while (first < 64 && pulled[first * 2] == 0)
        ++first;
    ASSERT_LT(first, 64);
    for (int i = first; i < 1536; ++i) {
        ASSERT_EQ(pulled[i * 2], i) << "frame " << i;
        ASSERT_EQ(pulled[i * 2 + 1], -i) << "frame " << i;
    }
    SoundOutputStop();
}

int ReturningProgram()
{
    DelayMilliseconds(10);
    return 5;
}

std::atomic<bool> cleanedUp{false};

int WaitingProgram()
{
    AddExitCleanup([] { cleanedUp = true; });
    for (;;)
        ConsoleReadCode();
}

TEST_F(RealTimeTest, ProgramThreadReportsItsStatus)
{
    host::StartProgram(ReturningProgram);
    EXPECT_EQ(host::WaitForProgramEnd(std::chrono::seconds(5)), 5);
}

TEST_F(RealTimeTest, ExitRequestEndsAProgramWaitingForAKey)
{
    cleanedUp = false;
    host::StartProgram(WaitingProgram);
    EXPECT_FALSE(host::WaitForProgramEnd(std::chrono::milliseconds(50)).has_value());
    host::PushKey('x'); // read and ignored: the program goes on waiting
    host::RequestExit(0);
    EXPECT_EQ(host::WaitForProgramEnd(std::chrono::seconds(5)), 0);
    EXPECT_TRUE(cleanedUp);
}

int ProgramEndingWithInterruptsDisabled()
{
    ProgramTimer(1193);
    DisableInterrupts();
    return 3;
}

TEST_F(RealTimeTest, MachineStopsAfterAProgramEndedWithInterruptsDisabled)
{
    host::StartProgram(ProgramEndingWithInterruptsDisabled);
    EXPECT_EQ(host::WaitForProgramEnd(std::chrono::seconds(5)), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a tick waits for the flag
    host::ResetMachine(Config()); // returns: the timer thread gives up its wait
}

// The frontend's halt hook: once for each wait that sleeps, on the main flow's thread, with
// the program's work for the moment done; never for a wait already over, nor for one with
// interrupts disabled, which is no halt.
std::atomic<int> halts{0};
std::atomic<int> haltsOnOtherThreads{0};

class HaltHookTest : public RealTimeTest {
  protected:
    host::MachineConfig Config() override
    {
        host::MachineConfig config = RealTimeTest::Config();
        config.onHalt = [](uint64_t) {
            halts.fetch_add(1);
            if (std::this_thread::get_id() != mainFlowThread)
                haltsOnOtherThreads.fetch_add(1);
        };
        return config;
    }
    void SetUp() override
    {
        RealTimeTest::SetUp();
        halts = 0;
        haltsOnOtherThreads = 0;
    }
};

TEST_F(HaltHookTest, RunsOnceForEachWaitThatSleeps)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    ProgramTimer(11932); // 100 Hz: the waits below also wake for ticks
    for (int step = 0; step < 5; ++step)
        DelayMilliseconds(25);
    EXPECT_EQ(halts.load(), 5);
    DelayMilliseconds(0); // over at once
    EXPECT_EQ(halts.load(), 5);
    DisableInterrupts();
    DelayMilliseconds(10);
    EnableInterrupts();
    EXPECT_EQ(halts.load(), 5);
    EXPECT_EQ(haltsOnOtherThreads.load(), 0);
    EXPECT_GE(ticks.load(), 10);
}

// A window that looks at the machine once a frame sets a wake grid: delays end on it, and
// those that fell due before it return at once, so a run of short delays neither wakes the
// host for each nor falls behind; a key still comes at once.
class WakeGridTest : public RealTimeTest {
  protected:
    static constexpr uint64_t kGrid = 50'000'000;
    host::MachineConfig Config() override
    {
        host::MachineConfig config = RealTimeTest::Config();
        config.wakeGridNanoseconds = kGrid;
        return config;
    }
};

TEST_F(WakeGridTest, ShortDelaysEndTogetherAtTheGridsNextPoint)
{
    const uint64_t start = host::NowNanoseconds();
    const uint64_t point = (start + 2'000'000 + kGrid - 1) / kGrid * kGrid;
    DelayMilliseconds(2);
    const uint64_t first = host::NowNanoseconds();
    EXPECT_GE(first, point);
    EXPECT_LT(first, point + 10'000'000);
    // Every 2 ms step that fell due by the point comes back at once, the next waits for the
    // point after.
    const uint64_t due = (point - start) / 2'000'000 - 1;
    for (uint64_t step = 0; step < due; ++step)
        DelayMilliseconds(2);
    EXPECT_LT(host::NowNanoseconds(), first + 5'000'000);
    DelayMilliseconds(2);
    EXPECT_GE(host::NowNanoseconds(), point + kGrid);
}

TEST_F(WakeGridTest, ShortDelaysAddUpWithoutDrift)
{
    const auto start = Clock::now();
    for (int step = 0; step < 256; ++step)
        DelayMilliseconds(5);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // At most one grid step late at the end.
    EXPECT_GE(seconds, 1.28);
    EXPECT_LE(seconds, 1.28 + 0.05 + 1.28 * 0.02);
}

// While the timer ticks at least once a grid step, the program wakes on the first tick at
// or after each grid point, so that its wake and its interrupt are one; slower, on the
// grid's points. Either way at most once a step.
TEST_F(WakeGridTest, WakePointsAreTicksNextToTheGridWhileTheTimerTicksOnceAStep)
{
    struct Case {
        uint16_t count;
        double tick; // nanoseconds from one tick to the next; 0: wakes on the grid itself
    };
    const Case cases[] = {
        {11932, 11932 * 1e9 / 1193182}, // 100 Hz
        {59659, 59659 * 1e9 / 1193182}, // 20 Hz, 49.9999 ms: still a tick a grid step
        {0, 0},                         // 18.2 Hz, the BIOS's rate: slower than the grid
    };
    for (const Case& c : cases) {
        ProgramTimer(c.count);
        uint64_t point = host::NextWakeTime(host::NowNanoseconds());
        for (int step = 0; step < 20; ++step) {
            const uint64_t next = host::NextWakeTime(point);
            const double spacing = double(next - point);
            EXPECT_EQ(host::NextWakeTime(next - 1), next) << c.count << " step " << step;
            if (c.tick == 0) {
                EXPECT_EQ(next % kGrid, 0u) << c.count << " step " << step;
                EXPECT_EQ(spacing, double(kGrid)) << c.count << " step " << step;
            } else {
                const double wholeTicks = spacing / c.tick;
                EXPECT_NEAR(wholeTicks, std::round(wholeTicks), 1e-6)
                    << c.count << " step " << step;
                EXPECT_GT(spacing, double(kGrid) - c.tick) << c.count << " step " << step;
                EXPECT_LT(spacing, double(kGrid) + c.tick) << c.count << " step " << step;
                EXPECT_LT(double(next % kGrid), c.tick) << c.count << " step " << step;
            }
            point = next;
        }
    }
}

int KeyReadingProgram()
{
    return ConsoleReadCode();
}

TEST_F(WakeGridTest, AKeyWakesAProgramWaitingForItBeforeTheGridsPoint)
{
    host::StartProgram(KeyReadingProgram);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto pushed = Clock::now();
    host::PushKey('k');
    EXPECT_EQ(host::WaitForProgramEnd(std::chrono::seconds(5)), 'k');
    EXPECT_LT(Clock::now() - pushed, std::chrono::milliseconds(30));
}

} // namespace
