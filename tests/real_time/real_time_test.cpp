// The machine in real time, as the window runs it: the timer interrupt on its own thread,
// delays to absolute deadlines, and the program on a thread of its own. The host's clock is
// the machine's here, and a loaded host wakes late: so these tests hold what the machine does
// to order (nothing early, nothing twice) and to progress (it goes on, at the programmed
// pace where the host lets it), never to how late a wake came. bench/real_time_pace.cpp
// measures that.
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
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
// The machine's time at each tick's routine; routines never run side by side.
std::vector<uint64_t> tickTimes;

void CountingRoutine()
{
    tickTimes.push_back(host::NowNanoseconds());
    ticks.fetch_add(1);
    if (std::this_thread::get_id() != mainFlowThread)
        ticksOnOtherThreads.fetch_add(1);
    PortOut(0x20, 0x20);
}

// The nanoseconds from one tick to the next at a programmed count.
double TickPeriod(uint16_t count)
{
    return count * 1e9 / kTimerInputHz;
}

// The routines of the ticks recorded from `first` on came no sooner than the timer's ticks
// fell due since `programmed`, a moment just before it was set going: a routine runs for a
// tick that is due, and for a few at once when the host was late. At least once two came for
// ticks one after the other: the interrupt comes at the timer's rate, not at a fraction of
// it, where the host keeps up.
void ExpectTicksAtTheRate(uint16_t count, uint64_t programmed, size_t first = 0)
{
    const double period = TickPeriod(count);
    DisableInterrupts(); // no routine adds to the list while it is read
    const std::vector<uint64_t> times(tickTimes.begin() + first, tickTimes.end());
    EnableInterrupts();
    ASSERT_GE(times.size(), 2u) << "the timer goes on ticking";
    bool nextTick = false;
    uint64_t lastDue = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        // The ticks due by the routine's moment (one more for the BIOS's, which may come
        // between the routine's vector and the new count).
        const uint64_t due = uint64_t(double(times[i] - programmed) / period) + 1;
        EXPECT_LE(first + i + 1, due) << "tick " << i << " came early";
        if (i > 0 && due == lastDue + 1)
            nextTick = true;
        lastDue = due;
    }
    EXPECT_TRUE(nextTick) << "no two routines came for ticks one after the other";
}

// The program works without a wait for this long: the timer's routines come on another thread
// at the 100 Hz rate programmed, between whatever the program does.
void ExpectTicksThroughBusyWork(std::chrono::milliseconds busy, uint64_t programmed)
{
    DisableInterrupts();
    const int beforeWork = ticks.load();
    EnableInterrupts();
    const auto start = Clock::now();
    while (Clock::now() - start < busy) {
    }
    ExpectTicksAtTheRate(11932, programmed, size_t(beforeWork));
    EXPECT_EQ(ticksOnOtherThreads.load(), ticks.load() - beforeWork);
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
        tickTimes.clear();
        tickTimes.reserve(1000);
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

TEST_F(RealTimeTest, TimerInterruptComesAtTheProgrammedRate)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    const uint64_t programmed = host::NowNanoseconds();
    ProgramTimer(11932); // 100 Hz
    DelayMilliseconds(500);
    ExpectTicksAtTheRate(11932, programmed);
}

// A waiting program is a halted processor: its interrupt wakes it and the routine runs on
// its own thread, so the timer's thread need not wake as well.
TEST_F(RealTimeTest, AWaitingProgramRunsTheTimerRoutineItself)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    const uint64_t programmed = host::NowNanoseconds();
    ProgramTimer(11932); // 100 Hz
    DelayMilliseconds(300);
    ExpectTicksAtTheRate(11932, programmed);
    EXPECT_EQ(ticksOnOtherThreads.load(), 0);
}

// While the program computes without a wait, the interrupt still comes, from the timer's
// thread, between whatever the program does.
TEST_F(RealTimeTest, TheTimerInterruptsABusyProgram)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    const uint64_t programmed = host::NowNanoseconds();
    ProgramTimer(11932);  // 100 Hz
    DelayMilliseconds(5); // a wait, then work: the alarm must be set again as it ends
    ExpectTicksThroughBusyWork(std::chrono::milliseconds(300), programmed);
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
    const uint64_t enabled = host::NowNanoseconds();
    DelayMilliseconds(5);
    DisableInterrupts();
    const int after = ticks.load();
    const uint64_t end = host::NowNanoseconds();
    EnableInterrupts();
    // The request that waited, and one more for the ticks taken behind it, then the ticks
    // that fell due since; never the 50 missed ones.
    EXPECT_GE(after, before + 1);
    EXPECT_LE(double(after), before + 2 + double(end - enabled) / TickPeriod(1193) + 1);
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

