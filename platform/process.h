// The program's end when it does not come through its own return: the window closed,
// Ctrl+C or a signal. The platform then runs the registered cleanups in the main flow,
// the latest first, at its next call from the main flow, and ends the process.
#pragma once

typedef void (*ExitCleanup)();

enum { kMaxExitCleanups = 8 };

// Registers a cleanup; false when kMaxExitCleanups are registered already.
bool AddExitCleanup(ExitCleanup cleanup);

// Takes a cleanup off the list again; one that is not on it is ignored.
void RemoveExitCleanup(ExitCleanup cleanup);

// Ends the program from the main flow as an end from outside does: the cleanups run, the
// latest first, and the process ends with the status. Returns only when called from a
// cleanup, where the end is under way already.
void EndProgram(int status);
