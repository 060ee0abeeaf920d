#include "platform/interrupts.h"

#include "platform/dos/dos_process.h"
#include "platform/dos/dos_vectors.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/timer_periods.h"

// The slots of the assembly entries (interrupt_entries.S). The program hooks the timer, and a
// sound card's driver its interrupt line: a few of each are plenty.
enum { kHookSlots = 4, kChainSlots = 4 };

extern "C" {
InterruptRoutine gHookRoutines[kHookSlots];
FarAddress gChainVectors[kChainSlots];
volatile uint16_t gInterruptDepth = 0;
volatile uint32_t gTimerPeriods = 0;

void HookEntry0();
void HookEntry1();
void HookEntry2();
void HookEntry3();
void ChainEntry0();
void ChainEntry1();
void ChainEntry2();
void ChainEntry3();
}

static InterruptRoutine const kHookEntries[kHookSlots] = {HookEntry0, HookEntry1, HookEntry2,
                                                          HookEntry3};
static InterruptRoutine const kChainEntries[kChainSlots] = {ChainEntry0, ChainEntry1, ChainEntry2,
                                                            ChainEntry3};

static uint16_t EntryOffset(InterruptRoutine entry)
{
    return uint16_t(reinterpret_cast<uint32_t>(entry));
}

FarAddress DosGetVector(uint8_t vector)
{
    RealModeRegisters registers = DosRegisters(uint16_t(0x3500 | vector));
    DosInterrupt(&registers);
    return FarAddress{uint16_t(registers.ebx), registers.es};
}

void DosSetVector(uint8_t vector, FarAddress address)
{
    RealModeRegisters registers = DosRegisters(uint16_t(0x2500 | vector));
    registers.ds = address.segment;
    registers.edx = address.offset;
    DosInterrupt(&registers);
}

// While the timer's interrupts are counted: the routine the count runs, and the vector's
// routine as start-up found it.
static bool countingTimerPeriods = false;
static InterruptRoutine volatile timerRoutine = nullptr;
static InterruptRoutine timerRoutineFound = nullptr;
static FarAddress timerVectorFound;

static void CountTimerPeriod()
{
    gTimerPeriods = gTimerPeriods + 1;
    timerRoutine();
}

static InterruptRoutine RoutineOnVector(uint8_t vector)
{
    const FarAddress address = DosGetVector(vector);
    if (address.segment == gProgramSegment) {
        for (int slot = 0; slot < kHookSlots; ++slot) {
            if (address.offset == EntryOffset(kHookEntries[slot])) {
                return gHookRoutines[slot];
            }
        }
    }
    // Someone else's routine: called through a chain entry that remembers its address.
    for (int slot = 0; slot < kChainSlots; ++slot) {
        FarAddress& kept = gChainVectors[slot];
        const bool unused = kept.offset == 0 && kept.segment == 0;
        if (unused || (kept.offset == address.offset && kept.segment == address.segment)) {
            kept = address;
            return kChainEntries[slot];
        }
    }
    return nullptr;
}

InterruptRoutine GetInterruptVector(uint8_t vector)
{
    if (vector == kTimerVector && countingTimerPeriods) {
        return timerRoutine;
    }
    return RoutineOnVector(vector);
}

static void InstallOnVector(uint8_t vector, InterruptRoutine routine)
{
    for (int slot = 0; slot < kChainSlots; ++slot) {
        if (routine == kChainEntries[slot]) {
            DosSetVector(vector, gChainVectors[slot]);
            return;
        }
    }
    for (int slot = 0; slot < kHookSlots; ++slot) {
        if (gHookRoutines[slot] == routine || gHookRoutines[slot] == nullptr) {
            gHookRoutines[slot] = routine;
            DosSetVector(vector, FarAddress{EntryOffset(kHookEntries[slot]), gProgramSegment});
            return;
        }
    }
}

void SetInterruptVector(uint8_t vector, InterruptRoutine routine)
{
    if (vector == kTimerVector && countingTimerPeriods) {
        // A far address is two words: with interrupts off no tick sees half of each.
        DisableInterrupts();
        timerRoutine = routine;
        EnableInterrupts();
        return;
    }
    InstallOnVector(vector, routine);
}

void StartCountingTimerPeriods()
{
    timerVectorFound = DosGetVector(kTimerVector);
    timerRoutineFound = RoutineOnVector(kTimerVector);
    timerRoutine = timerRoutineFound;
    InstallOnVector(kTimerVector, CountTimerPeriod);
    countingTimerPeriods = true;
}

bool StopCountingTimerPeriods()
{
    if (!countingTimerPeriods) {
        return false;
    }
    DisableInterrupts();
    const bool ownRoutineLeft = timerRoutine != timerRoutineFound;
    DosSetVector(kTimerVector, timerVectorFound);
    countingTimerPeriods = false;
    EnableInterrupts();
    return ownRoutineLeft;
}

// A chain entry pushes the flags and makes the far call itself; a routine of our own is
// simply called, since we are inside an interrupt already.
void CallInterruptRoutine(InterruptRoutine routine)
{
    routine();
}

void DisableInterrupts()
{
    if (gInterruptDepth == 0) {
        __asm__ volatile("cli" : : : "memory");
    }
}

void EnableInterrupts()
{
    if (gInterruptDepth == 0) {
        __asm__ volatile("sti" : : : "memory");
    }
}
