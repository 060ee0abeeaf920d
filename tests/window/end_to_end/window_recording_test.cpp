// The window's recording: the run written as a video as it goes, frame by frame from the
// start with its sound; and a recording that cannot keep up loses frames, not the program's
// time, and says how many.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/delay.h"
#include "platform/host/machine/machine.h"
#include "platform/host/recording/recording_faults.h"
#include "platform/host/window/window_frontend.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "tests/command_run.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kRecordedRed = 1, kRecordedGreen = 2;

void ShowColour(uint8_t index)
{
    std::memset(FrameBuffer(), index, kScreenWidth * kScreenHeight);
}

// Waits as the title screen does, a short delay at a time: the program halts once a frame.
void WaitInSteps(int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 10)
        DelayMilliseconds(10);
}

// Red for a second, then green for a second.
int RedThenGreenProgram()
{
    BiosSetVideoMode(kVideoMode19);
    const uint8_t colours[][4] = {{kRecordedRed, 63, 0, 0}, {kRecordedGreen, 0, 63, 0}};
    for (const auto& colour : colours) {
        PortOut(0x3C8, colour[0]);
        for (int part = 1; part < 4; ++part)
            PortOut(0x3C9, colour[part]);
    }
    ShowColour(kRecordedRed);
    WaitInSteps(1000);
    ShowColour(kRecordedGreen);
    WaitInSteps(1000);
    return 0;
}

// Red, its corner blinking at each step, until the window ends it: the window draws a frame,
// and looks at it, only when something changed.
int RedUntilClosedProgram()
{
    BiosSetVideoMode(kVideoMode19);
    PortOut(0x3C8, kRecordedRed);
    PortOut(0x3C9, 63);
    PortOut(0x3C9, 0);
    PortOut(0x3C9, 0);
    ShowColour(kRecordedRed);
    for (int step = 0;; ++step) {
        FrameBuffer()[0] = step % 2 == 0 ? 0 : kRecordedRed;
        DelayMilliseconds(10);
    }
}

// The same while the recording's thread is held, as on a machine too slow for it.
int TooFastForTheRecordingProgram()
{
    host::HoldRealTimeRecording(true);
    const int status = RedThenGreenProgram();
    WaitInSteps(1000);
    host::HoldRealTimeRecording(false);
    return status;
}

// The frames of the file at 320 x 200, three bytes a pixel.
std::vector<std::string> DecodedFrames(const fs::path& file)
{
    const std::string pixels =
        RunShellCommand("ffmpeg -v error -i '" + file.string() +
                        "' -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt "
                        "rgb24 -")
            .output;
    constexpr size_t kFrameBytes = 320 * 200 * 3;
    std::vector<std::string> frames;
    for (size_t at = 0; at + kFrameBytes <= pixels.size(); at += kFrameBytes)
        frames.push_back(pixels.substr(at, kFrameBytes));
    return frames;
}

double SoundSeconds(const fs::path& file)
{
    const std::string sound = RunShellCommand("ffmpeg -v error -i '" + file.string() +
                                              "' -map 0:a -f s16le -ac 2 -ar 22050 -")
                                  .output;
    return static_cast<double>(sound.size()) / 4 / 22050;
}

bool Shows(const std::string& frame, uint8_t r, uint8_t g, uint8_t b)
{
    const size_t middle = (100 * 320 + 160) * 3;
    return static_cast<uint8_t>(frame[middle]) == r &&
           static_cast<uint8_t>(frame[middle + 1]) == g &&
           static_cast<uint8_t>(frame[middle + 2]) == b;
}

class WindowRecordingTest : public testing::Test {
  protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("zorv_window_recording_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        options_.record = (folder_ / "run.mkv").string();
        options_.recordScale = 1;
    }
    void TearDown() override
    {
        SetWindowFrameObserver({});
        fs::remove_all(folder_);
    }

    fs::path folder_;
    WindowOptions options_;
};

TEST_F(WindowRecordingTest, WritesEachRefreshWithTheSound)
{
    testing::internal::CaptureStderr();
    const int status = RunWindow(options_, RedThenGreenProgram);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << errors;
    EXPECT_EQ(errors.find("lost"), std::string::npos) << errors;
    const std::vector<std::string> frames = DecodedFrames(options_.record);
    // Two seconds and the start and end of the program, at 70.086 frames a second: red, then
    // green to the end.
    ASSERT_GE(frames.size(), 141u);
    size_t firstGreen = 0;
    while (firstGreen < frames.size() && !Shows(frames[firstGreen], 0, 255, 0))
        ++firstGreen;
    EXPECT_GE(firstGreen, 70u);
    EXPECT_LE(firstGreen, frames.size() - 70);
    for (size_t n = 0; n < frames.size(); ++n)
        ASSERT_TRUE(n < firstGreen ? Shows(frames[n], 255, 0, 0) : Shows(frames[n], 0, 255, 0))
            << "frame " << n << " of " << frames.size() << ", the first green " << firstGreen;
    const double pictureSeconds = static_cast<double>(frames.size()) * 1796 / 125875;
    EXPECT_NEAR(SoundSeconds(options_.record), pictureSeconds, 0.05);
}

TEST_F(WindowRecordingTest, FallingBehindLosesFramesAndSaysHowMany)
{
    testing::internal::CaptureStderr();
    const int status = RunWindow(options_, TooFastForTheRecordingProgram);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << errors;
    EXPECT_NE(errors.find("the recording falls behind the program"), std::string::npos) << errors;
    std::smatch count;
    ASSERT_TRUE(std::regex_search(errors, count, std::regex("(\\d+) of (\\d+) frames were lost")))
        << errors;
    const size_t lost = std::stoul(count[1]);
    const size_t all = std::stoul(count[2]);
    // Three seconds of frames, of which the queue holds two.
    EXPECT_GE(all, 211u);
    EXPECT_GT(lost, 0u);
    // The frames that were not lost are in the file, in their places: the file is as long as
    // the run, with the frame before held for each that was lost.
    const std::vector<std::string> frames = DecodedFrames(options_.record);
    EXPECT_EQ(frames.size(), all - lost);
    EXPECT_NEAR(SoundSeconds(options_.record), static_cast<double>(all) * 1796 / 125875, 0.05);
}

// Closing the window cuts the run: the file is finished, and a line says how far it goes.
TEST_F(WindowRecordingTest, AClosedWindowSaysHowFarTheFileGoes)
{
    std::atomic<bool> closed{false};
    SetWindowFrameObserver([&closed](SDL_Window*, const PictureCanvas&) {
        if (host::NowNanoseconds() > 1'000'000'000 && !closed.exchange(true)) {
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    testing::internal::CaptureStderr();
    const int status = RunWindow(options_, RedUntilClosedProgram);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << errors;
    std::smatch said;
    ASSERT_TRUE(
        std::regex_search(errors, said,
                          std::regex("the window was closed; .*run\\.mkv holds the run up to "
                                     "(\\d+\\.\\d\\d) s")))
        << errors;
    const double seconds = std::stod(said[1]);
    const std::vector<std::string> frames = DecodedFrames(options_.record);
    // A frame for each refresh begun by then, the time said to a hundredth.
    EXPECT_NEAR(static_cast<double>(frames.size()), std::ceil(seconds * 125875 / 1796), 1.5);
    EXPECT_TRUE(Shows(frames.back(), 255, 0, 0));
}

} // namespace
