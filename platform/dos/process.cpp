#include "platform/dos/dos_process.h"

#include "platform/exit_cleanup_list.h"
#include "platform/process.h"

extern "C" {
volatile uint8_t gBreakRequested = 0;
}

// Set once the end has begun: the cleanups' own platform calls must not start it again.
static bool exiting = false;

void EndProgram(int status)
{
    if (exiting) {
        return;
    }
    exiting = true;
    RunExitCleanups();
    LeaveToDos(uint8_t(status));
}

void CheckExitRequest()
{
    if (gInterruptDepth != 0 || gBreakRequested == 0) {
        return;
    }
    EndProgram(kBreakExitStatus);
}
