// The timer, the interrupt controller and the interrupt flag working together.
#include <vector>

#include "platform/delay.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "tests/platform/machine_fixture.h"

namespace {

// Each recorded run's time in machine nanoseconds. Interrupt routines take no arguments, so this
// list and the flag below are how they share state with the tests; SetUp resets both.
std::vector<uint64_t> tickTimes;
// While false, RecordingRoutine leaves its interrupt in service and the controller holds back the
// next.
bool sendEoi = true;

void RecordingRoutine()
{
    tickTimes.push_back(host::NowNanoseconds());
    if (sendEoi)
        PortOut(0x20, 0x20);
}

void ProgramTimer(uint16_t count)
{
    // The control word must come first, then the count's low byte and high byte: 11932 goes out as
    // 0x9C, then 0x2E.
    PortOut(0x43, 0x36);
    PortOut(0x40, count & 0xFF);
    PortOut(0x40, count >> 8);
}

class TimerInterruptTest : public MachineTest {
  protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        tickTimes.clear();
        sendEoi = true;
        SetInterruptVector(kTimerVector, RecordingRoutine);
    }
};

TEST_F(TimerInterruptTest, TicksFallAtExactTimesFromTheCount)
{
    struct Case {
        uint16_t count;
        double hertz;
    };
    for (const Case c : {Case{0, 18.2065}, Case{17045, 70.0019}, Case{1193, 1000.1526}}) {
        SCOPED_TRACE(c.count);
        host::ResetMachine(Config());
        // The reset put the BIOS routine back on the vector, so SetUp's choice has to be made
        // again for each count.
        SetInterruptVector(kTimerVector, RecordingRoutine);
        tickTimes.clear();
        ProgramTimer(c.count);
        EXPECT_NEAR(host::TimerRate(), c.hertz, 0.001);
        DelayMilliseconds(10000);
        // A count of 0 stands for 65536, which a uint16_t cannot hold.
        const uint32_t periods = c.count == 0 ? 65536 : c.count;
        // The periods that fit whole into ten seconds: 11,931,820 / 17045 = 700.02, so 700 ticks.
        ASSERT_EQ(tickTimes.size(), static_cast<size_t>(10.0 * kTimerInputHz / periods));
        // Tick k at k * count / kTimerInputHz s: computed, not summed, so the last is still exact.
        for (size_t k : {size_t{0}, tickTimes.size() - 1}) {
            const uint64_t expected =
                static_cast<uint64_t>((k + 1) * periods * 1'000'000'000.0L / kTimerInputHz);
            EXPECT_NEAR(static_cast<double>(tickTimes[k]), static_cast<double>(expected), 1.0);
        }
    }
}

TEST_F(TimerInterruptTest, NoSecondInterruptBeforeTheEndOfInterrupt)
{
    sendEoi = false;
    ProgramTimer(1193); // about 1 kHz
    DelayMilliseconds(20);
    EXPECT_EQ(tickTimes.size(), 1u);
    PortOut(0x20, 0x20); // the request that waited comes through at once
    EXPECT_EQ(tickTimes.size(), 2u);
    // The waiting request is stamped with the moment it was let through, not the moment it fell
    // due.
    EXPECT_EQ(tickTimes[1], 20 * kMillisecond);
}

TEST_F(TimerInterruptTest, DisabledInterruptsHoldOneTickUntilEnabled)
{
    ProgramTimer(1193);
    DisableInterrupts();
    DisableInterrupts(); // a flag, not a count
    DelayMilliseconds(20);
    EXPECT_TRUE(tickTimes.empty());
    EnableInterrupts();
    ASSERT_EQ(tickTimes.size(), 1u); // twenty ticks fell due, one request waited
    EXPECT_EQ(tickTimes[0], 20 * kMillisecond);
    DelayMilliseconds(20);
    // Ticks 21 to 40 fall due in this second wait, the last at 39.994 ms; with the held one they
    // make 21.
    EXPECT_EQ(tickTimes.size(), 21u);
}

TEST_F(TimerInterruptTest, MaskedIrqZeroWaitsForTheMaskToClear)
{
    ProgramTimer(1193);
    // Bit 0 of the mask register holds back IRQ 0, the timer's line.
    PortOut(0x21, 0x01);
    DelayMilliseconds(10);
    EXPECT_TRUE(tickTimes.empty());
    EXPECT_EQ(PortIn(0x21), 0x01);
    PortOut(0x21, 0x00);
    EXPECT_EQ(tickTimes.size(), 1u);
}

void ChainingRoutine()
{
    tickTimes.push_back(host::NowNanoseconds());
    DisableInterrupts(); // inside a routine the flag is clear already: no effect
    EnableInterrupts();
    // RecordingRoutine sends the end of interrupt, so this routine sends none itself.
    CallInterruptRoutine(RecordingRoutine);
}

TEST_F(TimerInterruptTest, ChainedRoutineEndsTheInterrupt)
{
    SetInterruptVector(kTimerVector, ChainingRoutine);
    ProgramTimer(11932); // 100 Hz
    // The tenth tick falls at 100.0015 ms, so a wait of exactly 100 ms would see only nine.
    DelayMilliseconds(105);
    EXPECT_EQ(tickTimes.size(), 20u); // ten ticks, each recorded by both routines
}

TEST_F(TimerInterruptTest, BiosRoutineKeepsTheTimeOfDay)
{
    host::MachineConfig config = Config();
    // Noon keeps midnight, where the BIOS count starts over, out of the subtraction below.
    config.startTime = {1996, 12, 31, 12, 0, 0};
    host::ResetMachine(config); // the BIOS routine back on vector 08h
    const uint32_t before = host::BiosTicks();
    DelayMilliseconds(60000);
    EXPECT_EQ(host::BiosTicks() - before, static_cast<uint32_t>(60.0 * kTimerInputHz / 65536));
}

TEST_F(TimerInterruptTest, BiosMidnightRolloverAdvancesTheDate)
{
    host::MachineConfig config = Config();
    config.startTime = {1999, 12, 31, 23, 59, 59};
    // The reset also drops the RecordingRoutine that SetUp installed; the rollover is the BIOS
    // routine's work.
    host::ResetMachine(config);
    DelayMilliseconds(2000);
    const host::LocalTime now = host::DosNow();
    EXPECT_EQ(now.year, 2000);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.minute, 0);
    EXPECT_EQ(now.second, 0);
}

} // namespace
