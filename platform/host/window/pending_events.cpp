#include "platform/host/window/pending_events.h"

#include <SDL_events.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

int WakeOnPushedEvent(void* pending, SDL_Event*)
{
    const PendingEvents& watched = *static_cast<const PendingEvents*>(pending);
    if (std::this_thread::get_id() != watched.reader) {
        WakePendingEvents(watched);
    }
    return 0;
}

} // namespace

void WatchPendingEvents(PendingEvents& pending, SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    pending.display = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
                          ? info.info.x11.display
                          : nullptr;
    pending.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    pending.reader = std::this_thread::get_id();
    SDL_AddEventWatch(WakeOnPushedEvent, &pending);
}

void ForgetPendingEvents(PendingEvents& pending)
{
    SDL_DelEventWatch(WakeOnPushedEvent, &pending);
    if (pending.wake >= 0) {
        close(pending.wake);
    }
    pending.wake = -1;
}

void WakePendingEvents(const PendingEvents& pending)
{
    const uint64_t one = 1;
    // Only a count at its limit refuses, and then a wake is still to be read.
    if (pending.wake >= 0) {
        [[maybe_unused]] const ssize_t written = write(pending.wake, &one, sizeof one);
    }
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
    // Events another call read into Xlib's queue are no longer on the socket, and an event
    // this thread pushed (a frame's observer may) is in SDL's queue without a wake.
    if (XEventsQueued(display, QueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        return;
    }
    pollfd watched[] = {{ConnectionNumber(display), POLLIN, 0}, {pending.wake, POLLIN, 0}};
    poll(watched, pending.wake >= 0 ? 2 : 1, timeoutMilliseconds);
    // Taken, so that the next wait sleeps again; the descriptor does not block.
    if ((watched[1].revents & POLLIN) != 0) {
        uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t taken = read(pending.wake, &wakes, sizeof wakes);
    }
}
