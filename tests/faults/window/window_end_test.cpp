// The window closed, or Ctrl+C, at each moment of a run in the window (real time, SDL's dummy
// audio on an X server of its own): the program ends cleanly, with status 0 for the close and
// 130 for the signal, and gives everything back as its own shutdown would.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/window/window_frontend.h"
#include "platform/interrupts.h"
#include "platform/process.h"
#include "platform/sound_output.h"
#include "tests/faults/program_run.h"
#include "title/title_screen.h"

namespace faults {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

enum class End { kWindowClosed, kInterrupt };

struct WindowEndCase {
    const char* name;
    End end;
    uint64_t atMilliseconds;
    bool inForm;
    bool leaving;
};

const WindowEndCase kWindowEndCases[] = {
    {"ClosedInTheFadeIn", End::kWindowClosed, kInFadeIn, false, false},
    {"InterruptInTheFadeIn", End::kInterrupt, kInFadeIn, false, false},
    {"ClosedInTheReveal", End::kWindowClosed, kInReveal, false, false},
    {"ClosedInTheForm", End::kWindowClosed, kTitleScreenUp + 300, true, false},
    {"InterruptInTheForm", End::kInterrupt, kTitleScreenUp + 300, true, false},
    {"ClosedInTheFadeOut", End::kWindowClosed, kTitleScreenUp + 600, false, true},
};

// What the program left, seen by a cleanup that runs after all of the program's own.
struct LeftBehind {
    InterruptRoutine biosRoutine = nullptr;
    bool noted = false;
    bool vectorGivenBack = false;
    double timerRate = 0;
    bool cardStopped = false;
    uint8_t videoMode = 0;
};
std::mutex leftLock;
LeftBehind left;
std::atomic<bool> programStarted{false};

void NoteWhatIsLeft()
{
    std::lock_guard guard(leftLock);
    left.noted = true;
    left.vectorGivenBack = GetInterruptVector(kTimerVector) == left.biosRoutine;
    left.timerRate = host::TimerRate();
    left.cardStopped = SoundOutputPlayedFrames() == 0;
    left.videoMode = host::VideoMode();
}

int Program()
{
    {
        std::lock_guard guard(leftLock);
        left = {};
        left.biosRoutine = GetInterruptVector(kTimerVector);
    }
    AddExitCleanup(NoteWhatIsLeft);
    host::SetEnvironment("BLASTER", "A220 I5 D1 T4");
    programStarted = true;
    return TitleScreenMain();
}

void PushKeys(const std::vector<uint16_t>& keys)
{
    for (const uint16_t key : keys)
        while (!host::PushKey(key))
            std::this_thread::sleep_for(1ms);
}

class WindowEndTest : public ProgramRunTest, public testing::WithParamInterface<WindowEndCase> {};

TEST_P(WindowEndTest, EndsCleanly)
{
    const WindowEndCase& windowEnd = GetParam();
    programStarted = false;
    std::set<std::string> filesBeforeTheEnd;
    std::thread user([&] {
        while (!programStarted)
            std::this_thread::sleep_for(1ms);
        const Clock::time_point start = Clock::now();
        if (windowEnd.inForm || windowEnd.leaving) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(kTitleScreenUp));
            std::vector<uint16_t> keys{kKeyEsc};
            if (windowEnd.inForm) {
                keys = FormKeys("Racer");
                keys.resize(keys.size() - 12); // the second list not yet ended
                keys.insert(keys.begin(), kKeyEnter);
            }
            PushKeys(keys);
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(windowEnd.atMilliseconds));
        // A busy machine may still be in the reveal: the end comes in the form all the same.
        const Clock::time_point patience = Clock::now() + 10s;
        while (windowEnd.inForm && Files().count("*.$$$") == 0 && Clock::now() < patience)
            std::this_thread::sleep_for(5ms);
        filesBeforeTheEnd = Files();
        if (windowEnd.end == End::kInterrupt) {
            raise(SIGINT);
        } else {
            SDL_Event event = {};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
        }
    });
    const int status = RunWindow(WindowOptions{}, Program);
    user.join();

    EXPECT_EQ(status, windowEnd.end == End::kInterrupt ? 130 : 0);
    std::lock_guard guard(leftLock);
    ASSERT_TRUE(left.noted) << "the cleanups did not run";
    EXPECT_TRUE(left.vectorGivenBack);
    EXPECT_NEAR(left.timerRate, 18.2065, 0.001);
    EXPECT_TRUE(left.cardStopped);
    EXPECT_EQ(left.videoMode, 3);
    if (windowEnd.inForm) {
        EXPECT_EQ(filesBeforeTheEnd, (std::set<std::string>{"*.$$$", "zorv.dat"}));
    }
    EXPECT_EQ(Files(), std::set<std::string>{"zorv.dat"});
}

INSTANTIATE_TEST_SUITE_P(Moments, WindowEndTest, testing::ValuesIn(kWindowEndCases),
                         [](const testing::TestParamInfo<WindowEndCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace faults
