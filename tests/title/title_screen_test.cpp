/*
 * Runs the whole title screen in process on the virtual PC and judges it from outside. A test
 * queues keys or schedules actions at fixed virtual times, then calls TitleScreenMain(), which
 * blocks until a key or an error ends it; the scheduled actions push keys, plant pixels and take
 * snapshots while it waits. Afterwards the test compares the snapshots, the DAC traffic, the
 * clock, the console transcript and the count of live memory blocks. The expected times rest on a
 * reset that puts the clock at 0 and, except in the music test, on a run without sound.
 */
#include "title/title_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/builtin_picture.h"
#include "form/key_codes.h"
#include "platform/console.h"
#include "platform/host/machine/fault_controls.h"
#include "platform/host/machine/machine.h"
#include "platform/process.h"
#include "tests/title/title_screen_checks.h"
#include "tests/title/virtual_time.h"

namespace {

// Each number makes a separate function, so the table below holds distinct pointers.
template <int> void Unrelated() {}
const ExitCleanup kUnrelatedCleanups[kMaxExitCleanups] = {Unrelated<0>, Unrelated<1>, Unrelated<2>,
                                                          Unrelated<3>, Unrelated<4>, Unrelated<5>,
                                                          Unrelated<6>, Unrelated<7>};

// Stands for an extended key that the menu does not react to.
constexpr uint16_t kF1 = ExtendedKey(59);
// Planted in display memory by hand: if it is still there later, nothing has drawn over that
// pixel.
constexpr uint8_t kPoison = 0xEE;
constexpr uint8_t kMode19 = 0x13;

// Start-up without music: the reveal takes 256 x 5 ms, then the scroller's first frame 2 ms;
// every pass of the main loop after it takes the scroller's 2 ms.
constexpr uint64_t kRevealEnd = 1280;
// 1280 + 2 + 2 = 1284 ms. Until a form interrupts it, the scroller draws step n at 1280 + 2 x (n -
// 1) ms and leaves it for 2 ms, so a snapshot at an odd millisecond falls inside a pause and not
// on a change.
constexpr uint64_t kFirstPassEnd = kRevealEnd + 4;

class TitleScreenTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ResetWithoutSound();
        // Taken before the title screen runs, so an equal count afterwards means that the run gave
        // back every block it took.
        baseline_ = host::LiveBlocks();
    }

    // Without BLASTER there is no song, whatever the machine's card.
    static void ResetWithoutSound()
    {
        // Tests with several cases call this again before each one: the clock must be back at 0
        // for the absolute times given to At(), and the transcript must be empty for the
        // comparison with the credits.
        host::MachineConfig quiet;
        quiet.echoConsole = false;
        host::ResetMachine(quiet);
        host::UnsetEnvironment("BLASTER");
    }

    // The time is absolute, counted from the reset and not from this call. Actions may hold
    // references to a test's locals, because these outlive the run inside TitleScreenMain().
    static void At(uint64_t milliseconds, std::function<void()> action)
    {
        host::ScheduleAt(milliseconds * kMillisecond, std::move(action));
    }
    static uint8_t Pixel(int row, int column) { return host::DisplayMemory()[row * 320 + column]; }
    static void Poison(int row, int column)
    {
        // DisplayMemory() gives a read-only view; the cast is what lets a test change a pixel
        // behind the program's back.
        const_cast<uint8_t*>(host::DisplayMemory())[row * 320 + column] = kPoison;
    }
    static std::vector<uint8_t> Screen()
    {
        return {host::DisplayMemory(), host::DisplayMemory() + 64000};
    }
    // One row of the text screen, without its trailing blanks.
    static std::string TextRow(int row)
    {
        std::string shown;
        for (int column = 0; column < 80; ++column) {
            // A cell takes two bytes, the character first, so row 1 begins at byte 160.
            shown += static_cast<char>(host::TextCells()[(row * 80 + column) * 2]);
        }
        // On a blank row find_last_not_of() returns npos, and npos + 1 wraps to 0, so the whole
        // string is erased.
        shown.erase(shown.find_last_not_of(' ') + 1);
        return shown;
    }
    static int DacIndexWrites()
    {
        int count = 0;
        for (const host::PortAccess& access : host::PortLog()) {
            // Adds 1 for each colour set: 512 for a reveal, which sets each entry twice, and 256
            // for a fade-out.
            count += access.write && access.port == 0x3C8;
        }
        return count;
    }
    // The marker's entry in the menu table; -1 unless exactly one entry carries it.
    static int MarkedEntry()
    {
        int marked = -1;
        for (int i = 0; i < MenuCount; ++i) {
            // The first character of an entry's text is its marker cell and may hold only '@' or a
            // blank; anything else counts as a damaged table.
            if (Menu[i].text[0] == '@') {
                if (marked >= 0) {
                    return -1;
                }
                marked = i;
            } else if (Menu[i].text[0] != ' ') {
                return -1;
            }
        }
        return marked;
    }
    uint32_t baseline_ = 0;
};

