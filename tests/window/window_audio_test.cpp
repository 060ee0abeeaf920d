#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/window/window_audio.h"
#include "platform/sound_output.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

// The window's audio device as SDL's disk driver plays it: into a file, at a device's pace,
// with the machine in real time as the window runs it.
class WindowAudioCloseTest : public testing::Test {
  protected:
    void SetUp() override
    {
        file_ = fs::path(testing::TempDir()) /
                ("zorv_window_audio_" + std::to_string(getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        host::MachineConfig config;
        config.time = host::TimeKind::kReal;
        config.echoConsole = false;
        config.logPorts = false;
        host::ResetMachine(config);
        testing::internal::CaptureStderr(); // the disk driver says where it writes
        device_ = OpenWindowAudio();
        testing::internal::GetCapturedStderr();
        ASSERT_NE(device_, 0u) << SDL_GetError();
        SDL_PauseAudioDevice(device_, 0);
    }
    void TearDown() override
    {
        CloseWindowAudio(device_);
        host::ResetMachine();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        fs::remove(file_);
    }

    // Starts the card, gives it these frames and stops it once it has played them all.
    static void PlayOnTheCard(const std::vector<int16_t>& frames)
    {
        const uint16_t count = static_cast<uint16_t>(frames.size() / 2);
        ASSERT_EQ(SoundOutputStart(0x220, 5, 1, 22050), 22050);
        SoundOutputWrite(frames.data(), count);
        while (SoundOutputPlayedFrames() < count)
            std::this_thread::sleep_for(5ms);
        SoundOutputStop();
    }

    // What the device played, without the silence before and after the card's sound.
    std::vector<int16_t> Heard() const
    {
        std::ifstream in(file_, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
        auto silent = [&](size_t frame) {
            return samples[frame * 2] == 0 && samples[frame * 2 + 1] == 0;
        };
        size_t first = 0;
        size_t end = samples.size() / 2;
        while (first < end && silent(first))
            ++first;
        while (end > first && silent(end - 1))
            --end;
        return {samples.begin() + static_cast<ptrdiff_t>(first * 2),
                samples.begin() + static_cast<ptrdiff_t>(end * 2)};
    }

    fs::path file_;
    SDL_AudioDeviceID device_ = 0;
};

// Frame i is (i + 1, -(i + 1)): none is silent, and a frame tells where it stood.
std::vector<int16_t> NumberedFrames(int count)
{
    std::vector<int16_t> frames;
    for (int i = 1; i <= count; ++i) {
        frames.push_back(static_cast<int16_t>(i));
        frames.push_back(static_cast<int16_t>(-i));
    }
    return frames;
}

// The card's last frames are still in the speaker queue as the program ends: the end of the
// music's fade-out.
TEST_F(WindowAudioCloseTest, TheDevicePlaysTheCardsLastFramesBeforeItCloses)
{
    const std::vector<int16_t> played = NumberedFrames(8000);
    PlayOnTheCard(played);
    CloseWindowAudio(device_);
    device_ = 0;

    const std::vector<int16_t> heard = Heard();
    EXPECT_TRUE(heard == played) << "heard " << heard.size() / 2 << " frames up to frame "
                                 << (heard.empty() ? 0 : heard[heard.size() - 2]) << " of "
                                 << played.size() / 2;
}

// A device that a busy machine keeps from pulling for a while still gets the card's last
// frames: the close waits while it is late, and gives up only on one that stopped.
TEST_F(WindowAudioCloseTest, ALateDeviceStillGetsTheCardsLastFrames)
{
    const std::vector<int16_t> played = NumberedFrames(4000);
    PlayOnTheCard(played);
    SDL_LockAudioDevice(device_);
    std::future<void> drained = std::async(std::launch::async, DrainWindowAudio);
    const bool waited = drained.wait_for(200ms) == std::future_status::timeout;
    SDL_UnlockAudioDevice(device_);
    const bool ended = drained.wait_for(10s) == std::future_status::ready;
    CloseWindowAudio(device_);
    device_ = 0;

    EXPECT_TRUE(waited) << "the drain gave up on a device four pulls late";
    EXPECT_TRUE(ended);
    EXPECT_TRUE(Heard() == played);
}

// A card still playing fills the speaker queue as fast as the device takes it: the close
// does not wait for it to empty.
TEST_F(WindowAudioCloseTest, TheDrainEndsWhileTheCardPlaysOn)
{
    ASSERT_EQ(SoundOutputStart(0x220, 5, 1, 22050), 22050);
    const std::vector<int16_t> frames = NumberedFrames(2000);
    SoundOutputWrite(frames.data(), 2000);
    std::future<void> drained = std::async(std::launch::async, DrainWindowAudio);
    const bool ended = drained.wait_for(5s) == std::future_status::ready;
    SoundOutputStop();
    drained.wait();
    EXPECT_TRUE(ended) << "the drain waited on a card that plays on";
}

// A device whose callback cannot run (its lock held here) has stopped pulling: the drain
// gives up on the queue and the close goes on.
TEST_F(WindowAudioCloseTest, TheDrainEndsWhenTheDeviceHasStoppedPulling)
{
    SDL_LockAudioDevice(device_);
    PlayOnTheCard(NumberedFrames(2000));
    ASSERT_GT(host::QueuedSoundFrames(), 0u);
    std::future<void> drained = std::async(std::launch::async, DrainWindowAudio);
    const bool ended = drained.wait_for(10s) == std::future_status::ready;
    SDL_UnlockAudioDevice(device_);
    drained.wait();
    EXPECT_TRUE(ended) << "the drain waited on a device that takes nothing";
}

} // namespace
