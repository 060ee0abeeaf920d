// The real clock: the timer interrupt comes at the programmed rate, and delays and key waits
// sleep. A main flow that waits with interrupts enabled is a halted processor: the tick
// wakes it and the routine runs there, on its thread, before the wait goes on or returns.
// The timer's own thread delivers the ticks that fall while the main flow is busy; it sleeps
// on an alarm for the next tick that it may have to deliver, which is never one that falls
// while the main flow waits, so that a program which waits from one tick to the next wakes
// the host once a tick, not twice.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/host/machine/machine_state.h"

namespace host {

static std::chrono::steady_clock::time_point RealTimeAt(const Machine& machine,
                                                        uint64_t nanoseconds)
{
    return machine.realStart + std::chrono::nanoseconds(nanoseconds);
}

static bool Stopping(Machine& machine)
{
    std::lock_guard guard(machine.lock);
    return machine.stopTimerThread;
}

// Sets the timer thread's alarm for what it has to do: stop, deliver a request the
// controller lets through, or take the next tick, all while the main flow is busy. While the
// main flow is halted and takes the ticks itself, the alarm waits for the first tick after
// the wait's end, set as the main flow halts: as it goes on, that is its next tick, and the
// alarm stands right without being set again. `lock` must be held.
static void SetTimerAlarm(Machine& machine)
{
    std::optional<uint64_t> at;
    if (machine.stopTimerThread)
        at = 0;
    else if (machine.mainFlowHalted)
        at = machine.alarmWhileHalted;
    else if (InterruptControllerReady(machine.pic))
        at = 0;
    else if (IntervalTimerNextTick(machine.timer) != UINT64_MAX)
        at = IntervalTimerNextTick(machine.timer);
    TimerAlarmSet(machine.timerAlarm, at ? std::optional(RealTimeAt(machine, *at)) : std::nullopt);
}

void TimerOrControllerChanged(Machine& machine)
{
    SetTimerAlarm(machine);
    // A halted main flow looks again at the next tick and at what the controller lets through.
    if (machine.mainFlowHalted)
        machine.keyWake.notify_all();
}

// Ticks that fell due while a routine ran or interrupts were disabled leave one request, as
// the controller's single request bit does. `lock` must be held.
static void TakeDueTicks(Machine& machine, uint64_t now)
{
    if (IntervalTimerNextTick(machine.timer) > now)
        return;
    while (IntervalTimerNextTick(machine.timer) <= now)
        IntervalTimerTakeTick(machine.timer);
    InterruptControllerRequest(machine.pic);
}

// Takes the interrupt flag's lock, which the main flow holds while interrupts are disabled
// and any thread holds while a routine runs, so that a routine never runs between a CLI and
// its STI, nor beside another. A program that ended with interrupts disabled keeps it for
// good; the machine can still be stopped then. Nearly always the lock is free, and taken
// without a look at the clock; a wait for it is timed on the system clock: that timed lock is
// the one ThreadSanitizer follows (it does not see the steady clock's), and a jump of that
// clock only shortens or stretches a wait that the main flow's next STI ends anyway.
static void DeliverTick(Machine& machine)
{
    std::unique_lock flag(machine.interruptLock, std::try_to_lock);
    while (!flag &&
           !flag.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(10)))
        if (Stopping(machine))
            return;
    InterruptRoutine routine = nullptr;
    {
        std::lock_guard guard(machine.lock);
        if (machine.stopTimerThread || !InterruptControllerReady(machine.pic))
            return;
        InterruptControllerAcknowledge(machine.pic);
        routine = machine.vectors[kTimerVector];
    }
    if (routine != nullptr)
        RunAsInterruptRoutine(routine);
}

static void TimerThread(Machine* machinePointer)
{
    Machine& machine = *machinePointer;
    std::unique_lock guard(machine.lock);
    while (!machine.stopTimerThread) {
        if (!machine.mainFlowHalted) {
            TakeDueTicks(machine, MachineNow(machine));
            if (InterruptControllerReady(machine.pic)) {
                guard.unlock();
                DeliverTick(machine);
                guard.lock();
                continue;
            }
        }
        SetTimerAlarm(machine);
        guard.unlock();
        TimerAlarmWait(machine.timerAlarm);
        guard.lock();
        TimerAlarmWentOff(machine.timerAlarm);
        // The main flow still waits past its wait's end, late: it sets the alarm as it goes
        // on, and until then the alarm must not go off again and again.
        if (machine.mainFlowHalted)
            machine.alarmWhileHalted.reset();
    }
}

void StartTimerThread(Machine& machine)
{
    if (!TimerAlarmOpen(machine.timerAlarm)) {
        std::perror("zorv: no alarm for the timer interrupt");
        std::abort();
    }
    machine.timerThread = std::thread(TimerThread, &machine);
}