// A frontend that sleeps on the end's notice learns of the end at once: the notice comes
// once, however the program ended, before the status is answered.
TEST_F(RealTimeTest, ProgramEndNoticeComesBeforeTheStatus)
{
    struct EndCase {
        const char* name;
        int (*entry)();
        bool exitRequested;
        int status;
    };
    // The returning program first: the exit request stays for the rest of the test.
    for (const EndCase& end : {EndCase{"returns", ReturningProgram, false, 5},
                               EndCase{"ends on a request", WaitingProgram, true, 0}}) {
        SCOPED_TRACE(end.name);
        std::atomic<int> notices{0};
        host::StartProgram(end.entry, [&notices] { ++notices; });
        if (end.exitRequested)
            host::RequestExit(0);
        EXPECT_EQ(host::WaitForProgramEnd(std::chrono::seconds(5)), end.status);
        EXPECT_EQ(notices, 1);
    }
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
// The moment each halt was to end; the hook runs on the main flow's thread, as the test does.
std::vector<uint64_t> haltWakes;

class HaltHookTest : public RealTimeTest {
  protected:
    host::MachineConfig Config() override
    {
        host::MachineConfig config = RealTimeTest::Config();
        config.onHalt = [](uint64_t wake) {
            haltWakes.push_back(wake);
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
        haltWakes.clear();
    }
};

// A sweep of short delays keeps to its own deadlines, whatever the host's late wakes: a
// delay that comes right after the last counts from the last one's deadline, not from now,
// so that what the thread overslept does not add up. So the sweep is never early, and the
// next wake is five milliseconds after the last wake, not after the late moment the thread
// came back; where the host was so late that a deadline had passed, the delay does not
// sleep at all.
TEST_F(HaltHookTest, ShortDelaysCountFromTheLastDeadline)
{
    const uint64_t start = host::NowNanoseconds();
    for (int step = 0; step < 64; ++step)
        DelayMilliseconds(5);
    EXPECT_GE(host::NowNanoseconds(), start + 64 * 5 * kMillisecond);
    ASSERT_GE(haltWakes.size(), 2u);
    bool fromTheDeadline = false;
    for (size_t i = 1; i < haltWakes.size(); ++i) {
        EXPECT_GE(haltWakes[i], haltWakes[i - 1] + 5 * kMillisecond) << "halt " << i;
        if (haltWakes[i] - haltWakes[i - 1] == 5 * kMillisecond)
            fromTheDeadline = true;
    }
    EXPECT_TRUE(fromTheDeadline) << "every delay counted from the moment it was called";
}

TEST_F(HaltHookTest, RunsOnceForEachWaitThatSleeps)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    ProgramTimer(11932); // 100 Hz: the waits below also wake for ticks
    for (int step = 0; step < 5; ++step)
        DelayMilliseconds(25);
    // A delay whose deadline a late host already passed does not sleep; none halts twice,
    // for all the ticks it woke for.
    const int sleeping = halts.load();
    EXPECT_GE(sleeping, 1);
    EXPECT_LE(sleeping, 5);
    for (size_t i = 1; i < haltWakes.size(); ++i)
        EXPECT_GE(haltWakes[i], haltWakes[i - 1] + 25 * kMillisecond) << "halt " << i;
    DelayMilliseconds(0); // over at once
    EXPECT_EQ(halts.load(), sleeping);
    DisableInterrupts();
    DelayMilliseconds(10);
    EnableInterrupts();
    EXPECT_EQ(halts.load(), sleeping);
    EXPECT_EQ(haltsOnOtherThreads.load(), 0);
    EXPECT_GE(ticks.load(), 1);
}

// A halt hook that keeps the program long past its wait's end, as a slow presentation may:
// the first halt's takes 100 ms, ten ticks.
class LateHaltTest : public RealTimeTest {
  protected:
    host::MachineConfig Config() override
    {
        host::MachineConfig config = RealTimeTest::Config();
        config.onHalt = [](uint64_t) {
            if (halts.fetch_add(1) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        };
        return config;
    }
    void SetUp() override
    {
        RealTimeTest::SetUp();
        halts = 0;
    }
};

std::chrono::nanoseconds ProcessorTime()
{
    timespec time = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// While the program is halted the timer's alarm waits for the tick after the wait's end,
// which here comes while the hook still holds the program: the timer's thread, woken, leaves
// the ticks to the halted program and sleeps again rather than waking for that tick again
// and again; the program takes them when it goes on, and the timer's thread the ticks of
// the work after.
TEST_F(LateHaltTest, ATickDueWhileTheProgramIsStillHaltedWakesTheTimerOnce)
{
    SetInterruptVector(kTimerVector, CountingRoutine);
    const uint64_t programmed = host::NowNanoseconds();
    ProgramTimer(11932); // 100 Hz
    const auto before = ProcessorTime();
    DelayMilliseconds(5);
    const auto used = ProcessorTime() - before;
    EXPECT_EQ(halts.load(), 1);
    EXPECT_LT(used, std::chrono::milliseconds(30)) << "a thread kept the processor busy";
    EXPECT_EQ(ticksOnOtherThreads.load(), 0);
    EXPECT_GE(ticks.load(), 1);

    ExpectTicksThroughBusyWork(std::chrono::milliseconds(100), programmed);
}

// A window that looks at the machine once a frame sets a wake grid: delays end on it, and
// those that fell due before it return at once, so a run of short delays neither wakes the
// host for each nor falls behind; a key still comes at once.
class WakeGridTest : public HaltHookTest {
  protected:
    static constexpr uint64_t kGrid = 50'000'000;
    host::MachineConfig Config() override
    {
        host::MachineConfig config = HaltHookTest::Config();
        config.wakeGridNanoseconds = kGrid;
        return config;
    }
};

TEST_F(WakeGridTest, ShortDelaysEndTogetherAtTheGridsNextPoint)
{
    const uint64_t start = host::NowNanoseconds();
    const uint64_t point = (start + 2'000'000 + kGrid - 1) / kGrid * kGrid;
    DelayMilliseconds(2);
    EXPECT_GE(host::NowNanoseconds(), point);
    ASSERT_EQ(haltWakes.size(), 1u);
    EXPECT_EQ(haltWakes[0], point);
    // Every 2 ms step that fell due by the point comes back at once, without a wake; the
    // next waits for the point after.
    const uint64_t due = (point - start) / 2'000'000 - 1;
    for (uint64_t step = 0; step < due; ++step)
        DelayMilliseconds(2);
    EXPECT_EQ(haltWakes.size(), 1u);
    DelayMilliseconds(2);
    EXPECT_GE(host::NowNanoseconds(), point + kGrid);
    ASSERT_EQ(haltWakes.size(), 2u);
    EXPECT_EQ(haltWakes[1], point + kGrid);
}

// The delays of a sweep share the grid's wakes, at most one a step, instead of each waiting
// for a point of its own.
TEST_F(WakeGridTest, ShortDelaysAddUpWithoutDrift)
{
    const uint64_t start = host::NowNanoseconds();
    for (int step = 0; step < 256; ++step)
        DelayMilliseconds(5);
    EXPECT_GE(host::NowNanoseconds(), start + 256 * 5 * kMillisecond);
    EXPECT_LT(haltWakes.size(), 256u / 2) << "the delays woke the host one by one";
    for (size_t i = 0; i < haltWakes.size(); ++i) {
        EXPECT_EQ(haltWakes[i] % kGrid, 0u) << "halt " << i;
        if (i > 0) {
            EXPECT_GE(haltWakes[i], haltWakes[i - 1] + kGrid) << "halt " << i;
        }
    }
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

// The timer stopped, waiting for a count that never comes: no tick wakes the program.
int KeyReadingProgram()
{
    PortOut(0x43, 0x36);
    return ConsoleReadCode();
}

// A key wakes a program that waits for one at once, not at the grid's next point, which is
// here ten seconds away.
class KeyWakeTest : public HaltHookTest {
  protected:
    host::MachineConfig Config() override
    {
        host::MachineConfig config = HaltHookTest::Config();
        config.wakeGridNanoseconds = 10 * kSecond;
        return config;
    }
};

TEST_F(KeyWakeTest, AKeyWakesAProgramWaitingForItBeforeTheGridsPoint)
{
    host::StartProgram(KeyReadingProgram);
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    while (halts.load() == 0 && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(halts.load(), 0) << "the program never waited";
    host::PushKey('k');
    EXPECT_EQ(host::WaitForProgramEnd(std::chrono::seconds(5)), 'k');
}

} // namespace
