// zorv --headless with a script: Enter on "@ Apply to zORV", the questionnaire typed in text
// mode, the final key, and the title screen composed again; then Esc.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/headless_run.h"

namespace {

namespace fs = std::filesystem;

// One byte per pixel, 320 by 200. A dump holds the display memory first and the palette after it,
// so a title dump is 64,000 + 768 = 64,768 bytes.
constexpr size_t kScreenBytes = 64000;
// Two bytes per cell, the character before its attribute, so the text dump is 4,000 + 768 = 4,768
// bytes.
constexpr size_t kTextBytes = 80 * 25 * 2;
// Three colour components for each of 256 palette entries.
constexpr size_t kDacBytes = 768;

// Without music the reveal ends at 1,280 ms. The keys after Enter wait in the keyboard
// buffer until the form reads them; the last one lets the form return, and a second reveal
// follows.
const char kScript[] = "wait 1300\n"
                       "dump title-before.bin\n"
                       "key enter\n"
                       "wait 50\n"
                       "type dUdE\n"
                       "key enter\n"
                       "type 23\n"
                       "key enter\n"
                       "key enter\n"
                       "type Oslo\n"
                       "key enter\n"
                       "key enter\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\n"
                       "key enter\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\n"
                       "key enter\nkey enter\nkey enter\n"
                       "type dude@example.org\n"
                       "key enter\n"
                       "key enter\n"
                       "type Game One\n"
                       "key enter\n"
                       "key enter\n"
                       "key enter\n"
                       "wait 50\n"
                       "dump form.bin\n"
                       "key space\n"
                       "wait 1400\n"
                       "dump title-after.bin\n"
                       "key esc\n";

// The answers follow kScript in order, so a change to one needs the other. The fifteen bare Enters
// after Oslo leave Country to Average Uploads empty; after the mail address, one Enter skips the
// Anon Address, one ends the list below Game One and one leaves the last question empty.
const char kApplication[] = "Dude, enter your Nick (hit Enter to abort): : dUdE\n"
                            "How old are you: : 23\n"
                            "Area Code: : \n"
                            "City: : Oslo\n"
                            "Country: : \n"
                            "Voice Phone: : \n"
                            "Group Affils: : \n"
                            "Personal Affils: : \n"
                            "What position are you applying for: : \n"
                            "Can you supply calling cards (yes/no): : \n"
                            "Can you supply releases (yes/no): : \n"
                            "Can you supply anon sites (yes/no): : \n"
                            "Can you code/crack/art (yes/no): : \n"
                            "Do you run a site (yes/no): : \n"
                            "if yes give ip, login and pass: : \n"
                            "Do you run a board (yes/no): : \n"
                            "if yes give boardname, phone # and nup: : \n"
                            "Boards you Frequent: : \n"
                            "Average Uploads/Week (MB): : \n"
                            "Email Address: : dude@example.org\n"
                            "Anon Address: : \n"
                            "List your newest warez (empty line to finish):\n"
                            "Game One\n"
                            "Impress us (WhY ShoulD WE Talk to yoU?:\n";

// At 72 characters it fits one 80-column row, so the screen test can look for it as a single row.
// The nick typed as dUdE stands in upper case in the file name.
const char kClosingLine[] =
    "Application complete.  /dcc send DUDE.APP to z3k, vorn-q, or MirGoLaN...";

// One run of the program serves the three tests, which only read its folder, status and console
// text, so they can run singly or in any order.
class FormHeadless : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        run_ = new HeadlessRun(
            RunZorvHeadless(ZORV_EXECUTABLE, {.name = "form_headless", .script = kScript}));
    }
    static void TearDownTestSuite()
    {
        // The removal takes the run itself, so it must come before the delete.
        RemoveHeadlessRun(*run_);
        delete run_;
        run_ = nullptr;
    }

    static std::vector<uint8_t> Dump(const char* name, size_t displayBytes)
    {
        std::vector<uint8_t> bytes = ReadWholeFile<std::vector<uint8_t>>(run_->folder / name);
        EXPECT_EQ(bytes.size(), displayBytes + kDacBytes) << name;
        // A wrong size has already failed the test, but EXPECT lets it go on, so the bytes are cut
        // or filled with zeros to the expected length. Callers can then index up to that length
        // without leaving the vector.
        bytes.resize(displayBytes + kDacBytes);
        return bytes;
    }

    static HeadlessRun* run_;
};

