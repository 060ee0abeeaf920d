// Whether the window pumps SDL's events: when X sent something, whether Xlib holds it already
// or it still waits in the socket, and otherwise only after the longest interval. And what
// ends its wait besides X: an event another thread put in SDL's queue, or a wake.
#include "platform/host/window/pending_events.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <thread>

// After the test framework: Xlib's macros would spoil its names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

class PendingEventsTest : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("pending", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
        display_ = info.info.x11.display;
        xWindow_ = info.info.x11.window;
        WatchPendingEvents(pending_, window_);
        // Everything the window's start brought, read and handled.
        XSync(display_, False);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        pending_.lastPump = kStart;
    }
    void TearDown() override
    {
        ForgetPendingEvents(pending_);
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
    }

    // A message to the window from the client given.
    void SendMessage(Display* from)
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = xWindow_;
        event.xclient.format = 32;
        XSendEvent(from, xWindow_, False, NoEventMask, &event);
        XSync(from, False);
    }

    static constexpr uint64_t kStart = 1'000'000'000;
    SDL_Window* window_ = nullptr;
    Display* display_ = nullptr;
    Window xWindow_ = 0;
    PendingEvents pending_;
};

TEST_F(PendingEventsTest, QuietConnectionWaitsForTheLongestInterval)
{
    EXPECT_FALSE(TakePumpTurn(pending_, kStart + kLongestPumpInterval - 1));
    EXPECT_TRUE(TakePumpTurn(pending_, kStart + kLongestPumpInterval));
    // The turn taken counts from then.
    EXPECT_FALSE(TakePumpTurn(pending_, kStart + kLongestPumpInterval + 1));
}

TEST_F(PendingEventsTest, PumpsForAnEventXlibAlreadyRead)
{
    // The window's own connection waits for its reply and reads the event on the way.
    SendMessage(display_);
    EXPECT_TRUE(TakePumpTurn(pending_, kStart + 1));
}

TEST_F(PendingEventsTest, PumpsForAnEventStillInTheSocket)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    SendMessage(other);
    XCloseDisplay(other);
    // The server writes it to the window's connection in its own time.
    bool taken = false;
    for (int look = 0; look < 100 && !taken; ++look) {
        taken = TakePumpTurn(pending_, kStart + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(taken);
}

// Whether the wake stands, unread, without waiting for it.
bool WakeStands(const PendingEvents& pending)
{
    pollfd wake = {pending.wake, POLLIN, 0};
    return poll(&wake, 1, 0) == 1;
}

void PushUserEvent()
{
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

struct PushCase {
    const char* name;
    bool fromAnotherThread;
};

class PushedEventTest : public PendingEventsTest, public testing::WithParamInterface<PushCase> {};

// The window's own thread reads SDL's queue after it put events there; another thread's
// events wake it.
TEST_P(PushedEventTest, WakesTheWindowOnlyFromAnotherThread)
{
    ASSERT_GE(pending_.wake, 0);
    ASSERT_FALSE(WakeStands(pending_));
    if (GetParam().fromAnotherThread) {
        std::thread(PushUserEvent).join();
    } else {
        PushUserEvent();
    }
    EXPECT_EQ(WakeStands(pending_), GetParam().fromAnotherThread);
}

INSTANTIATE_TEST_SUITE_P(Pushers, PushedEventTest,
                         testing::Values(PushCase{"WindowThread", false},
                                         PushCase{"OtherThread", true}),
                         [](const testing::TestParamInfo<PushCase>& pusher) {
                             return pusher.param.name;
                         });

// A wake given before the wait ends it (a wait that missed it would never end here), and the
// wait takes it: the next one sleeps again.
TEST_F(PendingEventsTest, WaitEndsOnAWakeAndTakesIt)
{
    std::thread([this] { WakePendingEvents(pending_); }).join();
    WaitForPendingEvents(pending_, -1);
    EXPECT_FALSE(WakeStands(pending_));
}

TEST(PendingEventsWithoutX, AlwaysPumps)
{
    PendingEvents pending;
    pending.lastPump = 5;
    EXPECT_TRUE(TakePumpTurn(pending, 6));
}

} // namespace
