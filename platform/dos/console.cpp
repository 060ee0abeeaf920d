#include "platform/console.h"

#include "platform/dos/dos_handles.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/key_reader.h"
#include "platform/dos/real_mode.h"

static KeyReader keyReader;

// Keys redirected from a file, or from a device other than the console, come through
// function 3Fh, which tells the end by reading nothing: functions 0Bh and 07h never report
// it. NUL is at its end from the start (DOSBox reads zeros from it forever, DOS nothing).
// The end reads as Esc.
enum InputKind : uint8_t { kInputNotAskedYet, kInputFromConsole, kInputFromFile };
enum : uint8_t { kEsc = 27 };
enum : uint16_t {
    kStandardInput = 0,
    kDeviceBit = 0x80,       // in the device word: a device, not a file
    kConsoleInputBit = 0x01, // in a device's word: the console's input
    kNulBit = 0x04,          // in a device's word: NUL
};

static InputKind inputKind = kInputNotAskedYet;
static bool inputEnded = false;
static bool readAheadHeld = false;
static uint8_t readAhead;

// These DOS calls look for Ctrl+C themselves and may have raised the request on the way.
static RealModeRegisters ConsoleCall(RealModeRegisters registers)
{
    CheckExitRequest();
    DosInterrupt(&registers);
    CheckExitRequest();
    return registers;
}

// IOCTL 4400h: the device word of standard input tells the console from a file or NUL.
static bool InputIsAFile()
{
    if (inputKind == kInputNotAskedYet) {
        RealModeRegisters registers = DosRegisters(0x4400);
        registers.ebx = kStandardInput;
        DosInterrupt(&registers);
        const uint16_t console = kDeviceBit | kConsoleInputBit;
        const uint16_t nul = kDeviceBit | kNulBit;
        const bool known = !(registers.flags & kCarryFlag);
        const bool file = known && (registers.edx & console) != console;
        inputKind = file ? kInputFromFile : kInputFromConsole;
        inputEnded = known && (registers.edx & nul) == nul;
    }
    return inputKind == kInputFromFile;
}

// The file's next byte, held until it is taken; a read of nothing, or a failed one, is its end.
static void ReadAheadFromFile()
{
    if (readAheadHeld || inputEnded) {
        return;
    }
    const RealModeAddress into = RealModeAddressOf(&readAhead);
    RealModeRegisters registers = DosRegisters(0x3F00);
    registers.ebx = kStandardInput;
    registers.ecx = 1;
    registers.ds = into.segment;
    registers.edx = into.offset;
    registers = ConsoleCall(registers);
    readAheadHeld = !(registers.flags & kCarryFlag) && uint16_t(registers.eax) == 1;
    inputEnded = !readAheadHeld;
}

bool ConsoleKeyWaiting()
{
    if (InputIsAFile()) {
        // A file always has its next byte, or its end, which reads as Esc.
        ReadAheadFromFile();
        return true;
    }
    return (ConsoleCall(DosRegisters(0x0B00)).eax & 0xFF) != 0;
}

uint8_t ConsoleReadCode()
{
    uint8_t code;
    if (InputIsAFile()) {
        ReadAheadFromFile();
        if (inputEnded) {
            return kEsc;
        }
        readAheadHeld = false;
        code = readAhead;
    } else {
        code = uint8_t(ConsoleCall(DosRegisters(0x0700)).eax);
    }
    // Function 07h passes Ctrl+C through as a key; it ends the program as Ctrl+Break does.
    if (KeyReaderIsBreak(&keyReader, code)) {
        gBreakRequested = 1;
        CheckExitRequest();
    }
    return code;
}

bool ConsoleInputEnded()
{
    return inputEnded;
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
