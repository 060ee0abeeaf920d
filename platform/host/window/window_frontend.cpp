#include <cstdio>

#include "platform/host/frontends.h"

int RunWindow(const WindowOptions&, ProgramEntry)
{
    std::fprintf(stderr, "zorv: the window is not built yet; --headless runs without one\n");
    return 1;
}
