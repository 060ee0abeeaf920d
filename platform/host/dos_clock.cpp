/*
 * Sets the date and time and reads the tick count in the machine's BIOS state, under the machine's
 * lock. The setters pass on whether the BIOS clock took the values.
 */
#include "platform/dos_clock.h"

#include "platform/host/machine/machine_state.h"

bool DosSetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    return host::BiosClockSetTime(machine.bios, hour, minute, second, hundredths);
}

bool DosSetDate(uint16_t year, uint8_t month, uint8_t day)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    return host::BiosClockSetDate(machine.bios, year, month, day);
}

// Only reads: it moves no time on and, unlike the setters, makes no exit check.
uint32_t BiosTickCount()
{
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    return machine.bios.ticks;
}