TEST_F(TitleScreenTest, EscFadesOutRestoresTheModeAndPrintsTheCredits)
{
    // Pushed before the start, the key waits in the buffer until the reveal and the scroller's
    // first frame are over.
    host::PushKey(kKeyEsc);
    EXPECT_EQ(TitleScreenMain(), 0);
    EXPECT_EQ(host::VideoMode(), 3);
    EXPECT_EQ(host::ConsoleTranscript(), kCredits);
    // The mode set clears the text screen, so the credits stand on it only if they follow it.
    const char* const lines[] = {
        "Tune by Ulm",          "Music code by Gravik", "Logo by Dorvatel", "Font by Stemmar", "",
        "Loader coded by KarN", "   -=zORV-1995=-"};
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(TextRow(row), row < 7 ? lines[row] : "") << "text row " << row;
    }
    EXPECT_EQ(host::LiveBlocks(), baseline_);
    EXPECT_EQ(DacIndexWrites(), 512 + 256) << "one reveal and one fade-out";
    // 1280 + 2 + 1280 = 2562 ms: Esc leaves before the loop's first scroller step, so only the
    // first frame's 2 ms lie between the two sweeps.
    EXPECT_EQ(host::NowNanoseconds(), (kRevealEnd + 2 + 1280) * kMillisecond);
}

TEST_F(TitleScreenTest, RevealShowsTheLogoFirstAndTheRestAfterIt)
{
    std::vector<uint8_t> duringReveal;
    std::vector<uint8_t> scrollerFrame;
    std::vector<uint8_t> afterReveal;
    // Halfway through the reveal. The snapshot holds pixel values and not colours, so the logo
    // must be complete although part of the palette is still black.
    At(640, [&] { duringReveal = Screen(); });
    At(kRevealEnd + 1, [&] { scrollerFrame = Screen(); });   // inside the first frame's pause
    At(kFirstPassEnd + 11, [&] { afterReveal = Screen(); }); // in the pause of step 8
    At(kFirstPassEnd + 20, [] { host::PushKey(kKeyEsc); });
    TitleScreenMain();
    ASSERT_EQ(duringReveal.size(), 64000u);
    ASSERT_EQ(scrollerFrame.size(), 64000u);
    ASSERT_EQ(afterReveal.size(), 64000u);

    // The pixels follow 896 bytes, 128 and then the 768 of the palette. The logo is 198 wide, so
    // (320 - 198) / 2 = 61 is its first column.
    const uint8_t* logo = BuiltInPictureBytes() + 896;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const bool inLogo = row < 78 && column >= 61 && column < 61 + 198;
            ASSERT_EQ(duringReveal[row * 320 + column], inLogo ? logo[row * 198 + column - 61] : 0)
                << "during the reveal: row " << row << ", column " << column;
        }
    }
    // The bars and the scroller's first frame come before its pause, the menu and the title
    // after it.
    ExpectLogoAndBars(scrollerFrame.data());
    // The lower bar ends at row 104.
    for (int offset = 105 * 320; offset < 64000; ++offset) {
        ASSERT_EQ(scrollerFrame[offset], 0)
            << "below the bars: row " << offset / 320 << ", column " << offset % 320;
    }
    ExpectLogoAndBars(afterReveal.data());
    ExpectBuiltInText(afterReveal.data(), "@ Apply to zORV", 20, 110);
    ExpectBuiltInText(afterReveal.data(), "  Quit", 20, 129);
    ExpectBuiltInText(afterReveal.data(), "-=ZORV-1996=-", 60, 177);
    ExpectRosterBand(scrollerFrame.data(), 1);
    // Step 8 is drawn at 1280 + 7 x 2 = 1294 ms and the snapshot is taken at 1295.
    ExpectRosterBand(afterReveal.data(), 8);
}

