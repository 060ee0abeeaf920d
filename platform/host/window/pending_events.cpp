#include "platform/host/window/pending_events.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

void WatchPendingEvents(PendingEvents& pending, SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    pending.display = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
                          ? info.info.x11.display
                          : nullptr;
}

bool TakePumpTurn(PendingEvents& pending, uint64_t now)
{
    const bool due = pending.display == nullptr || now - pending.lastPump >= kLongestPumpInterval ||
                     // Requests made since the last flush go out, as a pump would send them; one
                     // read of the socket, and the events Xlib already holds count too.
                     XEventsQueued(static_cast<Display*>(pending.display), QueuedAfterFlush) > 0;
    if (due) {
        pending.lastPump = now;
    }
    return due;
}

void WaitForPendingEvents(const PendingEvents& pending, int timeoutMilliseconds)
{
    Display* display = static_cast<Display*>(pending.display);
    // Events another call read into Xlib's queue are no longer on the socket.
    if (XEventsQueued(display, QueuedAlready) > 0) {
        return;
    }
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, timeoutMilliseconds);
}
