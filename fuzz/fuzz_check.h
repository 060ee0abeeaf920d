// What a fuzz target promises about every input: a broken promise aborts at once, so that
// libFuzzer keeps the input that showed it.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "platform/host/machine/machine.h"

inline void FuzzRequire(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// The virtual PC as every target starts it: without the port log and the console's echo, which
// would only slow the runs down.
inline void ResetQuietMachine()
{
    host::MachineConfig config;
    config.logPorts = false;
    config.echoConsole = false;
    host::ResetMachine(config);
}
