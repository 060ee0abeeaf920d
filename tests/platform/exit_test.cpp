// An end from outside: the cleanups, latest first, then the process ends with the status.
#include <csignal>
#include <cstdio>

#include "platform/console.h"
#include "platform/delay.h"
#include "platform/process.h"
#include "tests/platform/machine_fixture.h"

namespace {

using ExitTest = MachineTest;

// The cleanups write to standard error because EXPECT_EXIT matches its pattern against that
// stream; the order of the words there is the order of the calls.
void First()
{
    std::fprintf(stderr, "first;");
}
void Second()
{
    std::fprintf(stderr, "second;");
}
void Third()
{
    std::fprintf(stderr, "third;");
}

TEST_F(ExitTest, RequestIsActedOnAtTheNextPlatformCallWithCleanupsLatestFirst)
{
    // EXPECT_EXIT runs this in a child process, so neither the registered cleanups nor the exit
    // touch the test program itself.
    auto program = [] {
        AddExitCleanup(First);
        AddExitCleanup(Second);
        AddExitCleanup(Third);
        RemoveExitCleanup(Second);
        host::SetExitHandler([](int) { std::fprintf(stderr, "handler;"); });
        // Due at 50 ms of virtual time, which the loop reaches with its fifth delay of 10 ms. The
        // loop has no other way out.
        host::ScheduleAt(50 * kMillisecond, [] { host::RequestExit(130); });
        for (;;)
            DelayMilliseconds(10);
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(130), "^third;first;handler;$");
}

TEST_F(ExitTest, RequestFromOutsideEndsAKeyWait)
{
    auto program = [] {
        // Made before the wait with no key pushed, so the request alone can end the read.
        host::RequestExit(0);
        ConsoleReadCode();
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ExitTest, InterruptSignalEndsWithStatus130)
{
    auto program = [] {
        host::ExitOnSignals();
        AddExitCleanup(First);
        // 130 is the usual 128 plus the signal's number, 2. The delay after it is the platform
        // call at which the request is acted on.
        std::raise(SIGINT);
        DelayMilliseconds(1);
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(130), "^first;$");
}

TEST_F(ExitTest, CleanupListHasRoomForEight)
{
    // Nine separate functions, one more than the list holds, so the ninth can be refused, then
    // removed without effect, then accepted once the first has made room.
    static ExitCleanup const kCleanups[] = {[] {}, [] {}, [] {}, [] {}, [] {},
                                            [] {}, [] {}, [] {}, [] {}};
    for (int i = 0; i < kMaxExitCleanups; ++i)
        EXPECT_TRUE(AddExitCleanup(kCleanups[i]));
    EXPECT_FALSE(AddExitCleanup(kCleanups[kMaxExitCleanups]));
    RemoveExitCleanup(kCleanups[kMaxExitCleanups]); // not on the list: ignored
    RemoveExitCleanup(kCleanups[0]);
    EXPECT_TRUE(AddExitCleanup(kCleanups[kMaxExitCleanups]));
}

} // namespace
