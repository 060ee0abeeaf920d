// zorv --headless with a script: the screen after the reveal, after Down and after a letter,
// and the credits on the console after Esc.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/builtin_picture.h"
#include "tests/title/title_screen_checks.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kScreenBytes = 64000;
constexpr size_t kDacBytes = 768;

// Without music the reveal ends at 1,280 ms and the first pass of the loop at 1,284 ms.
const char kScript[] = "wait 1300\n"
                       "dump reveal.bin\n"
                       "key down\n"
                       "wait 100\n"
                       "dump down.bin\n"
                       "key a\n"
                       "wait 50\n"
                       "dump letter.bin\n"
                       "key esc\n";

struct ZorvRun {
    int status = -1;
    std::string console;
    fs::path folder;
};

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ZorvRun RunZorv()
{
    ZorvRun run;
    // ctest runs each case in a process of its own, side by side.
    run.folder = fs::path(testing::TempDir()) / ("title_headless_" + std::to_string(getpid()));
    fs::remove_all(run.folder);
    fs::create_directories(run.folder);
    std::ofstream(run.folder / "script.txt") << kScript;
    // An empty BLASTER announces no card: the title screen runs silently.
    setenv("BLASTER", "", 1);
    const std::string command =
        "cd '" + run.folder.string() + "' && '" ZORV_EXECUTABLE "' --headless --script script.txt";
    std::FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), output)) > 0) {
        run.console.append(buffer, got);
    }
    const int status = pclose(output);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void RemoveRun(const ZorvRun& run)
{
    std::error_code ignored;
    fs::remove_all(run.folder, ignored);
}

class TitleHeadless : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { run_ = new ZorvRun(RunZorv()); }
    static void TearDownTestSuite()
    {
        RemoveRun(*run_);
        delete run_;
        run_ = nullptr;
    }

    // The display memory of a mode 19 dump; the DAC follows it.
    static std::vector<uint8_t> Dump(const char* name)
    {
        std::vector<uint8_t> bytes = ReadFile(run_->folder / name);
        EXPECT_EQ(bytes.size(), kScreenBytes + kDacBytes) << name << " is a mode 19 dump";
        bytes.resize(kScreenBytes + kDacBytes);
        return bytes;
    }

    static ZorvRun* run_;
};

ZorvRun* TitleHeadless::run_ = nullptr;

TEST_F(TitleHeadless, RevealLeavesTheWholeTitleScreen)
{
    const std::vector<uint8_t> screen = Dump("reveal.bin");
    ExpectLogoAndBars(screen.data());
    ExpectBuiltInText(screen.data(), "@ Apply to zORV", 20, 110);
    ExpectBuiltInText(screen.data(), "  Quit", 20, 129);
    ExpectBuiltInText(screen.data(), "-=ZORV-1996=-", 60, 177);
    // Steps at 1,280 ms and every 2 ms after it: the dump at 1,300 ms comes before the
    // eleventh.
    ExpectRosterBand(screen.data(), 10);
    EXPECT_TRUE(
        std::equal(screen.begin() + kScreenBytes, screen.end(), BuiltInPictureBytes() + 128))
        << "the DAC holds the logo's palette";
}

TEST_F(TitleHeadless, DownMovesTheMarkerToQuit)
{
    const std::vector<uint8_t> screen = Dump("down.bin");
    ExpectBuiltInText(screen.data(), "  Apply to zORV", 20, 110);
    ExpectBuiltInText(screen.data(), "@ Quit", 20, 129);
}

TEST_F(TitleHeadless, LetterKeyChangesNothingButTheScroller)
{
    const std::vector<uint8_t> before = Dump("down.bin");
    const std::vector<uint8_t> after = Dump("letter.bin");
    bool bandMoved = false;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const size_t offset = row * 320 + column;
            if (row >= 83 && row < 83 + 18) {
                bandMoved = bandMoved || before[offset] != after[offset];
            } else {
                ASSERT_EQ(before[offset], after[offset]) << "row " << row << ", column " << column;
            }
        }
    }
    EXPECT_TRUE(bandMoved) << "the roster scrolls on";
}

TEST_F(TitleHeadless, EscEndsWithTheCreditsAndStatus0)
{
    EXPECT_EQ(run_->status, 0);
    EXPECT_EQ(run_->console, kCredits);
}

} // namespace