TEST_F(TitleScreenTest, ArrowsMoveTheMarkerWithWrapAround)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        int marked;
    };
    // With two entries, one arrow in either direction lands on entry 1 and a second returns to 0.
    // Each case counts from entry 0, even after a case that ended on entry 1, so a run must not
    // start from the marker the last one left.
    const Case cases[] = {
        {"down", {kKeyDown}, 1},
        {"right", {kKeyRight}, 1},
        {"up wraps", {kKeyUp}, 1},
        {"left wraps", {kKeyLeft}, 1},
        {"down wraps", {kKeyDown, kKeyDown}, 0},
        {"up then down", {kKeyUp, kKeyDown}, 0},
        {"letter", {'a'}, 0},
        {"other extended key", {kF1}, 0},
    };
    for (const Case& c : cases) {
        ResetWithoutSound();
        for (uint16_t key : c.keys) {
            host::PushKey(key);
        }
        std::vector<uint8_t> shown;
        // The loop takes one key per pass, so even two keys are dealt with before 1295 ms. Esc
        // follows only after the snapshot, as it would otherwise end the run first.
        At(kFirstPassEnd + 11, [&] { shown = Screen(); });
        At(kFirstPassEnd + 12, [] { host::PushKey(kKeyEsc); });
        EXPECT_EQ(TitleScreenMain(), 0) << c.name;
        EXPECT_EQ(MarkedEntry(), c.marked) << c.name;
        SCOPED_TRACE(c.name);
        ASSERT_EQ(shown.size(), 64000u);
        ExpectBuiltInText(shown.data(), c.marked == 0 ? "@ Apply to zORV" : "  Apply to zORV", 20,
                          110);
        ExpectBuiltInText(shown.data(), c.marked == 1 ? "@ Quit" : "  Quit", 20, 129);
    }
}

TEST_F(TitleScreenTest, EnterOnQuitLeavesAndEscLeavesFromEitherEntry)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
    };
    const Case cases[] = {
        {"enter on quit", {kKeyDown, kKeyEnter}},
        {"esc on quit", {kKeyDown, kKeyEsc}},
        {"esc on apply", {kKeyEsc}},
    };
    for (const Case& c : cases) {
        ResetWithoutSound();
        for (uint16_t key : c.keys) {
            host::PushKey(key);
        }
        At(20000, [] { host::PushKey(kKeyEsc); }); // ends the run should the keys not
        EXPECT_EQ(TitleScreenMain(), 0) << c.name;
        // The last key leaves without a scroller step; each key before it costs one pass. Down and
        // Enter give 1280 + 2 + 2 + 1280 = 2564 ms, a lone Esc 2562. A run ended by the spare Esc
        // would lie beyond 20000 ms and fail.
        const uint64_t passes = c.keys.size() - 1;
        EXPECT_EQ(host::NowNanoseconds(), (kRevealEnd + 2 + 2 * passes + 1280) * kMillisecond)
            << c.name;
        EXPECT_EQ(host::ConsoleTranscript(), kCredits) << c.name;
    }
}

