// The DOS program's start and end, as the rest of the DOS platform sees them.
#pragma once
#include <stdint.h>

enum : uint8_t { kBreakExitStatus = 130 }; // the status of an end by Ctrl+C, as on the host

extern "C" {
// Raised by Ctrl+C and Ctrl+Break; acted on by CheckExitRequest in the main flow.
extern volatile uint8_t gBreakRequested;
// The nesting of our interrupt routines; 0 in the main flow.
extern volatile uint16_t gInterruptDepth;
}

// Every platform call from the main flow checks first: after Ctrl+C or Ctrl+Break the exit
// cleanups run, latest first, and the program ends with kBreakExitStatus.
void CheckExitRequest();

// Gives the machine back as start-up found it and returns to DOS.
[[noreturn]] void LeaveToDos(uint8_t status);

// The program's own entry, called once the platform has started.
int DosProgramMain();
