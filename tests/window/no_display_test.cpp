#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/window/window_frontend.h"

namespace {

bool programRan = false;

int NoteRun()
{
    programRan = true;
    return 0;
}

// Without X11 or Wayland the window cannot open: one line says so and points to
// --headless, and the program never starts.
TEST(RunWindow, WithoutADisplaySaysSoAndEnds)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    testing::internal::CaptureStderr();
    const int status = RunWindow(WindowOptions{}, NoteRun);
    const std::string complaint = testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, 1);
    EXPECT_EQ(complaint, "zorv: needs a display (X11 or Wayland); --headless runs without one\n");
    EXPECT_FALSE(programRan);
}

} // namespace
