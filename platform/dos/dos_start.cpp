// From start.S to the program and back to DOS. Start-up notes what it finds, paints the
// stacks, brings up the heap, the environment, the break and critical error routines and the
// wait counter; the end gives every watched vector, the interrupt mask, the timer's rate and
// the video mode back as they were found.
#include "platform/dos/dos_start.h"

#include <string.h>

#include "platform/console.h"
#include "platform/dos/bios_keyboard.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_vectors.h"
#include "platform/dos/libc/heap.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/sound_report.h"
#include "platform/dos/wait_counter.h"
#include "platform/environment.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/sound_output.h"
#include "platform/video.h"

extern "C" {
uint16_t gProgramSegment;
uint16_t gPspSegment;

extern uint8_t __main_stack_bottom[];
extern uint8_t __main_stack_top[];
extern uint8_t __interrupt_stack_bottom[];
extern uint8_t __interrupt_stack_top[];

void BreakEntry();
void CriticalErrorEntry();

[[noreturn]] void DosStart();
}

StartupState gStartupState;

namespace {

enum : uint8_t {
    kCtrlBreakVector = 0x1B,
    kCtrlCVector = 0x23,
    kCriticalErrorVector = 0x24,
    kStackPaint = 0xA5,
};
enum : uint16_t { kInterruptMaskPort = 0x21 };

// The timer and keyboard lines, the lines a sound card takes, and the vectors DOS calls us on.
const uint8_t kWatchedVectors[kWatchedVectorCount] = {
    kTimerVector, 0x09, 0x0F, kCtrlBreakVector, kCtrlCVector, kCriticalErrorVector};

uint32_t ReadHandler(uint8_t vector)
{
    const FarAddress address = DosGetVector(vector);
    return uint32_t(address.segment) << 16 | address.offset;
}

void WriteHandler(uint8_t vector, uint32_t handler)
{
    DosSetVector(vector, FarAddress{uint16_t(handler & 0xFFFF), uint16_t(handler >> 16)});
}

uint32_t OwnHandler(void (*entry)())
{
    return uint32_t(gProgramSegment) << 16 | uint16_t(reinterpret_cast<uint32_t>(entry));
}

uint8_t* StackPointer()
{
    uint8_t* pointer;
    __asm__ volatile("movl %%esp, %0" : "=r"(pointer));
    return pointer;
}

// The main stack is painted below where start-up stands on it.
void PaintStacks()
{
    memset(__interrupt_stack_bottom, kStackPaint,
           size_t(__interrupt_stack_top - __interrupt_stack_bottom));
    enum { kStartUpRoom = 256 };
    memset(__main_stack_bottom, kStackPaint,
           size_t(StackPointer() - kStartUpRoom - __main_stack_bottom));
}

uint32_t StackUsed(const uint8_t* bottom, const uint8_t* top)
{
    const uint8_t* p = bottom;
    while (p < top && *p == kStackPaint) {
        ++p;
    }
    return uint32_t(top - p);
}

void RecordStartupState()
{
    for (int i = 0; i < kWatchedVectorCount; ++i) {
        gStartupState.vectors[i] = kWatchedVectors[i];
        gStartupState.handlers[i] = ReadHandler(kWatchedVectors[i]);
    }
    gStartupState.interruptMask = PortIn(kInterruptMaskPort);
    gStartupState.videoMode = BiosGetVideoMode();
}

void InstallBreakRoutines()
{
    WriteHandler(kCtrlBreakVector, OwnHandler(BreakEntry));
    WriteHandler(kCtrlCVector, OwnHandler(BreakEntry));
    WriteHandler(kCriticalErrorVector, OwnHandler(CriticalErrorEntry));
}

// Whatever the program left behind: a vector still ours (the timer's first, which also
// takes the timer back to its standard rate), the mask, the mode.
void RestoreStartupState()
{
    __asm__ volatile("cli");
    for (int i = 0; i < kWatchedVectorCount; ++i) {
        const uint8_t vector = gStartupState.vectors[i];
        if (ReadHandler(vector) != gStartupState.handlers[i]) {
            WriteHandler(vector, gStartupState.handlers[i]);
            if (vector == kTimerVector) {
                SetStandardTimerRate();
            }
        }
    }
    PortOut(kInterruptMaskPort, gStartupState.interruptMask);
    __asm__ volatile("sti");
    if (BiosGetVideoMode() != gStartupState.videoMode) {
        BiosSetVideoMode(gStartupState.videoMode);
    }
}

void ReportRun()
{
    const char* wanted = EnvironmentLookup("ZORVDIAG");
    if (wanted == nullptr || strlen(wanted) == 0) {
        return;
    }
    ConsolePrintf("ZORVDIAG main stack %u of %u, interrupt stack %u of %u, heap %u of %u\n",
                  unsigned(StackUsed(__main_stack_bottom, __main_stack_top)),
                  unsigned(__main_stack_top - __main_stack_bottom),
                  unsigned(StackUsed(__interrupt_stack_bottom, __interrupt_stack_top)),
                  unsigned(__interrupt_stack_top - __interrupt_stack_bottom),
                  unsigned(HeapHighWater()), unsigned(HeapBytes()));
    const SoundOutputReport sound = SoundOutputLastRun();
    if (sound.rate == 0) {
        ConsolePrintf("ZORVDIAG sound no card\n");
        return;
    }
    ConsolePrintf("ZORVDIAG sound %u Hz, %u-bit, underruns %u frames\n", unsigned(sound.rate),
                  unsigned(sound.bits), unsigned(sound.underrunFrames));
}

} // namespace

void DosStart()
{
    PaintStacks();
    RecordStartupState();
    StartEnvironment();
    InstallBreakRoutines();
    StartWaitCounter();
    if (!StartMemory()) {
        ConsolePrintf("ZORV: DOS has no memory left for the program.\n");
        LeaveToDos(1);
    }
    LeaveToDos(uint8_t(DosProgramMain()));
}

void LeaveToDos(uint8_t status)
{
    // Keys typed for the program (in the fade-out, say) are not left for DOS's prompt; a
    // Ctrl+C among them ends the program as it would anywhere else.
    if (BiosKeyboardHoldsCtrlC()) {
        status = kBreakExitStatus;
    }
    EmptyBiosKeyboard();
    // Whichever way the program ends, the card is quiet and its line and channel given back
    // before the watched vectors and the mask are.
    SoundOutputStop();
    StopWaitCounter();
    RestoreStartupState();
    gBreakRequested = 0;
    ReportRun();
    RealModeRegisters registers = DosRegisters(uint16_t(0x4C00 | status));
    DosInterrupt(&registers);
    for (;;) {
    }
}
