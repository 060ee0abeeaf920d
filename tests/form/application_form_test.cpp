/*
 * Drives the application form with typed keys on a virtual machine and checks what it leaves: the
 * .APP file, the console transcript, the keys not yet read and the exit cleanup slots. A test
 * collects its lines in keys_, hands them to the machine in one go and runs the form, which reads
 * them as a user's typing. The expected file is spelled out or built by EmptyApplication. Failures
 * come from the machine's fault controls, from real obstacles such as a directory or a file size
 * limit, or from a full cleanup table. The nickname rules are also tested directly, without a
 * form.
 */
#include "form/application_form.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "form/nickname.h"
#include "form_test_machine.h"
#include "platform/console.h"
#include "platform/host/machine/fault_controls.h"
#include "platform/host/machine/machine.h"
#include "platform/process.h"
#include "tests/whole_file.h"

namespace fs = std::filesystem;

namespace {

// The number gives each instance an address of its own, so the table below holds eight different
// cleanups that can be added and removed one by one.
template <int> void Unrelated() {}

// Has to match the cleanup limit: if kMaxExitCleanups grew, the entries not listed here would be
// null pointers, and if it shrank the array would not compile.
const ExitCleanup kUnrelatedCleanups[kMaxExitCleanups] = {Unrelated<0>, Unrelated<1>, Unrelated<2>,
                                                          Unrelated<3>, Unrelated<4>, Unrelated<5>,
                                                          Unrelated<6>, Unrelated<7>};

// Every test runs in a fresh directory of its own, which it leaves again with all its files.
class ApplicationFormTest : public testing::Test {
  protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "zorv-form-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so pattern holds the real directory name
        // afterwards. The old directory is noted before this, because TearDown runs even when the
        // assertion fails.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        fs::current_path(directory_);
        form_test::ResetQuietMachine();
    }

    void TearDown() override
    {
        // Steps out before the removal: a process left standing in a deleted directory could not
        // ask for its current path in the next SetUp.
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }

    // The line's last key is its Enter; the interrupted form test relies on that when it takes the
    // Enter off again.
    void Type(const std::string& line) { form_test::AddLine(keys_, line); }

    void TypeLines(std::initializer_list<std::string> lines)
    {
        for (const std::string& line : lines) {
            Type(line);
        }
    }

    void Press(uint16_t key) { keys_.push_back(key); }

    // Answers for the prompts after the nickname, and empty free-text sections.
    void TypeEmptyAnswersAndSections()
    {
        // Starts at 1 because prompt 0 is the nickname, which the test types itself. With 21
        // prompts that makes 20 empty answers, followed by one empty line to end each of the two
        // sections.
        for (int prompt = 1; prompt < kApplicationPromptCount; ++prompt) {
            Type("");
        }
        TypeLines({"", ""});
    }

