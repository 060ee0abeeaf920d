#include "platform/process.h"

#include "platform/dos/dos_process.h"

extern "C" {
volatile uint8_t gBreakRequested = 0;
}

namespace {

ExitCleanup cleanups[kMaxExitCleanups];
int cleanupCount = 0;
// Set once the end has begun: the cleanups' own platform calls must not start it again.
bool exiting = false;

}  // namespace

bool AddExitCleanup(ExitCleanup cleanup)
{
    if (cleanupCount == kMaxExitCleanups) {
        return false;
    }
    cleanups[cleanupCount++] = cleanup;
    return true;
}

void RemoveExitCleanup(ExitCleanup cleanup)
{
    for (int i = 0; i < cleanupCount; ++i) {
        if (cleanups[i] == cleanup) {
            for (int j = i + 1; j < cleanupCount; ++j) {
                cleanups[j - 1] = cleanups[j];
            }
            --cleanupCount;
            return;
        }
    }
}

void CheckExitRequest()
{
    if (gInterruptDepth != 0 || gBreakRequested == 0 || exiting) {
        return;
    }
    exiting = true;
    while (cleanupCount > 0) {
        cleanups[--cleanupCount]();
    }
    LeaveToDos(kBreakExitStatus);
}
