// The whole program on the real-time virtual PC, with every flow that runs in the window:
// the program's own thread (the title screen, the form, the shutdown), the timer interrupt's
// thread that polls the sound kit, an audio thread pulling the card's frames as the audio
// device does, and a presentation thread reading the display as the window does. The test
// command also runs it built with ThreadSanitizer, which ends it at the first data race.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/output/presentation.h"
#include "tests/whole_file.h"
#include "title/title_screen.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs body on a thread of its own every period until stopped.
class Repeating {
  public:
    template <typename Body>
    Repeating(std::chrono::milliseconds period, Body body)
        : thread_([this, period, body] {
              while (!stop_.load()) {
                  body();
                  std::this_thread::sleep_for(period);
              }
          })
    {
    }
    ~Repeating()
    {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Pushes each key, waiting while the keyboard buffer is full.
void Type(const std::vector<uint16_t>& keys)
{
    for (const uint16_t key : keys)
        while (!host::PushKey(key))
            std::this_thread::sleep_for(5ms);
}

std::vector<uint16_t> Line(const std::string& text)
{
    std::vector<uint16_t> keys(text.begin(), text.end());
    keys.push_back(13);
    return keys;
}

class RealTimeRunTest : public testing::Test {
  protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        folder_ = fs::path(testing::TempDir()) / ("zorv_tsan_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(ZORV_SOURCE_DIR "/assets/zorv.dat", folder_ / "zorv.dat");
        fs::current_path(folder_);
        host::MachineConfig config;
        config.time = host::TimeKind::kReal;
        config.echoConsole = false;
        config.logPorts = false;
        host::ResetMachine(config);
        host::SetEnvironment("BLASTER", "A220 I5 D1 T4");
    }
    void TearDown() override
    {
        host::ResetMachine();
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    fs::path previous_;
    fs::path folder_;
};

TEST_F(RealTimeRunTest, TitleScreenWithMusicTheFormAndTheShutdownShareNothingUnguarded)
{
    std::optional<int> status;
    {
        Repeating audio(20ms, [] {
            int16_t frames[2 * 441];
            host::PullSound(frames, 441);
        });
        Repeating monitor(14ms, [] {
            host::Presentation frame;
            host::PresentDisplay(frame);
        });
        host::StartProgram(TitleScreenMain);
        std::vector<uint16_t> keys{13}; // the form, once the title screen is up
        for (const char* line : {"Racer", "17"})
            for (const uint16_t key : Line(line))
                keys.push_back(key);
        for (int prompt = 2; prompt < 21; ++prompt)
            keys.push_back(13);
        for (const uint16_t key : Line("one line"))
            keys.push_back(key);
        keys.insert(keys.end(), {13, 13, ' ', 27}); // both lists ended, the last key, Esc
        Type(keys);
        status = host::WaitForProgramEnd(60s);
    }
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    const std::string contents = ReadWholeFile("RACER.APP");
    EXPECT_EQ(contents.rfind("Dude, enter your Nick (hit Enter to abort): : Racer\n", 0), 0u);
    EXPECT_NE(contents.find("one line\nImpress us (WhY ShoulD WE Talk to yoU?:\n"),
              std::string::npos);
    EXPECT_NE(host::ConsoleTranscript().find("   -=zORV-1995=-   \n"), std::string::npos);
    EXPECT_EQ(host::LiveBlocks(), 0u);
    EXPECT_LT(host::TimerRate(), 18.3);
}

} // namespace