    std::set<std::string> Files() const
    {
        // Looks in directory_ and not in the current directory, so a test that steps down into a
        // subdirectory still sees what appears above it.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    static std::string EmptyApplication(const std::string& nickname)
    {
        // A prompt brings its own colon and blank and the file adds another ": ", hence the
        // doubled colon. The nickname stands as typed, though the file's name is in capitals. For
        // "Dude" the whole text is 669 bytes long.
        std::string text = "Dude, enter your Nick (hit Enter to abort): : " + nickname + "\n";
        for (int prompt = 1; prompt < kApplicationPromptCount; ++prompt) {
            text += std::string(ApplicationPrompts[prompt]) + ": \n";
        }
        return text + "List your newest warez (empty line to finish):\n"
                      "Impress us (WhY ShoulD WE Talk to yoU?:\n";
    }

    // A form that kept its exit cleanup would take a slot from every later run, until a run
    // could no longer guard its file: each way through it gives the slot back.
    static void ExpectEveryExitCleanupSlotFree()
    {
        // There are as many cleanups here as slots, so a single slot still held by the form makes
        // the last addition fail. The second loop empties the table again for whoever needs a slot
        // next.
        for (ExitCleanup cleanup : kUnrelatedCleanups) {
            EXPECT_TRUE(AddExitCleanup(cleanup)) << "the form kept an exit cleanup";
        }
        for (ExitCleanup cleanup : kUnrelatedCleanups) {
            RemoveExitCleanup(cleanup);
        }
    }

    // Runs the form on the keys typed so far; answers the time by which all of them are in.
    uint64_t RunForm()
    {
        // The keys are arranged before the form starts, because the call below returns only when
        // the form is over. Tests that run several forms call TypeKeys once themselves: a second
        // RunForm would type all of keys_ again.
        const uint64_t allTyped = form_test::TypeKeys(keys_);
        RunApplicationForm();
        return allTyped;
    }

    std::vector<uint16_t> keys_;
    fs::path previous_;
    fs::path directory_;
};

constexpr char kHeader[] = "-=zORV-1996=- Application Generator...\n\n";
constexpr char kNickPrompt[] = "Dude, enter your Nick (hit Enter to abort): ";
constexpr char kSignRefusal[] = "Your nick names the file: use letters, digits and signs except\n"
                                "/ \\ : * ? \" < > + , ; = [ ] |\n";
constexpr char kDotRefusal[] = "Your nick names the file: it may not begin with a dot\n";
constexpr char kDosCutRefusal[] =
    "Your nick names the file: DOS keeps at most 8 characters, and no dot, before\nthe .APP\n";
// Broken before LPT9 to stay within 80 columns: the first line takes 78, and with " LPT9" it would
// take 83.
constexpr char kDeviceRefusal[] = "Your nick names the file: CON, PRN, AUX, NUL, CLOCK$, COM1 to "
                                  "COM9 and LPT1 to\nLPT9 name devices\n";
constexpr char kBlankRefusal[] = "Your nick names the file: it may hold no blanks\n";

TEST_F(ApplicationFormTest, WritesEveryAnswerAndBothSections)
{
    TypeLines({"dUdE",
               "23",
               "555",
               "Oslo",
               "Norway",
               "",
               "none",
               "Bov",
               "courier",
               "yes",
               "no",
               "no",
               "art",
               "yes",
               "10.0.0.1 guest guest",
               "no",
               "",
               "The Vault",
               "40",
               "dude@example.org",
               "anon@example.org"});
    // Each section runs until an empty line, so the first "" ends the list of two games and the
    // second ends the single line after it. The 'k' that follows answers the wait after the
    // closing message.
    TypeLines({"Game One", "Game Two", "", "I know things.", ""});
    Press('k');

    RunForm();

    EXPECT_EQ(Files(), std::set<std::string>{"DUDE.APP"});
    // The empty lines that end the sections are not stored, while an empty answer such as the
    // voice phone still gets its line.
    EXPECT_EQ(ReadWholeFile("DUDE.APP"), "Dude, enter your Nick (hit Enter to abort): : dUdE\n"
                                         "How old are you: : 23\n"
                                         "Area Code: : 555\n"
                                         "City: : Oslo\n"
                                         "Country: : Norway\n"
                                         "Voice Phone: : \n"
                                         "Group Affils: : none\n"
                                         "Personal Affils: : Bov\n"
                                         "What position are you applying for: : courier\n"
                                         "Can you supply calling cards (yes/no): : yes\n"
                                         "Can you supply releases (yes/no): : no\n"
                                         "Can you supply anon sites (yes/no): : no\n"
                                         "Can you code/crack/art (yes/no): : art\n"
                                         "Do you run a site (yes/no): : yes\n"
                                         "if yes give ip, login and pass: : 10.0.0.1 guest guest\n"
                                         "Do you run a board (yes/no): : no\n"
                                         "if yes give boardname, phone # and nup: : \n"
                                         "Boards you Frequent: : The Vault\n"
                                         "Average Uploads/Week (MB): : 40\n"
                                         "Email Address: : dude@example.org\n"
                                         "Anon Address: : anon@example.org\n"
                                         "List your newest warez (empty line to finish):\n"
                                         "Game One\n"
                                         "Game Two\n"
                                         "Impress us (WhY ShoulD WE Talk to yoU?:\n"
                                         "I know things.\n");
    // Unlike the file, the console shows each prompt with one colon and echoes the empty lines
    // that end the sections. After the last section one blank line is that echo and the other
    // belongs to the closing message.
    EXPECT_EQ(host::ConsoleTranscript(),
              "-=zORV-1996=- Application Generator...\n\n"
              "Dude, enter your Nick (hit Enter to abort): dUdE\n"
              "How old are you: 23\n"
              "Area Code: 555\n"
              "City: Oslo\n"
              "Country: Norway\n"
              "Voice Phone: \n"
              "Group Affils: none\n"
              "Personal Affils: Bov\n"
              "What position are you applying for: courier\n"
              "Can you supply calling cards (yes/no): yes\n"
              "Can you supply releases (yes/no): no\n"
              "Can you supply anon sites (yes/no): no\n"
              "Can you code/crack/art (yes/no): art\n"
              "Do you run a site (yes/no): yes\n"
              "if yes give ip, login and pass: 10.0.0.1 guest guest\n"
              "Do you run a board (yes/no): no\n"
              "if yes give boardname, phone # and nup: \n"
              "Boards you Frequent: The Vault\n"
              "Average Uploads/Week (MB): 40\n"
              "Email Address: dude@example.org\n"
              "Anon Address: anon@example.org\n"
              "List your newest warez (empty line to finish):\n"
              "Game One\n"
              "Game Two\n"
              "\n"
              "Impress us (WhY ShoulD WE Talk to yoU?:\n"
              "I know things.\n"
              "\n"
              "\n"
              "Application complete.  /dcc send DUDE.APP to z3k, vorn-q, or MirGoLaN...\n");
    EXPECT_FALSE(ConsoleKeyWaiting()) << "the final key was not awaited";
    ExpectEveryExitCleanupSlotFree();
}

// Even where it replaces an application that all could read: the new file is put in place
// with its own permissions.
TEST_F(ApplicationFormTest, TheFileIsForItsOwnerOnly)
{
    std::ofstream(directory_ / "DUDE.APP") << "an earlier application\n";
    // Set outright, because the mode of a newly created file depends on the umask of whoever runs
    // the tests.
    ASSERT_EQ(chmod((directory_ / "DUDE.APP").c_str(), 0644), 0);
    Type("Dude");
    TypeEmptyAnswersAndSections();
    Press('k');

    RunForm();

    struct stat status {};
    ASSERT_EQ(stat("DUDE.APP", &status), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ApplicationFormTest, ReplacesAnExistingApplicationOfTheSameName)
{
    // At 5,001 bytes it is far longer than the 669 bytes that replace it, so a file overwritten in
    // place without being cut would show a tail of 'o'.
    std::ofstream(directory_ / "DUDE.APP") << std::string(5000, 'o') << "\n";
    Type("Dude");
    TypeEmptyAnswersAndSections();
    Press('k');

    RunForm();

    EXPECT_EQ(Files(), std::set<std::string>{"DUDE.APP"});
    EXPECT_EQ(ReadWholeFile("DUDE.APP"), EmptyApplication("Dude"));
}

TEST_F(ApplicationFormTest, AnEmptyNicknameEndsTheFormAtOnce)
{
    Type("");
    // Not for the form: it must still be waiting afterwards, which shows that leaving by an empty
    // nickname skips the final wait for a key.
    Press('k');

    RunForm();

    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(host::ConsoleTranscript(), std::string(kHeader) + kNickPrompt + "\n");
    EXPECT_TRUE(ConsoleKeyWaiting()) << "a key was awaited after an empty nickname";
}

TEST_F(ApplicationFormTest, RefusesNicknamesThatAreNoPlainFileName)
{
    // The form runs one directory down, so a nickname that climbs out shows in the parent.
    fs::create_directory(directory_ / "inner");
    fs::current_path(directory_ / "inner");
    struct Refused {
        const char* nickname;
        const char* refusal;
    };
    // The table also fixes which rule wins when several are broken. "../x" is refused for its
    // slash before its leading dot, "con.txt" as a device before its inner dot, and "CON  .log"
    // for its blanks before either its device name or its dot. Reordering the checks changes these
    // messages.
    const Refused refused[] = {
        {"../x", kSignRefusal},     {"a\\b", kSignRefusal},       {"c:d", kSignRefusal},
        {"*", kSignRefusal},        {"who?", kSignRefusal},       {"\"q\"", kSignRefusal},
        {"<in", kSignRefusal},      {"out>", kSignRefusal},       {"a+b", kSignRefusal},
        {"a,b", kSignRefusal},      {"a;b", kSignRefusal},        {"a=b", kSignRefusal},
        {"[a", kSignRefusal},       {"a]", kSignRefusal},         {".", kDotRefusal},
        {"..", kDotRefusal},        {".hidden", kDotRefusal},     {"CON", kDeviceRefusal},
        {"con", kDeviceRefusal},    {"Prn", kDeviceRefusal},      {"aux", kDeviceRefusal},
        {"NUL", kDeviceRefusal},    {"COM1", kDeviceRefusal},     {"com9", kDeviceRefusal},
        {"LPT1", kDeviceRefusal},   {"lpt9", kDeviceRefusal},     {"con.txt", kDeviceRefusal},
        {"nul.", kDeviceRefusal},   {"Aux.x.y", kDeviceRefusal},  {"CLOCK$", kDeviceRefusal},
        {"clock$", kDeviceRefusal}, {"a.b", kDosCutRefusal},      {"ab.", kDosCutRefusal},
        {"a b", kBlankRefusal},     {" ", kBlankRefusal},         {"   ", kBlankRefusal},
        {"dude ", kBlankRefusal},   {"CON  .log", kBlankRefusal},
    };
    std::string expected = kHeader;
    // One form takes all the refused names, since it asks again after each refusal. The expected
    // text therefore has the header once, then prompt, echo and refusal for every name.
    for (const Refused& r : refused) {
        Type(r.nickname);
        expected += std::string(kNickPrompt) + r.nickname + "\n" + r.refusal;
    }
    // Names that only begin like a device are plain file names.
    const char* const accepted[] = {"CONSOLE", "COM0", "COM10", "LPT", "NULL", "xCON", "CLOCK"};
    // COM0 and COM10 mark the edges of the device rule: one digit from 1 to 9 must follow, and
    // nothing more before a dot or the end. Each name gets a full set of answers, as it starts a
    // form that runs to its end.
    for (const char* nickname : accepted) {
        Type(nickname);
        TypeEmptyAnswersAndSections();
        Press('k');
    }

    form_test::TypeKeys(keys_);
    // The first run uses up all the refused names and then writes CONSOLE.APP; each later run
    // begins at the next accepted name. A form that took one key too many or too few would throw
    // off those after it.
    for (size_t form = 0; form < std::size(accepted); ++form) {
        RunApplicationForm();
    }

    EXPECT_EQ(Files(), std::set<std::string>{"inner"});
    std::set<std::string> inner;
    for (const auto& entry : fs::directory_iterator(directory_ / "inner")) {
        inner.insert(entry.path().filename().string());
    }
    EXPECT_EQ(inner, (std::set<std::string>{"CONSOLE.APP", "COM0.APP", "COM10.APP", "LPT.APP",
                                            "NULL.APP", "XCON.APP", "CLOCK.APP"}));
    EXPECT_EQ(ReadWholeFile("COM0.APP"), EmptyApplication("COM0"));
    // Compares only the start, up to the prompt that CONSOLE answers; the completed forms follow
    // after it.
    EXPECT_EQ(host::ConsoleTranscript().substr(0, expected.size() + strlen(kNickPrompt)),
              expected + kNickPrompt);
}

// Codes below 32 cannot be typed, but DOS refuses them in a name all the same.
TEST(NicknameRules, ControlCodesAreRefused)
{
    EXPECT_NE(NicknameRefusal("a\tb"), nullptr);
    // 31, the highest code below the blank.
    EXPECT_NE(NicknameRefusal("\x1F"), nullptr);
    EXPECT_NE(NicknameRefusal("a|b"), nullptr);
    EXPECT_EQ(NicknameRefusal("Dude"), nullptr);
}

// A refusal follows the prompt's line on an 80-column console: broken at words, never past
// the last column.
TEST(NicknameRules, EveryRefusalFitsTheConsoleInWholeWords)
{
    // One name for each refusal, in the order sign, leading dot, blank, device and DOS cut. A new
    // rule needs a name here, or the width of its message goes unchecked.
    const char* const breaking[] = {"a|b", ".x", "a b", "CON", "ninechars"};
    for (const char* nickname : breaking) {
        const char* refusal = NicknameRefusal(nickname);
        ASSERT_NE(refusal, nullptr) << nickname;
        // NicknameRefusal answers only the part after this opening, so it is put in front here:
        // its 26 columns count towards the first line's width.
        std::istringstream lines(std::string("Your nick names the file: ") + refusal);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
            // The test for an empty line comes first, because front and back may not be called on
            // an empty string.
            EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << line;
        }
    }
}

TEST_F(ApplicationFormTest, ANicknameThatDosWouldCutIsRefusedAtOnce)
{
    // Typed past the line buffer, the nickname stops at 1019 characters.
    Type(std::string(1100, 'n'));
    // Nine characters, one more than DOS keeps, and then exactly eight, the longest name that
    // passes.
    Type("ninechars");
    Type("eightchr");
    TypeEmptyAnswersAndSections();
    Press('k');

    RunForm();

    EXPECT_EQ(Files(), std::set<std::string>{"EIGHTCHR.APP"});
    EXPECT_EQ(ReadWholeFile("EIGHTCHR.APP"), EmptyApplication("eightchr"));
    // The echo stops at 1019 as well, and the next prompt receives "ninechars" unharmed: the 81
    // surplus characters are dropped and do not run on into the following line.
    const std::string expected = std::string(kHeader) + kNickPrompt + std::string(1019, 'n') +
                                 "\n" + kDosCutRefusal + kNickPrompt + "ninechars\n" +
                                 kDosCutRefusal + kNickPrompt;
    EXPECT_EQ(host::ConsoleTranscript().substr(0, expected.size()), expected);
}

// A directory stands where the application would go: found when the file is to take its
// place, after the last answer; reported, and nothing is left.
TEST_F(ApplicationFormTest, AnApplicationThatCannotTakeItsPlaceIsReportedAndNothingIsLeft)
{
    fs::create_directory(directory_ / "DUDE.APP");
    Type("Dude");
    TypeEmptyAnswersAndSections();
    // The wait after the failure takes the 'k'. The 'z' is there to be found unread, which shows
    // that exactly one key was consumed.
    Press('k');
    Press('z');

    RunForm();

    EXPECT_EQ(Files(), std::set<std::string>{"DUDE.APP"});
    EXPECT_TRUE(fs::is_directory(directory_ / "DUDE.APP"));
    EXPECT_TRUE(fs::is_empty(directory_ / "DUDE.APP"));
    const std::string& transcript = host::ConsoleTranscript();
    const std::string failure =
        "\nCould not write DUDE.APP: " + std::string(strerror(EISDIR)) + "\n";
    // Without this check a transcript shorter than the message would make the unsigned subtraction
    // below wrap round to a huge position, and substr would throw.
    ASSERT_GE(transcript.size(), failure.size());
    EXPECT_EQ(transcript.substr(transcript.size() - failure.size()), failure) << transcript;
    EXPECT_EQ(ConsoleReadCode(), 'z') << "the key after the failure was not awaited";
    ExpectEveryExitCleanupSlotFree();
}

// Files that stand under names an unfinished application once had, a link among them, are
// not touched: the form's file gets a name no file has.
TEST_F(ApplicationFormTest, FilesUnderTemporaryLookingNamesAreLeftAlone)
{
    std::ofstream(directory_ / "target") << "the link's target\n";
    // If the form opened DUDE.$$$ as its temporary file, its writes would go through the link into
    // target, which is why the contents of target are compared afterwards.
    fs::create_symlink(directory_ / "target", directory_ / "DUDE.$$$");
    std::ofstream(directory_ / "BOB.$$$") << "Bob's own file\n";
    for (const char* nickname : {"Dude", "Bob"}) {
        Type(nickname);
        TypeEmptyAnswersAndSections();
        Press('k');
    }

    // Typed once for both forms: the first stops after its own 'k' and leaves Bob's keys to the
    // second.
    form_test::TypeKeys(keys_);
    RunApplicationForm();
    RunApplicationForm();

    EXPECT_EQ(Files(),
              (std::set<std::string>{"BOB.$$$", "BOB.APP", "DUDE.$$$", "DUDE.APP", "target"}));
    EXPECT_EQ(ReadWholeFile("target"), "the link's target\n");
    EXPECT_TRUE(fs::is_symlink(directory_ / "DUDE.$$$"));
    EXPECT_EQ(ReadWholeFile("BOB.$$$"), "Bob's own file\n");
    EXPECT_EQ(ReadWholeFile("DUDE.APP"), EmptyApplication("Dude"));
    EXPECT_EQ(ReadWholeFile("BOB.APP"), EmptyApplication("Bob"));
}

// A file size limit stands in for a full disk, refused by the system itself: each line goes
// to the disk as it is written, so the form stops at the first answer that cannot be stored.
TEST_F(ApplicationFormTest, AFullDiskStopsTheFormAtTheFirstAnswerItCannotStore)
{
    const std::string stored = "Dude, enter your Nick (hit Enter to abort): : Dude\n"
                               "How old are you: : 23\n"
                               "Area Code: : 555\n";
    TypeLines({"Dude", "23", "555", "Oslo", "Norway"});

    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the form can then report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = previous;
    // The three stored lines take 51 + 22 + 17 = 90 bytes, so the limit is 95. "City: : Oslo" with
    // its line end needs 13 more, and only 5 fit. Only the soft limit is lowered, so that it can
    // be raised again without special rights.
    limit.rlim_cur = stored.size() + 5;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    RunForm();
    // Put back before the checks, because the limit applies to every file the process writes, a
    // test report included.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(host::ConsoleTranscript(), std::string(kHeader) + kNickPrompt +
                                             "Dude\n"
                                             "How old are you: 23\n"
                                             "Area Code: 555\n"
                                             "City: Oslo\n"
                                             "\nCould not write DUDE.APP: " +
                                             strerror(EFBIG) + "\n");
    // "Norway" was already typed when the form failed at the city: its 'N' served as the key after
    // the failure, so 'o' is next.
    EXPECT_EQ(ConsoleReadCode(), 'o') << "the key after the failure was not the next one typed";
    ExpectEveryExitCleanupSlotFree();
}

