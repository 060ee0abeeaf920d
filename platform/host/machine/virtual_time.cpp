// The virtual clock: time moves only when the program waits (a delay, a key wait), and
// every timer tick and scheduled action inside that span happens at its own time, in order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/host/machine/machine_state.h"

namespace host {

static thread_local bool inInterruptRoutine = false;

bool InInterruptRoutine()
{
    return inInterruptRoutine;
}

void RunAsInterruptRoutine(InterruptRoutine routine)
{
    const bool wasInside = inInterruptRoutine;
    inInterruptRoutine = true;
    routine();
    inInterruptRoutine = wasInside;
}

static bool LaterAction(const ScheduledAction& a, const ScheduledAction& b)
{
    return a.atNanoseconds != b.atNanoseconds ? a.atNanoseconds > b.atNanoseconds
                                              : a.order > b.order;
}

void ScheduleAt(uint64_t atNanoseconds, std::function<void()> action)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    machine.actions.push_back({atNanoseconds, machine.nextActionOrder++, std::move(action)});
    std::push_heap(machine.actions.begin(), machine.actions.end(), LaterAction);
}

void DeliverPendingInterrupts()
{
    Machine& machine = TheMachine();
    for (;;) {
        InterruptRoutine routine;
        {
            std::lock_guard guard(machine.lock);
            if (machine.interruptsDisabled || inInterruptRoutine ||
                !InterruptControllerReady(machine.pic))
                return;
            InterruptControllerAcknowledge(machine.pic);
            routine = machine.vectors[kTimerVector];
        }
        // With no routine on the vector nothing ends the interrupt, and IRQ 0 stays blocked,
        // as on a PC whose vector points nowhere useful.
        if (routine == nullptr)
            return;
        RunAsInterruptRoutine(routine);
    }
}

void AdvanceTo(uint64_t targetNanoseconds)
{
    Machine& machine = TheMachine();
    // Scheduled actions belong to the main flow; a delay inside an interrupt routine leaves
    // them for later, and its ticks wait in the controller as they would on the hardware.
    const bool mainFlow = !inInterruptRoutine;
    for (;;) {
        std::function<void()> action;
        bool tick = false;
        {
            std::lock_guard guard(machine.lock);
            const uint64_t nextTick = IntervalTimerNextTick(machine.timer);
            uint64_t nextAction = UINT64_MAX;
            if (mainFlow && !machine.actions.empty())
                nextAction = std::max(machine.actions.front().atNanoseconds, machine.virtualNow);
            const uint64_t next = std::min(nextTick, nextAction);
            if (next > targetNanoseconds) {
                machine.virtualNow = std::max(machine.virtualNow, targetNanoseconds);
                return;
            }
            machine.virtualNow = std::max(machine.virtualNow, next);
            if (nextTick <= nextAction) {
                IntervalTimerTakeTick(machine.timer);
                InterruptControllerRequest(machine.pic);
                tick = true;
            } else {
                std::pop_heap(machine.actions.begin(), machine.actions.end(), LaterAction);
                action = std::move(machine.actions.back().action);
                machine.actions.pop_back();
            }
        }
        if (tick) {
            if (mainFlow)
                DeliverPendingInterrupts();
        } else {
            action();
            CheckExitRequest();
        }
    }
}

static void ReportStall(uint64_t nowNanoseconds)
{
    std::fprintf(stderr,
                 "virtual PC: at %.3f s the program waits for a key, and nothing more is "
                 "scheduled that could bring one\n",
                 static_cast<double>(nowNanoseconds) / 1e9);
    std::fflush(stderr);
    std::_Exit(3);
}

void WaitForKeyStep()
{
    Machine& machine = TheMachine();
    if (machine.config.time == TimeKind::kReal) {
        WaitRealTimeForKey(machine);
        return;
    }
    std::optional<uint64_t> next;
    std::function<void()> stallHandler;
    {
        std::lock_guard guard(machine.lock);
        ++machine.timeMoves;
        if (machine.config.pace)
            next = machine.virtualNow + kPacedKeyWaitNanoseconds;
        else if (!machine.actions.empty())
            next = std::max(machine.actions.front().atNanoseconds, machine.virtualNow);
        else
            stallHandler = machine.stallHandler;
    }
    if (next && machine.config.pace)
        machine.config.pace(*next);
    if (next)
        AdvanceTo(*next);
    else if (stallHandler)
        stallHandler();
    else
        ReportStall(NowNanoseconds());
}

} // namespace host
