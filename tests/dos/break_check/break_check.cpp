// BREAK.EXE: raises the interrupts that DOS and the BIOS raise for Ctrl+C (23h) and
// Ctrl+Break (1Bh), as the environment's BREAKVECTOR names, the way they would arrive between
// two platform calls; the next call must run the exit cleanups and end with status 130. With
// BREAKVECTOR=24 it calls the critical error routine and prints its answer (3 is "fail").
#include <string.h>

#include "platform/console.h"
#include "platform/dos/dos_process.h"
#include "platform/environment.h"
#include "platform/process.h"

static bool Is(const char* value, const char* wanted)
{
    return strlen(value) == strlen(wanted) && memcmp(value, wanted, strlen(wanted)) == 0;
}

static void SayCleanupRan()
{
    ConsolePrintf("cleanup ran\n");
}

int DosProgramMain()
{
    const char* vector = EnvironmentLookup("BREAKVECTOR");
    if (vector == nullptr) {
        return 2;
    }
    AddExitCleanup(SayCleanupRan);
    if (Is(vector, "24")) {
        uint32_t answer = 0;
        __asm__ volatile("int $0x24" : "+a"(answer));
        ConsolePrintf("critical error answer %u\n", unsigned(answer & 0xFF));
        return 0;
    }
    if (Is(vector, "1B")) {
        __asm__ volatile("int $0x1B");
    } else {
        __asm__ volatile("int $0x23");
    }
    ConsolePrintf("still running\n");
    return 0;
}