TEST_F(ApplicationFormTest, AFailedCloseKeepsTheEarlierApplication)
{
    std::ofstream(directory_ / "DUDE.APP") << "the earlier application\n";
    // Every line is written without trouble and only the close fails. The earlier application
    // survives because the new file may take its place only after a successful close.
    host::FailFileClose(true);
    Type("Dude");
    TypeEmptyAnswersAndSections();
    Press('k');

    RunForm();
    host::FailFileClose(false);

    EXPECT_EQ(Files(), std::set<std::string>{"DUDE.APP"});
    EXPECT_EQ(ReadWholeFile("DUDE.APP"), "the earlier application\n");
    const std::string& transcript = host::ConsoleTranscript();
    const std::string failure = "\nCould not write DUDE.APP: " + std::string(strerror(EIO)) + "\n";
    ASSERT_GE(transcript.size(), failure.size());
    EXPECT_EQ(transcript.substr(transcript.size() - failure.size()), failure) << transcript;
    ExpectEveryExitCleanupSlotFree();
}

TEST_F(ApplicationFormTest, ADirectoryItMayNotWriteToIsReportedAtOnce)
{
    std::ofstream(directory_ / "DUDE.APP") << "the earlier application\n";
    host::FailFileCreation(true);
    Type("Dude");
    Press('k');
    // Typed to show where the form stops: the failure takes the 'k', and these digits must stay
    // unread because no second prompt appears.
    Type("23");

    RunForm();

    EXPECT_EQ(Files(), std::set<std::string>{"DUDE.APP"});
    EXPECT_EQ(ReadWholeFile("DUDE.APP"), "the earlier application\n");
    EXPECT_EQ(host::ConsoleTranscript(), std::string(kHeader) + kNickPrompt +
                                             "Dude\n"
                                             "\nCould not write DUDE.APP: Permission denied\n");
    EXPECT_EQ(ConsoleReadCode(), '2') << "the form went on after the failure";
    ExpectEveryExitCleanupSlotFree();
}

