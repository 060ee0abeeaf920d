/*
 * Holds the machine's interrupt vectors and its interrupt flag. In real time, disabling also holds
 * interruptLock until interrupts are enabled again; in virtual time the flag stands alone, and
 * enabling delivers what is pending. Inside an interrupt routine neither call does anything.
 */
#include "platform/interrupts.h"

#include "platform/host/machine/machine_state.h"

void host::ReleaseInterruptFlag()
{
    if (TheMachine().interruptsDisabled)
        EnableInterrupts();
}

InterruptRoutine GetInterruptVector(uint8_t vector)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    return machine.vectors[vector];
}

void SetInterruptVector(uint8_t vector, InterruptRoutine routine)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    machine.vectors[vector] = routine;
}

void CallInterruptRoutine(InterruptRoutine routine)
{
    if (routine != nullptr)
        host::RunAsInterruptRoutine(routine);
}

void DisableInterrupts()
{
    if (host::InInterruptRoutine())
        return;
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    // Disabling does not nest: a second call changes nothing, and one EnableInterrupts undoes
    // both.
    if (machine.interruptsDisabled)
        return;
    // Taken before machine.lock, so that waiting for it does not keep others from the machine's
    // state.
    if (machine.config.time == host::TimeKind::kReal)
        machine.interruptLock.lock();
    std::lock_guard guard(machine.lock);
    machine.interruptsDisabled = true;
}

void EnableInterrupts()
{
    if (host::InInterruptRoutine())
        return;
    host::Machine& machine = host::TheMachine();
    if (!machine.interruptsDisabled)
        return;
    {
        std::lock_guard guard(machine.lock);
        // Cleared before the unlock or the delivery, so both happen with interrupts already
        // enabled.
        machine.interruptsDisabled = false;
    }
    if (machine.config.time == host::TimeKind::kReal)
        machine.interruptLock.unlock();
    else
        host::DeliverPendingInterrupts();
}
