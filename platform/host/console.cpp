#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/host/machine/formatted_text.h"
#include "platform/host/machine/machine_state.h"

// A test that finds no key right after another that found none, with nothing between them
// that let time pass, means the program is busy-waiting for a key: the machine then lets
// time run on to whatever comes next.
bool ConsoleKeyWaiting()
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    {
        std::lock_guard guard(machine.lock);
        if (!host::KeyboardBufferEmpty(machine.keyboard)) {
            machine.emptyKeyTestAfter.reset();
            return true;
        }
        const bool busyWaiting = machine.emptyKeyTestAfter == machine.timeMoves;
        machine.emptyKeyTestAfter = machine.timeMoves;
        if (!busyWaiting)
            return false;
    }
    host::WaitForKeyStep();
    host::CheckExitRequest();
    std::lock_guard guard(machine.lock);
    const bool waiting = !host::KeyboardBufferEmpty(machine.keyboard);
    if (waiting)
        machine.emptyKeyTestAfter.reset();
    else
        machine.emptyKeyTestAfter = machine.timeMoves;
    return waiting;
}

uint8_t ConsoleReadCode()
{
    host::Machine& machine = host::TheMachine();
    for (;;) {
        host::CheckExitRequest();
        {
            std::lock_guard guard(machine.lock);
            if (!host::KeyboardBufferEmpty(machine.keyboard))
                return host::TakeKeyCode(machine);
        }
        host::WaitForKeyStep();
    }
}

bool ConsoleInputEnded()
{
    return false;
}

void ConsolePrintf(const char* format, ...)
{
    host::CheckExitRequest();
    va_list arguments;
    va_start(arguments, format);
    const std::string text = host::FormatText(format, arguments);
    va_end(arguments);

    host::Machine& machine = host::TheMachine();
    {
        std::lock_guard guard(machine.lock);
        machine.transcript += text;
        host::TextConsoleWrite(machine.console, text.data(), text.size());
    }
    if (machine.config.echoConsole) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}