TEST_F(ApplicationFormTest, WritesNothingWhenItCannotGuardTheFile)
{
    // Without its exit cleanup an interrupted form would leave its temporary file behind.
    for (ExitCleanup cleanup : kUnrelatedCleanups) {
        // Takes every slot, so that the form's own request for one is refused.
        AddExitCleanup(cleanup);
    }
    Type("Dude");
    TypeEmptyAnswersAndSections();
    Press('k');

    RunForm();
    for (ExitCleanup cleanup : kUnrelatedCleanups) {
        RemoveExitCleanup(cleanup);
    }

    EXPECT_TRUE(Files().empty());
    const std::string& transcript = host::ConsoleTranscript();
    // The last "\n\n" is the end of the nickname's line plus the newline that opens the message,
    // so the comparison covers the message to the end of the transcript. Had nothing been
    // reported, the search would stop at the header or at a later blank line and the texts would
    // differ.
    EXPECT_EQ(transcript.substr(transcript.rfind("\n\n")),
              "\n\nCould not write DUDE.APP: too many exit cleanups\n");
}

struct WriteFailureCase {
    const char* name;
    int64_t bytesBeforeTheFailure;
};

class ApplicationWriteFailureTest : public ApplicationFormTest,
                                    public testing::WithParamInterface<WriteFailureCase> {};

