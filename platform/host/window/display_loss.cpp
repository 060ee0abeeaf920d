#include "platform/host/window/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/host/machine/machine.h"

namespace {

// The status of a program that lost its display or its window.
constexpr int kDisplayLostStatus = 1;

// Only what is safe while other threads may hold the process's locks: a write and _Exit.
// Each line of an application is on disk as it is answered; nothing else is left to keep.
int EndProcess(Display*)
{
    static const char kLine[] = "zorv: the display went away; ending\n";
    (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
    std::_Exit(kDisplayLostStatus);
}

std::atomic<XErrorHandler> handlerBefore{nullptr};
std::atomic<bool> windowGone{false};

// The process draws only into its window, so a window or drawable that the server no longer
// knows is that window, destroyed by another client. The first such error asks the program
// to end; it and those that follow, while the window's end runs its course, are passed over.
// Xlib holds the connection meanwhile, on whichever thread met the error: nothing here calls
// it. Other errors go on to the handler before.
int EndOnWindowError(Display* display, XErrorEvent* error)
{
    if (error->error_code != BadWindow && error->error_code != BadDrawable) {
        const XErrorHandler before = handlerBefore.load();
        return before != nullptr ? before(display, error) : 0;
    }
    if (!windowGone.exchange(true)) {
        static const char kLine[] = "zorv: the window was destroyed from outside; ending\n";
        (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
        host::RequestExit(kDisplayLostStatus);
    }
    return 0;
}

} // namespace

void EndOnDisplayLoss()
{
    XSetIOErrorHandler(EndProcess);
}

void EndOnWindowLoss()
{
    handlerBefore = XSetErrorHandler(EndOnWindowError);
}
