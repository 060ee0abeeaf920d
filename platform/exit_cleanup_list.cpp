/*
 * Keeps the exit cleanups in a fixed array used as a stack, refusing new ones once it is full.
 */
#include "platform/exit_cleanup_list.h"

#include "platform/process.h"

static ExitCleanup cleanups[kMaxExitCleanups];
static int cleanupCount = 0;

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
    // Only the earliest match goes; later entries shift down to keep their order.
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

void RunExitCleanups()
{
    // The count is read afresh each round, so a cleanup added by a running one runs too.
    while (cleanupCount > 0) {
        cleanups[--cleanupCount]();
    }
}

void ForgetExitCleanups()
{
    cleanupCount = 0;
}