TEST_P(ApplicationWriteFailureTest, LeavesTheEarlierApplicationIntact)
{
    std::ofstream(directory_ / "DUDE.APP") << "the earlier application\n";
    const int64_t budget = GetParam().bytesBeforeTheFailure;
    // For "Dude" the budget -1 becomes 669 - 1 = 668, so only the final newline is missing. A
    // budget of 300 runs out inside the line about anon sites, which covers bytes 278 to 316.
    host::FailFileWritesAfter(budget < 0 ? EmptyApplication("Dude").size() + budget : budget);
    Type("Dude");
    TypeEmptyAnswersAndSections();
    Press('k');

    RunForm();

    EXPECT_EQ(Files(), std::set<std::string>{"DUDE.APP"});
    EXPECT_EQ(ReadWholeFile("DUDE.APP"), "the earlier application\n");
    const std::string& transcript = host::ConsoleTranscript();
    const std::string failure = "\nCould not write DUDE.APP: ";
    const size_t at = transcript.find(failure);
    ASSERT_NE(at, std::string::npos) << transcript;
    // The message is followed by at least a newline, so the text must be longer than that by one
    // character or more for a reason to be there.
    EXPECT_GT(transcript.size(), at + failure.size() + 1) << "no reason given";
    // The failure text itself begins with a newline at position at, so the search starts one
    // further on. The next newline must be the transcript's last character.
    EXPECT_EQ(transcript.find('\n', at + 1), transcript.size() - 1) << "more than one line";
    EXPECT_EQ(transcript.find("Application complete."), std::string::npos);
    ExpectEveryExitCleanupSlotFree();
}

