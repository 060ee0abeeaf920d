// zorv --headless with a script: the screen after the reveal, after Down and after a letter,
// and the credits on the console after Esc.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "assets/builtin_picture.h"
#include "tests/headless_run.h"
#include "tests/title/title_screen_checks.h"

namespace {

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

class TitleHeadless : public ::testing::Test {
  protected:
    // An empty BLASTER announces no card: the title screen runs silently.
    static void SetUpTestSuite()
    {
        run_ = new HeadlessRun(RunZorvHeadless(ZORV_EXECUTABLE, {.name = "title_headless",
                                                                 .script = kScript,
                                                                 .blaster = "",
                                                                 .dataDirectory = std::nullopt}));
    }
    static void TearDownTestSuite()
    {
        RemoveHeadlessRun(*run_);
        delete run_;
        run_ = nullptr;
    }

    // The display memory of a mode 19 dump; the DAC follows it.
    static std::vector<uint8_t> Dump(const char* name)
    {
        std::vector<uint8_t> bytes = ReadWholeFile<std::vector<uint8_t>>(run_->folder / name);
        EXPECT_EQ(bytes.size(), kScreenBytes + kDacBytes) << name << " is a mode 19 dump";
        bytes.resize(kScreenBytes + kDacBytes);
        return bytes;
    }

    static HeadlessRun* run_;
};

HeadlessRun* TitleHeadless::run_ = nullptr;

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
