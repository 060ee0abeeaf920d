#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/window/window_audio.h"

namespace {

// Without an audio device the window runs silently, and one line of its own says so: not the
// audio libraries' lines, which on a machine without a sound card ALSA prints by the eight.
struct NoDeviceCase {
    const char* name;
    const char* driver;
};

class NoAudioDeviceTest : public testing::TestWithParam<NoDeviceCase> {};

TEST_P(NoAudioDeviceTest, SaysSoInOneLine)
{
    if (std::filesystem::exists("/dev/snd"))
        GTEST_SKIP() << "this machine has a sound card";
    setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
    testing::internal::CaptureStderr();
    const SDL_AudioDeviceID device = OpenWindowAudio();
    const std::string complaint = testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");

    EXPECT_EQ(device, 0u);
    EXPECT_EQ(complaint.rfind("zorv: no audio device (", 0), 0u) << complaint;
    EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << complaint;
    EXPECT_NE(complaint.find("); running silently\n"), std::string::npos) << complaint;
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoAudioDeviceTest,
                         testing::Values(NoDeviceCase{"Alsa", "alsa"},
                                         NoDeviceCase{"UnknownDriver", "no-such-driver"}),
                         [](const testing::TestParamInfo<NoDeviceCase>& drivers) {
                             return drivers.param.name;
                         });

} // namespace
