// Ctrl+C or SIGTERM at any moment of a run with music: the program ends with status 130 and
// gives everything back as its own shutdown would: the timer routine and rate, the card, the
// DOS clock from the real-time clock, the text mode, and no file half-written.
#include <signal.h>

#include <cstdio>
#include <string>

#include "platform/interrupts.h"
#include "program_run.h"
#include "sound/sound_card_settings.h"
#include "sound/sound_kit.h"
#include "title/title_screen.h"

namespace faults {
namespace {

struct SignalCase {
    const char* name;
    int signal;
    uint64_t atMilliseconds;
    bool inForm;  // Enter on the menu at kTitleScreenUp, then the form typed in part
    bool leaving; // Esc at kTitleScreenUp
};

// The title screen is left at kTitleScreenUp: the palette fades out over the next 1.28 s,
// then the music over 1.28 s more.
constexpr uint64_t kInPaletteFadeOut = kTitleScreenUp + 600;
constexpr uint64_t kInMusicFadeOut = kTitleScreenUp + 1280 + 600;

const SignalCase kSignalCases[] = {
    {"InterruptInTheFadeIn", SIGINT, kInFadeIn, false, false},
    {"TerminateInTheFadeIn", SIGTERM, kInFadeIn, false, false},
    {"InterruptInTheReveal", SIGINT, kInReveal, false, false},
    {"TerminateInTheReveal", SIGTERM, kInReveal, false, false},
    {"InterruptInTheForm", SIGINT, kTitleScreenUp + 100, true, false},
    {"TerminateInTheForm", SIGTERM, kTitleScreenUp + 100, true, false},
    {"InterruptInThePaletteFadeOut", SIGINT, kInPaletteFadeOut, false, true},
    {"TerminateInTheMusicFadeOut", SIGTERM, kInMusicFadeOut, false, true},
};

class SignalTest : public ProgramRunTest, public testing::WithParamInterface<SignalCase> {};

// The form is typed up to the middle of its lists, so that its file is open when the
// signal comes.
[[noreturn]] void RunUntilTheSignal(const SignalCase& signalCase)
{
    host::ExitOnSignals();
    const InterruptRoutine biosRoutine = GetInterruptVector(kTimerVector);
    if (signalCase.inForm) {
        std::vector<uint16_t> keys = FormKeys("Racer");
        keys.resize(keys.size() - 12);
        keys.insert(keys.begin(), kKeyEnter);
        TypeAt(kTitleScreenUp, keys);
    }
    if (signalCase.leaving)
        TypeAt(kTitleScreenUp, {kKeyEsc});
    const int signal = signalCase.signal;
    host::ScheduleAt(signalCase.atMilliseconds * kMillisecond, [signal] {
        host::SetRealTimeClock({2001, 2, 3, 4, 5, 6});
        std::fprintf(stderr, "before: %s\n", Joined(Files()).c_str());
        raise(signal);
    });
    host::SetExitHandler([biosRoutine](int) {
        static const SoundCardSettings card = {kCardSoundBlasterPro, 0, 0x220, 5, 1, 22050};
        // A device that starts again had been stopped.
        std::fprintf(stderr, "after: vector %s, %.4f Hz, card %s, DOS year %d, mode %d, %s\n",
                     GetInterruptVector(kTimerVector) == biosRoutine ? "given back" : "hooked",
                     host::TimerRate(), KitStartDevice(&card) == 0 ? "stopped" : "running",
                     host::DosNow().year, host::VideoMode(), Joined(Files()).c_str());
    });
    TitleScreenMain();
    std::fprintf(stderr, "the program ended by itself\n");
    std::_Exit(1);
}

TEST_P(SignalTest, EndsWith130AndGivesEverythingBack)
{
    const SignalCase& signalCase = GetParam();
    const std::string before =
        signalCase.inForm ? "before: \\*\\.\\$\\$\\$ zorv.dat\n" : "before: zorv.dat\n";
    EXPECT_EXIT(RunUntilTheSignal(signalCase), testing::ExitedWithCode(130),
                before + "after: vector given back, 18.2065 Hz, card stopped, DOS year 2001, "
                         "mode 3, zorv.dat\n");
    EXPECT_EQ(Files(), std::set<std::string>{"zorv.dat"});
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalTest, testing::ValuesIn(kSignalCases),
                         [](const testing::TestParamInfo<SignalCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace faults
