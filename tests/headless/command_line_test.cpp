// zorv's command line: --help on standard output, options in any order, and every option
// that is unknown, repeated, missing its value, given a wrong one or meant for the other
// frontend refused with status 2, named on standard error above the usage.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/command_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the built zorv program with one set of arguments at a time and judges it by its exit
// status, standard output and standard error. Each table row pairs arguments with the complaint
// they should cause, and the parameterised fixture makes each row a test with its own scratch
// folder. The test body branches on whether a complaint is expected. Help has a separate test,
// because the table's accepting branch looks at nothing but the status.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* complaint; // the first line on standard error; nullptr: accepted
};

// Limits are probed just outside the range: 0 and 3601 for 1 to 3600, 9 for 1 to 8.
// UnknownBesideHelp puts --help first and still expects a refusal, so an unknown option outranks
// help. The accepted rows carry --seconds 1 so that the run ends by itself.
const CommandLineCase kCommandLineCases[] = {
    {"SecondsAfterHeadless", {"--headless", "--seconds", "1"}, nullptr},
    {"SecondsBeforeHeadless", {"--seconds", "1", "--headless"}, nullptr},
    {"Unknown", {"--bogus"}, "zorv: unknown option --bogus"},
    {"UnknownBesideHelp", {"--help", "--bogus"}, "zorv: unknown option --bogus"},
    {"UnknownAfterGoodOnes", {"--headless", "--seconds", "1", "-x"}, "zorv: unknown option -x"},
    {"ValueGivenTwice",
     {"--seconds", "1", "--headless", "--seconds", "2"},
     "zorv: --seconds is given twice"},
    {"FlagGivenTwice",
     {"--headless", "--seconds", "1", "--headless"},
     "zorv: --headless is given twice"},
    {"WindowOptionGivenTwice", {"--scale", "2", "--scale", "2"}, "zorv: --scale is given twice"},
    {"ValueMissing", {"--scale"}, "zorv: --scale wants a number from 1 to 16"},
    {"FileNameMissing", {"--headless", "--seconds", "1", "--wav"}, "zorv: --wav wants a file name"},
    {"ScaleTooSmall", {"--scale", "0"}, "zorv: --scale wants a number from 1 to 16, not 0"},
    {"ScalingUnknown",
     {"--scaling", "smooth"},
     "zorv: --scaling wants sharp or nearest, not smooth"},
    {"SecondsTooMany",
     {"--headless", "--seconds", "3601"},
     "zorv: --seconds wants a whole number from 1 to 3600, not 3601"},
    {"SecondsNone",
     {"--headless", "--seconds", "0"},
     "zorv: --seconds wants a whole number from 1 to 3600, not 0"},
    {"SecondsNotWhole",
     {"--headless", "--seconds", "1.5"},
     "zorv: --seconds wants a whole number from 1 to 3600, not 1.5"},
    {"WindowOptionHeadless",
     {"--headless", "--seconds", "1", "--fullscreen"},
     "zorv: --fullscreen is for the window, not --headless"},
    {"HeadlessOptionInTheWindow", {"--wav", "x.wav"}, "zorv: --wav needs --headless"},
    {"VideoInTheWindow", {"--video", "x.mkv"}, "zorv: --video needs --headless"},
    {"RecordHeadless",
     {"--headless", "--seconds", "1", "--record", "x.mkv"},
     "zorv: --record is for the window, not --headless"},
    {"VideoScaleTooLarge",
     {"--headless", "--seconds", "1", "--video", "x.mkv", "--video-scale", "9"},
     "zorv: --video-scale wants a number from 1 to 8, not 9"},
    {"VideoScaleWithoutAVideo",
     {"--headless", "--seconds", "1", "--video-scale", "2"},
     "zorv: --video-scale needs --video or --record"},
    {"HeadlessWithoutAnEnd",
     {"--headless", "--wav", "x.wav"},
     "zorv: --headless ends with its --script or after --seconds N; give one"},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {
  protected:
    void SetUp() override
    {
        // The process id separates cases running side by side in different processes; the case
        // name separates those run in one process.
        folder = fs::temp_directory_path() /
                 ("zorv_command_line_" + std::to_string(getpid()) + "_" + GetParam().name);
        // Process ids come round again, so leftovers of a run that died before TearDown are
        // cleared first.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    CommandRun Run(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> command{ZORV_BINARY_DIR "/zorv"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunCommand(folder, command);
    }

    fs::path folder;
};

TEST_P(CommandLineTest, AcceptsOrRefusesNamingTheOption)
{
    const CommandLineCase& which = GetParam();
    const CommandRun run = Run(which.arguments);
    // This branch must return: the comparison with complaint below would otherwise read a null C
    // string.
    if (which.complaint == nullptr) {
        EXPECT_EQ(run.status, 0) << run.errors;
        return;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "") << "the program ran";
    // With no newline, find gives npos and substr keeps the whole text, so a single unfinished
    // line still compares.
    const std::string firstLine = run.errors.substr(0, run.errors.find('\n'));
    EXPECT_EQ(firstLine, which.complaint);
    // The leading newline demands that the usage starts a line of its own below the complaint.
    EXPECT_NE(run.errors.find("\nusage: zorv "), std::string::npos) << run.errors;
}

// gtest appends these names to the test's name, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& param) { return std::string(param.param.name); });

// --help wherever it stands, even where a headless run would want more, answers on standard
// output with status 0 and runs nothing.
TEST(CommandLineHelpTest, AnswersOnStandardOutput)
{
    const fs::path folder =
        fs::temp_directory_path() / ("zorv_command_line_help_" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The first element spells out its type because the list's element type is deduced from it;
    // the bare braces after it then convert.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                      {"--headless", "--help"},
                                                      {"--seconds", "1", "--help", "--headless"}}) {
        std::vector<std::string> command{ZORV_BINARY_DIR "/zorv"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const CommandRun run = RunCommand(folder, command);
        // The sizes 1, 2 and 4 differ, so the number printed tells which list failed.
        EXPECT_EQ(run.status, 0) << arguments.size();
        EXPECT_EQ(run.errors, "");
        // Searching backwards from position 0 can match only at the very start, so this means
        // "begins with".
        EXPECT_EQ(run.output.rfind("usage: zorv ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("--help "), std::string::npos);
    }
    fs::remove_all(folder);
}

} // namespace
