#include "platform/ports.h"

#include "platform/host/machine/machine_state.h"

void PortOut(uint16_t port, uint8_t value)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    {
        std::lock_guard guard(machine.lock);
        host::LogPort(machine, port, value, true);
        const uint64_t now = host::MachineNow(machine);
        if (host::DacPortOut(machine.dac, port, value) ||
            host::RealTimeClockPortOut(machine.rtc, port, value))
            return;
        if (!host::IntervalTimerPortOut(machine.timer, port, value, now) &&
            !host::InterruptControllerPortOut(machine.pic, port, value))
            return; // nothing answers at this port
        // An end-of-interrupt or a new count may let a waiting tick through, or move the next one.
        if (machine.config.time == host::TimeKind::kReal) {
            host::TimerOrControllerChanged(machine);
            return;
        }
    }
    host::DeliverPendingInterrupts();
}

uint8_t PortIn(uint16_t port)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    const uint64_t now = host::MachineNow(machine);
    uint8_t value = 0xFF; // an empty port reads as a floating bus
    if (!host::DacPortIn(machine.dac, port, value) &&
        !host::IntervalTimerPortIn(machine.timer, port, value, now) &&
        !host::InterruptControllerPortIn(machine.pic, port, value))
        host::RealTimeClockPortIn(machine.rtc, port, value, now);
    host::LogPort(machine, port, value, false);
    return value;
}