HeadlessRun* FormHeadless::run_ = nullptr;

TEST_F(FormHeadless, WritesTheApplicationForItsOwnerAlone)
{
    EXPECT_EQ(run_->status, 0);
    // Directory order is unspecified, so the names go into a set. Comparing whole sets makes an
    // extra file fail the test as much as a missing one.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(run_->folder)) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"DUDE.APP", "script.txt", "title-before.bin",
                                            "form.bin", "title-after.bin"}));
    const std::vector<uint8_t> application =
        ReadWholeFile<std::vector<uint8_t>>(run_->folder / "DUDE.APP");
    EXPECT_EQ(std::string(application.begin(), application.end()), kApplication);
    struct stat status {};
    ASSERT_EQ(stat((run_->folder / "DUDE.APP").c_str(), &status), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(FormHeadless, TheFormRunsOnTheTextScreen)
{
    const std::vector<uint8_t> form = Dump("form.bin", kTextBytes);
    std::vector<std::string> rows;
    for (size_t row = 0; row < 25; ++row) {
        std::string text;
        for (size_t column = 0; column < 80; ++column) {
            // Row 1, column 0 is at byte (1 * 80 + 0) * 2 = 160; the doubling steps over the
            // attributes.
            text += static_cast<char>(form[(row * 80 + column) * 2]);
        }
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
        // an empty string.
        rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    // The sections' last lines: each ends with an empty line, and an empty line stands
    // before the closing message.
    const std::vector<std::string> last = {"List your newest warez (empty line to finish):",
                                           "Game One",
                                           "",
                                           "Impress us (WhY ShoulD WE Talk to yoU?:",
                                           "",
                                           "",
                                           kClosingLine};
    const auto closing = std::find(rows.begin(), rows.end(), kClosingLine);
    ASSERT_NE(closing, rows.end()) << "the closing message is on the screen";
    // The comparison below starts six rows above the message; with fewer rows there, closing - 6
    // would point before the first one.
    ASSERT_GE(closing - rows.begin(), 6);
    EXPECT_EQ(std::vector<std::string>(closing - 6, closing + 1), last);

    const std::string& console = run_->console;
    // The opening lines are looked up in the console text, because the whole questionnaire takes
    // more than the screen's 25 rows.
    EXPECT_TRUE(console.starts_with("-=zORV-1996=- Application Generator...\n\n"
                                    "Dude, enter your Nick (hit Enter to abort): dUdE\n"
                                    "How old are you: 23\n"))
        << console;
    EXPECT_NE(console.find(std::string("\n\n") + kClosingLine + "\nTune by Ulm\n"),
              std::string::npos)
        << "the closing message, then after Esc the credits";
}

TEST_F(FormHeadless, TheTitleScreenComesBackAsItWas)
{
    const std::vector<uint8_t> before = Dump("title-before.bin", kScreenBytes);
    const std::vector<uint8_t> after = Dump("title-after.bin", kScreenBytes);
    // Everything but the scroller's band, which went on moving: the logo, the bars, the menu
    // with its marker still on the first entry, the title line, and the revealed palette.
    for (size_t row = 0; row < 200; ++row) {
        // Rows 83 to 101 are skipped; 82 and 102 are still compared.
        if (row >= 83 && row < 102) {
            continue;
        }
        for (size_t column = 0; column < 320; ++column) {
            ASSERT_EQ(after[row * 320 + column], before[row * 320 + column])
                << "row " << row << ", column " << column;
        }
    }
    // The three-iterator std::equal does not check the second range's length; it relies on Dump
    // having sized both vectors alike.
    EXPECT_TRUE(
        std::equal(before.begin() + kScreenBytes, before.end(), after.begin() + kScreenBytes))
        << "the palette is revealed in full again";
    // Two black palettes would be equal as well, so at least one of the 768 bytes must not be
    // zero.
    EXPECT_NE(std::count(before.begin() + kScreenBytes, before.end(), 0), kDacBytes);
}

} // namespace