void StopTimerThread(Machine& machine)
{
    if (!machine.timerThread.joinable())
        return;
    {
        std::lock_guard guard(machine.lock);
        machine.stopTimerThread = true;
        SetTimerAlarm(machine);
    }
    machine.timerThread.join();
    TimerAlarmClose(machine.timerAlarm);
}

// The wake grid's point of this index, as a waiting program wakes there: while the timer
// ticks at least once a grid step, at the first tick at or after the point, so that the
// program wakes with its interrupt, one wake for both; else at the point itself.
static uint64_t WakePoint(const Machine& machine, uint64_t index)
{
    const uint64_t point = index * machine.config.wakeGridNanoseconds;
    if (IntervalTimerPeriod(machine.timer) <= machine.config.wakeGridNanoseconds)
        return IntervalTimerTickAtOrAfter(machine.timer, point);
    return point;
}

// A wait ends on the first wake point at or after its time; without a grid, at the time.
// Each grid step holds one wake point, so a program wakes at most once a step.
uint64_t WakeTime(const Machine& machine, uint64_t nanoseconds)
{
    const uint64_t grid = machine.config.wakeGridNanoseconds;
    if (grid == 0)
        return nanoseconds;
    const uint64_t index = nanoseconds / grid;
    const uint64_t point = WakePoint(machine, index);
    return point >= nanoseconds ? point : WakePoint(machine, index + 1);
}

uint64_t NextWakeTime(uint64_t afterNanoseconds)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    return WakeTime(machine, afterNanoseconds + 1);
}

// The main flow waits from the moment `now` until the moment `wake` of the machine's clock, or
// until done() holds, and answers the moment it found either. With interrupts enabled it
// waits as a halted processor, running the timer's routine for each tick that falls due
// meanwhile, a tick at the wake's own moment included. The timer thread's alarm is moved,
// and the frontend's halt hook runs, only for a wait that sleeps: a delay that is already
// over costs no system call, and reads the clock once.
template <typename Done>
static uint64_t WaitUntil(Machine& machine, std::unique_lock<std::mutex>& guard, uint64_t now,
                          uint64_t wake, Done done)
{
    const bool halts = !machine.interruptsDisabled && !InInterruptRoutine();
    bool halted = false;
    for (;; now = MachineNow(machine)) {
        if (halts) {
            TakeDueTicks(machine, now);
            if (InterruptControllerReady(machine.pic)) {
                guard.unlock();
                DeliverTick(machine);
                guard.lock();
                continue;
            }
        }
        if (now >= wake || done())
            break;
        if (halts && !halted) {
            halted = machine.mainFlowHalted = true;
            const uint64_t tickAfter = IntervalTimerTickAtOrAfter(machine.timer, wake + 1);
            machine.alarmWhileHalted =
                tickAfter != UINT64_MAX ? std::optional(tickAfter) : std::nullopt;
            SetTimerAlarm(machine);
            if (machine.config.onHalt) {
                guard.unlock();
                machine.config.onHalt(wake);
                guard.lock();
                continue; // time went by: ticks may be due, the wait may be over
            }
        }
        const uint64_t until = halts ? std::min(wake, IntervalTimerNextTick(machine.timer)) : wake;
        machine.keyWake.wait_until(guard, RealTimeAt(machine, until));
    }
    if (halted) {
        machine.mainFlowHalted = false;
        SetTimerAlarm(machine);
    }
    return now;
}

// Each delay ends at an absolute deadline. When the program comes back for the next delay
// right after the last one returned (it did next to no work between them), the next
// deadline counts from the last one, so that the time the thread overslept does not add up
// over a long sweep of short delays. After real work, or a long stall, it counts from now.
void DelayRealTime(Machine& machine, uint16_t ms)
{
    constexpr uint64_t kLittleWork = 1'000'000;
    constexpr uint64_t kMostCatchUp = 100'000'000;
    std::unique_lock guard(machine.lock);
    const uint64_t now = MachineNow(machine);
    uint64_t start = now;
    if (machine.lastDelayDeadline && now - machine.lastDelayReturn < kLittleWork &&
        now - *machine.lastDelayDeadline < kMostCatchUp)
        start = *machine.lastDelayDeadline;
    const uint64_t deadline = start + static_cast<uint64_t>(ms) * 1'000'000;
    machine.lastDelayDeadline = deadline;
    ++machine.timeMoves;
    // A deadline already past returns at once, after the ticks that are due.
    machine.lastDelayReturn =
        WaitUntil(machine, guard, now, WakeTime(machine, deadline), [] { return ExitRequested(); });
}

void WaitRealTimeForKey(Machine& machine)
{
    std::unique_lock guard(machine.lock);
    ++machine.timeMoves;
    const uint64_t now = MachineNow(machine);
    WaitUntil(machine, guard, now, WakeTime(machine, now + 1'000'000),
              [&machine] { return !KeyboardBufferEmpty(machine.keyboard) || ExitRequested(); });
}

} // namespace host