// Negative budgets count back from the whole file's size.
INSTANTIATE_TEST_SUITE_P(Budgets, ApplicationWriteFailureTest,
                         testing::Values(WriteFailureCase{"TheFirstLine", 0},
                                         WriteFailureCase{"AnAnswerLine", 300},
                                         WriteFailureCase{"TheLastByte", -1}),
                         [](const testing::TestParamInfo<WriteFailureCase>& testCase) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters and digits.
                             return std::string(testCase.param.name);
                         });

} // namespace

namespace {

struct InterruptCase {
    const char* name;
    // Out of 25 lines: the nickname, 20 answers and two lines for each section. After 1 line the
    // form waits for the age, after 20 for the last answer, and after 24 for the line that would
    // end the second section.
    int linesBeforeTheInterrupt; // of the nickname, the 20 answers and the two sections
};

class InterruptedApplicationFormTest : public ApplicationFormTest,
                                       public testing::WithParamInterface<InterruptCase> {};

// The window closed or Ctrl+C while the form waits for a line: the program ends at once,
// and neither a temporary file nor a half-written application stays behind.
TEST_P(InterruptedApplicationFormTest, LeavesNoFileBehind)
{
    std::ofstream(directory_ / "DUDE.APP") << "the earlier application\n";
    const std::vector<std::string> lines = [] {
        std::vector<std::string> all = {"Dude"};
        all.insert(all.end(), kApplicationPromptCount - 1, "an answer");
        all.insert(all.end(), {"warez", "", "because", ""});
        return all;
    }();
    for (int line = 0; line < GetParam().linesBeforeTheInterrupt; ++line) {
        Type(lines[line]);
    }
    Type("half a line"); // typed without its Enter below
    // Removes the Enter that Type added, so the form is caught with an unfinished line in its
    // buffer.
    keys_.pop_back();

    // The statement runs in a child process, which may therefore really exit, while this process
    // stays to look at the directory. The exit is requested one millisecond after the last key is
    // in, when the form can only be waiting for more. A form that returned normally would fail the
    // test.
    EXPECT_EXIT(
        {
            const uint64_t allTyped = form_test::TypeKeys(keys_);
            host::ScheduleAt(allTyped + form_test::kMillisecond, [] { host::RequestExit(130); });
            RunApplicationForm();
        },
        testing::ExitedWithCode(130), "");

    EXPECT_EQ(Files(), std::set<std::string>{"DUDE.APP"});
    // The interrupted form had already stored lines of its own, yet the earlier file keeps its
    // text, because nothing goes under the final name before the form is complete.
    EXPECT_EQ(ReadWholeFile("DUDE.APP"), "the earlier application\n");
}

INSTANTIATE_TEST_SUITE_P(Moments, InterruptedApplicationFormTest,
                         testing::Values(InterruptCase{"AtTheSecondPrompt", 1},
                                         InterruptCase{"AtTheLastPrompt", 20},
                                         InterruptCase{"InTheSecondSection", 24}),
                         [](const testing::TestParamInfo<InterruptCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
