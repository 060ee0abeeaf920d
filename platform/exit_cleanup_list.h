// The list behind AddExitCleanup and RemoveExitCleanup, one for every platform: each
// platform's way out runs it when the program is ended from outside.
#pragma once

// Runs the registered cleanups, the latest first, each taken off the list before it runs, so
// that one that takes itself off or ends the program does not run twice.
void RunExitCleanups();

// Empties the list without running anything: a fresh start of the virtual PC.
void ForgetExitCleanups();