TEST_F(TitleScreenTest, MenuIsRedrawnOnlyWhenTheSelectionChanges)
{
    // A poisoned pixel in the marker's cell shows whether the menu was drawn since; it is one
    // that "@" inks and a blank leaves dark, so the redraw also shows which marker it drew.
    int glyphRow = 0, glyphColumn = 0;
    // Skips dark pixels, which a blank would leave the same, and pixels whose value equals the
    // poison, which would hide a redraw.
    while (BuiltInGlyphPixel('@', glyphRow, glyphColumn) == 0 ||
           BuiltInGlyphPixel('@', glyphRow, glyphColumn) == kPoison) {
        if (++glyphColumn == 16) {
            glyphColumn = 0;
            ++glyphRow;
        }
    }
    ASSERT_LT(glyphRow, 18);
    ASSERT_EQ(BuiltInGlyphPixel(' ', glyphRow, glyphColumn), 0);
    const int row = 110 + glyphRow, column = 20 + glyphColumn;
    uint8_t afterFirstPass = 0, withoutKey = 0, afterDown = 0, afterDownLater = 0;
    // Planted at 1283 ms, after the menu's first drawing, and expected to be gone at 1285. The
    // second poison, at 1286, must last until 1400 because no key comes in between.
    At(kFirstPassEnd - 1, [&] { Poison(row, column); });
    At(kFirstPassEnd + 1, [&] { afterFirstPass = Pixel(row, column); });
    At(kFirstPassEnd + 2, [&] { Poison(row, column); });
    At(1400, [&] { withoutKey = Pixel(row, column); });
    At(1401, [] { host::PushKey(kKeyDown); });
    // Three outcomes can be told apart here: the poison means no redraw, the ink of '@' a redraw
    // with the old marker, and 0 a redraw with the marker moved away.
    At(1500, [&] { afterDown = Pixel(row, column); });
    At(1501, [&] { Poison(row, column); });
    At(1600, [&] { afterDownLater = Pixel(row, column); });
    At(1601, [] { host::PushKey(kKeyEsc); });
    TitleScreenMain();
    EXPECT_EQ(afterFirstPass, BuiltInGlyphPixel('@', glyphRow, glyphColumn))
        << "the first pass draws the menu once more";
    EXPECT_EQ(withoutKey, kPoison);
    EXPECT_EQ(afterDown, 0) << "entry 0 now begins with a blank";
    EXPECT_EQ(afterDownLater, kPoison) << "one redraw for one move";
}

TEST_F(TitleScreenTest, UnboundKeysChangeNothingButTheScroller)
{
    std::vector<uint8_t> before, after;
    At(1400, [&] { before = Screen(); });
    // The keys cover a letter, an extended key and a punctuation mark, and arrive 2 ms apart, the
    // length of a pass.
    At(1401, [] { host::PushKey('q'); });
    At(1403, [] { host::PushKey(kF1); });
    At(1405, [] { host::PushKey('?'); });
    At(1500, [&] { after = Screen(); });
    At(1501, [] { host::PushKey(kKeyEsc); });
    TitleScreenMain();
    ASSERT_EQ(before.size(), after.size());
    for (int row = 0; row < 200; ++row) {
        // Rows 83 to 100 move between the two snapshots. Row 101 belongs to the band but is never
        // drawn, so it is compared like the rest.
        if (row >= 83 && row < 83 + 18) {
            continue; // the scroller's band
        }
        for (int column = 0; column < 320; ++column) {
            ASSERT_EQ(before[row * 320 + column], after[row * 320 + column])
                << "row " << row << ", column " << column;
        }
    }
    EXPECT_EQ(MarkedEntry(), 0);
}

