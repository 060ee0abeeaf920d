// The program ended from outside (the window closed, Ctrl+C, a signal) while the music
// plays: the timer, the clock and the card are given back before the process ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "doubles/dsmf_builder.h"
#include "platform/delay.h"
#include "platform/host/machine/machine.h"
#include "platform/interrupts.h"
#include "sound/music.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"
#include "sound/sound_start.h"
#include "sound/timer_service.h"

namespace {

// Starts the card and a song in a child process, asks for the exit while the music plays, and has
// the exit handler print the state it finds; the parent matches that line and status 130. The BIOS
// timer routine is fetched before the music starts, so the handler can tell whether the vector is
// back. Setup failures leave with status 1, which cannot pass for the expected 130.
[[noreturn]] void PlayThenEndFromOutside(const std::string& path)
{
    host::ResetMachine();
    const InterruptRoutine biosRoutine = GetInterruptVector(kTimerVector);
    host::SetEnvironment("BLASTER", "A220 I7 D1 T4");
    // Static, so the exit handler can use it without capturing it.
    static SoundCardSettings settings;
    if (ReadBlasterSettings(&settings) == 0 || KitStartDevice(&settings) != 0) {
        std::fprintf(stderr, "no card\n");
        std::_Exit(1);
    }
    Song* song = LoadSong(path.c_str(), 0);
    if (song == nullptr) {
        std::fprintf(stderr, "no song\n");
        std::_Exit(1);
    }
    StartMusic(song);
    host::SetRealTimeClock({2001, 2, 3, 4, 5, 6});
    host::SetExitHandler([biosRoutine](int) {
        // A device that starts again was stopped.
        std::fprintf(stderr, "vector %s, %.4f Hz, card %s, DOS year %d\n",
                     GetInterruptVector(kTimerVector) == biosRoutine ? "given back" : "hooked",
                     host::TimerRate(), KitStartDevice(&settings) == 0 ? "stopped" : "running",
                     host::DosNow().year);
    });
    host::RequestExit(130);
    // The delay gives the host a chance to act on the request; the lines after it run only if it
    // did not.
    DelayMilliseconds(5);
    std::fprintf(stderr, "the exit request was not acted on\n");
    std::_Exit(1);
}

TEST(ExitCleanupTest, EndFromOutsideWhileTheMusicPlaysGivesEverythingBack)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("zorv_exit_cleanup_" + std::to_string(getpid()) + ".dat");
    std::ofstream(path, std::ios::binary)
        << doubles::Form(doubles::Chunk("INST", doubles::InstrumentPayload(32)));
    // 18.2065 Hz is the PC timer's default rate, 1193182 / 65536. The text is a regular expression
    // searched for in the child's standard error.
    EXPECT_EXIT(PlayThenEndFromOutside(path.string()), ::testing::ExitedWithCode(130),
                "vector given back, 18.2065 Hz, card stopped, DOS year 2001");
    std::filesystem::remove(path);
}

} // namespace
