/*
 * Waits out a delay, either in real time or by moving the virtual clock to a computed target.
 */
#include "platform/delay.h"

#include "platform/host/machine/machine_state.h"

void DelayMilliseconds(uint16_t ms)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    if (machine.config.time == host::TimeKind::kReal) {
        host::DelayRealTime(machine, ms);
    } else {
        uint64_t target;
        {
            std::lock_guard guard(machine.lock);
            // Counted as a move of time, so an empty key test after a delay does not pass for
            // busy-waiting.
            ++machine.timeMoves;
            // Widened before the multiplication: 65,535 ms is 65,535,000,000 ns, more than 32 bits
            // hold.
            target = machine.virtualNow + static_cast<uint64_t>(ms) * 1'000'000;
        }
        if (machine.config.pace)
            machine.config.pace(target);
        host::AdvanceTo(target);
    }
    host::CheckExitRequest();
}