TEST_F(TitleScreenTest, EnterOnApplyComposesTheScreenAgainAndKeepsTheSelection)
{
    uint8_t lastRowAfterForm = kPoison;
    uint8_t modeDuringForm = 0;
    std::vector<uint8_t> beforeForm, afterForm;
    // Step 4 is drawn at 1286 ms and stands until 1288, so this snapshot at 1287 still shows it
    // although Enter arrives in the same millisecond.
    At(kFirstPassEnd + 3, [&] { beforeForm = Screen(); }); // in the pause of step 4
    At(kFirstPassEnd + 2, [] { Poison(199, 100); });       // no drawing reaches row 199
    At(kFirstPassEnd + 3, [] { host::PushKey(kKeyEnter); });
    At(kFirstPassEnd + 20, [&] { modeDuringForm = host::VideoMode(); });
    At(kFirstPassEnd + 50, [] { host::PushKey(kKeyEnter); }); // leaves a form's first prompt empty
    // The form returns at once on the empty nickname; the screen is composed again, and
    // the scroller's first frame after the reveal is its fifth step, in the pause of it.
    At(kFirstPassEnd + 50 + 1280 + 1, [&] { afterForm = Screen(); });
    // By now the second screen has long been up. Only a mode set, which clears display memory, can
    // have removed the pixel planted in row 199.
    At(9000, [&] { lastRowAfterForm = Pixel(199, 100); });
    At(9001, [] { host::PushKey(kKeyEsc); });
    EXPECT_EQ(TitleScreenMain(), 0);
    EXPECT_EQ(modeDuringForm, 3) << "the form asks in the mode the program started in";
    EXPECT_EQ(lastRowAfterForm, 0) << "the mode was set again";
    ASSERT_EQ(beforeForm.size(), 64000u);
    ASSERT_EQ(afterForm.size(), 64000u);
    ExpectRosterBand(beforeForm.data(), 4);
    ExpectRosterBand(afterForm.data(), 5); // the scroller goes on from where it stood
    ExpectLogoAndBars(afterForm.data());
    // Two reveals of 512 index writes and the final fade-out of 256 make 1280.
    EXPECT_GE(DacIndexWrites(), 2 * 512 + 256) << "a second full reveal";
    EXPECT_EQ(MarkedEntry(), 0);
    EXPECT_EQ(host::VideoMode(), 3);
    EXPECT_EQ(host::LiveBlocks(), baseline_);
}

TEST_F(TitleScreenTest, MusicFadesInBeforeTheScreenAndEndsBeforeTheTextMode)
{
    // The shipped music, on the card the machine has at 0x220.
    const std::filesystem::path folder = std::filesystem::current_path();
    // The run needs the assets folder as its current folder to find the music. The old folder is
    // put back right after the run, so that later tests do not start in this one.
    std::filesystem::current_path(ZORV_SOURCE_DIR "/assets");
    host::SetEnvironment("BLASTER", "A220 I7 D1 T4");
    // The stretches begin at 0, 1280, 2562 and 3842 ms, and each sample lies 640 ms into its own.
    // Halfway through the palette fade-out some entries are still lit, so the DAC counts as black
    // only in the last sample.
    struct Sample {
        uint64_t milliseconds;
        const char* when;
        uint8_t mode;
        bool dacBlack;
    } samples[] = {
        {640, "fade-in, the screen as it was", 3, false},
        {1280 + 640, "reveal", kMode19, false},
        {2560 + 2 + 640, "palette fade-out", kMode19, false},
        {3842 + 640, "music fade-out, the screen black", kMode19, true},
    };
    // Mode 0 and rate 0 match no expected value, so an action that did not run fails the checks.
    struct Seen {
        uint8_t mode = 0;
        double timerRate = 0;
        bool dacBlack = false;
    } seen[4];
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the action runs after this loop has ended; the
        // array by reference, so that the results reach the test.
        At(samples[i].milliseconds, [&seen, i] {
            seen[i].mode = host::VideoMode();
            seen[i].timerRate = host::TimerRate();
            // Starts as true, and a single entry that is not black turns it to false for good.
            seen[i].dacBlack = true;
            for (int entry = 0; entry < 256; ++entry) {
                const host::DacEntry colour = host::DacColour(entry);
                seen[i].dacBlack = seen[i].dacBlack && (colour.r | colour.g | colour.b) == 0;
            }
        });
    }
    host::PushKey(kKeyEsc);
    const int status = TitleScreenMain();
    std::filesystem::current_path(folder);

    EXPECT_EQ(status, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].mode, samples[i].mode) << samples[i].when;
        // The raised timer rate must hold from the music's fade-in until its fade-out, through
        // both palette sweeps.
        EXPECT_NEAR(seen[i].timerRate, 70, 1) << samples[i].when;
        EXPECT_EQ(seen[i].dacBlack, samples[i].dacBlack) << samples[i].when;
    }
    // The PC's timer runs at about 18.2 interrupts a second when no program has changed it.
    EXPECT_LT(host::TimerRate(), 19) << "the timer is given back";
    EXPECT_EQ(host::VideoMode(), 3);
    EXPECT_EQ(host::ConsoleTranscript(), kCredits);
    EXPECT_EQ(host::LiveBlocks(), baseline_) << "the song is released";
}

