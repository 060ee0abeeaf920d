// What a fuzz target promises about every input: a broken promise aborts at once, so that
// libFuzzer keeps the input that showed it.
#pragma once
#include <cstdio>
#include <cstdlib>

inline void FuzzRequire(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}
