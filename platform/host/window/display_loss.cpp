#include "platform/host/window/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/host/machine/machine.h"
#include "platform/host/recording/real_time_recording.h"

namespace {

// The status of a program that lost its display or its window.
constexpr int kDisplayLostStatus = 1;

std::atomic<host::RealTimeRecording*> recordingToFinish{nullptr};
std::atomic<bool> ending{false};

// No exit(), whose static destructors would meet the other threads running: a write and
// _Exit. Each line of an application is on disk as it is answered; a recording is the one
// thing left to keep, and it is finished first, on this thread, while the program may still
// run (the recording takes none of its frames after that). Xlib holds the connection
// meanwhile, so another thread that meets the loss finds its own way into X blocked, or
// comes here and waits for the end.
int EndProcess(Display*)
{
    if (ending.exchange(true)) {
        for (;;)
            pause();
    }
    static const char kLine[] = "zorv: the display went away; ending\n";
    (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
    if (host::RealTimeRecording* recording = recordingToFinish.load()) {
        host::NoteRecordingCut(*recording, "the display went away");
        host::FinishRealTimeRecording(*recording);
    }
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

void FinishOnDisplayLoss(host::RealTimeRecording* recording)
{
    recordingToFinish = recording;
}

void EndOnWindowLoss()
{
    handlerBefore = XSetErrorHandler(EndOnWindowError);
}
