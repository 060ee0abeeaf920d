#include "platform/console.h"

#include "platform/dos/dos_handles.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/key_reader.h"
#include "platform/dos/real_mode.h"

static KeyReader keyReader;

// These DOS calls look for Ctrl+C themselves and may have raised the request on the way.
static RealModeRegisters ConsoleCall(uint16_t ax)
{
    CheckExitRequest();
    RealModeRegisters registers = DosRegisters(ax);
    DosInterrupt(&registers);
    CheckExitRequest();
    return registers;
}

bool ConsoleKeyWaiting()
{
    return (ConsoleCall(0x0B00).eax & 0xFF) != 0;
}

uint8_t ConsoleReadCode()
{
    const uint8_t code = uint8_t(ConsoleCall(0x0700).eax);
    // Function 07h passes Ctrl+C through as a key; it ends the program as Ctrl+Break does.
    if (KeyReaderIsBreak(&keyReader, code)) {
        gBreakRequested = 1;
        CheckExitRequest();
    }
    return code;
}

void ConsolePrintf(const char* format, ...)
{
    CheckExitRequest();
    va_list arguments;
    va_start(arguments, format);
    PrintToHandle(kStandardOutput, format, arguments);
    va_end(arguments);
    CheckExitRequest();
}
