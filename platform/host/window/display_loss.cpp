#include "platform/host/window/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Only what is safe while other threads may hold the process's locks: a write and _Exit.
// Each line of an application is on disk as it is answered; nothing else is left to keep.
int EndProcess(Display*)
{
    static const char kLine[] = "zorv: the display went away; ending\n";
    (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
    std::_Exit(1);
}

} // namespace

void EndOnDisplayLoss()
{
    XSetIOErrorHandler(EndProcess);
}
