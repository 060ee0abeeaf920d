// Whether the display has sent anything since the window last looked. SDL reads the whole
// X connection each time it pumps, several system calls even when nothing came; the window
// looks 70 times a second and nearly always finds nothing, so it asks first.
#pragma once
#include <SDL_video.h>

#include <cstdint>
#include <thread>

struct PendingEvents {
    // The X connection; none on other displays, where the answer is always yes.
    void* display = nullptr;
    // A descriptor that ends the window's wait when the program has ended or another thread
    // put an event in SDL's queue, which no read of the X connection sees (-1: none).
    int wake = -1;
    // The thread that reads SDL's queue, and needs no wake for the events it puts there.
    std::thread::id reader;
    // When SDL last pumped: it also keeps the screen saver off and settles focus changes on
    // its own timers, so it pumps at least this often whatever the connection says.
    uint64_t lastPump = 0;
};

constexpr uint64_t kLongestPumpInterval = 500'000'000;

// Starts watching, on the thread that reads SDL's queue; ForgetPendingEvents ends it.
void WatchPendingEvents(PendingEvents& pending, SDL_Window* window);
void ForgetPendingEvents(PendingEvents& pending);

// Ends the window's wait now or, if it is not waiting, its next one (any thread).
void WakePendingEvents(const PendingEvents& pending);

// Sleeps until the X connection has something to read or a wake came, or for at most the
// time given; at once when Xlib or SDL already holds events. Only for an X connection.
void WaitForPendingEvents(const PendingEvents& pending, int timeoutMilliseconds);

// Whether SDL should pump now (nanoseconds on the machine's clock), and if so notes that it does.
bool TakePumpTurn(PendingEvents& pending, uint64_t now);
