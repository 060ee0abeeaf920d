// The real clock: the timer interrupt comes on a thread of its own at the programmed rate,
// and delays and key waits sleep.
#include <chrono>

#include "platform/host/machine_state.h"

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

// Takes the interrupt flag's lock, which the main flow holds while interrupts are
// disabled, so that a routine never runs between a CLI and its STI. A program that ended
// with interrupts disabled keeps it for good; the machine can still be stopped then.
// The wait is timed on the system clock: that timed lock is the one ThreadSanitizer follows
// (it does not see the steady clock's), and a jump of that clock only shortens or stretches
// a wait that the main flow's next STI ends anyway.
static void DeliverTick(Machine& machine)
{
    std::unique_lock flag(machine.interruptLock, std::defer_lock);
    while (!flag.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(10)))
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
        if (!InterruptControllerReady(machine.pic)) {
            const uint64_t next = IntervalTimerNextTick(machine.timer);
            if (next == UINT64_MAX) {
                machine.timerWake.wait(guard);
                continue;
            }
            const uint64_t now = MachineNow(machine);
            if (next > now) {
                machine.timerWake.wait_until(guard, RealTimeAt(machine, next));
                continue;
            }
            // Ticks that fell due while a routine ran or interrupts were disabled leave one
            // request, as the controller's single request bit does.
            while (IntervalTimerNextTick(machine.timer) <= now)
                IntervalTimerTakeTick(machine.timer);
            InterruptControllerRequest(machine.pic);
            if (!InterruptControllerReady(machine.pic))
                continue;  // in service or masked: the request waits for the controller
        }
        guard.unlock();
        DeliverTick(machine);
        guard.lock();
    }
}

void StartTimerThread(Machine& machine)
{
    machine.timerThread = std::thread(TimerThread, &machine);
}

void StopTimerThread(Machine& machine)
{
    if (!machine.timerThread.joinable())
        return;
    {
        std::lock_guard guard(machine.lock);
        machine.stopTimerThread = true;
    }
    machine.timerWake.notify_all();
    machine.timerThread.join();
}

// The first moment of the wake grid at or after the time; the time itself without a grid.
static uint64_t WakeTime(const Machine& machine, uint64_t nanoseconds)
{
    const uint64_t grid = machine.config.wakeGridNanoseconds;
    return grid == 0 ? nanoseconds : (nanoseconds + grid - 1) / grid * grid;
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
    // A deadline already past returns at once: even a wait that times out at once sleeps.
    const uint64_t wake = WakeTime(machine, deadline);
    if (wake > now)
        machine.keyWake.wait_until(guard, RealTimeAt(machine, wake),
                                   [] { return ExitRequested(); });
    machine.lastDelayReturn = MachineNow(machine);
}

void WaitRealTimeForKey(Machine& machine)
{
    std::unique_lock guard(machine.lock);
    ++machine.timeMoves;
    const uint64_t nextLook = WakeTime(machine, MachineNow(machine) + 1'000'000);
    machine.keyWake.wait_until(guard, RealTimeAt(machine, nextLook), [&machine] {
        return !KeyboardBufferEmpty(machine.keyboard) || ExitRequested();
    });
}

}  // namespace host