TEST_F(TitleScreenTest, FailedStartUpAllocationEndsWithOneLineAndStatus1)
{
    // Makes the first, second and third allocation fail in turn, so each run must also release
    // what the allocations before the failing one had obtained.
    for (uint32_t failing = 1; failing <= 3; ++failing) {
        ResetWithoutSound();
        ConsolePrintf("C:\\>zorv\n");
        // Clears the transcript but not the text screen: the transcript then holds only the
        // program's own message, while row 0 still shows the prompt line.
        host::ClearConsoleTranscript();
        host::FailAllocation(failing);
        EXPECT_EQ(TitleScreenMain(), 1) << "allocation " << failing;
        const std::string& transcript = host::ConsoleTranscript();
        EXPECT_FALSE(transcript.empty());
        // The first newline being the last character means exactly one line. On an empty
        // transcript both sides would be npos and agree, so the check for emptiness above is
        // needed.
        EXPECT_EQ(transcript.find('\n'), transcript.size() - 1) << transcript;
        EXPECT_EQ(host::VideoMode(), 3);
        // The mode never changed, so none is set: the screen keeps what stood on it.
        EXPECT_EQ(TextRow(0), "C:\\>zorv") << "allocation " << failing;
        EXPECT_EQ(TextRow(1) + "\n", transcript) << "allocation " << failing;
        EXPECT_EQ(DacIndexWrites(), 0);
        EXPECT_EQ(host::LiveBlocks(), baseline_) << "allocation " << failing;
    }
}

// Without its cleanup a program ended from outside could leave the display in mode 19.
TEST_F(TitleScreenTest, WithoutRoomForItsExitCleanupItDoesNotStart)
{
    // Fills the list of exit cleanups to its limit, so that the title screen's own request has to
    // be refused.
    for (ExitCleanup cleanup : kUnrelatedCleanups) {
        ASSERT_TRUE(AddExitCleanup(cleanup));
    }
    At(kFirstPassEnd, [] { host::PushKey(kKeyEsc); }); // a title screen that started ends
    const int status = TitleScreenMain();
    for (ExitCleanup cleanup : kUnrelatedCleanups) {
        // Takes the entries out again, so that the test leaves the list as it found it.
        RemoveExitCleanup(cleanup);
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(host::ConsoleTranscript(), "zORV: too many exit cleanups to start.\n");
    EXPECT_EQ(host::VideoMode(), 3);
    // No palette write and mode 3 together show that the refusal came before the display was
    // touched.
    EXPECT_EQ(DacIndexWrites(), 0);
    EXPECT_EQ(host::LiveBlocks(), baseline_);
}

} // namespace
