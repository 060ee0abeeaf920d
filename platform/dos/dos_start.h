// The parts of the DOS platform that start-up brings up before the program runs.
#pragma once
#include <stdint.h>

void StartEnvironment();
// False when DOS has no block for the heap above the program.
bool StartMemory();

// What start-up found, before it changed anything: what the end gives back.
enum { kWatchedVectorCount = 6 };
struct StartupState {
    uint8_t vectors[kWatchedVectorCount];
    uint32_t handlers[kWatchedVectorCount]; // segment << 16 | offset
    uint8_t interruptMask;
    uint8_t videoMode;
};
extern StartupState gStartupState;

// The figures of a run, for the diagnostic line that ZORVDIAG=1 asks for at the end.
uint32_t HeapBytes();
