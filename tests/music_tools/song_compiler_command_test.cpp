// song_compiler as a program: --help on standard output wherever it stands, "--" before file
// names that start with a dash, and wrong arguments refused by name with status 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/command_run.h"

namespace {

namespace fs = std::filesystem;

// The least the tests need for a successful compile: one channel, one pattern and a note without
// an instrument.
const char kTinySongSource[] = R"(song tiny
channels 1
order 00
pattern 00
00 | C-4 .. .. ...
end
)";

// Gives each test a fresh folder holding the tiny song under a name that starts with a dash. The
// program is run there, so the tests can pass bare file names and look for the output in the same
// folder.
class SongCompilerCommand : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process number keeps test programs that run at the same time apart; removing the
        // folder first clears what an earlier run may have left under the same number.
        folder = fs::temp_directory_path() / ("song_compiler_command_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before a test runs the program.
        std::ofstream(folder / "-tiny.txt") << kTinySongSource;
    }
    void TearDown() override { fs::remove_all(folder); }

    CommandRun Run(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> command{ZORV_BINARY_DIR "/song_compiler"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunCommand(folder, command);
    }

    fs::path folder;
};

TEST_F(SongCompilerCommand, HelpGoesToStandardOutputWhereverItStands)
{
    // The last list has more names than the program takes, so --help has to win over the count of
    // arguments.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"in.txt", "--help"}, {"--help", "a", "b", "c"}}) {
        const CommandRun run = Run(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        // rfind from position 0 can match at the very start alone, so the usage has to be the
        // first thing printed.
        EXPECT_EQ(run.output.rfind("usage: song_compiler SOURCE.txt OUT.dat\n", 0), 0u)
            << run.output;
    }
}

TEST_F(SongCompilerCommand, WrongArgumentsAreRefusedByName)
{
    struct Wrong {
        std::vector<std::string> arguments;
        const char* complaint;
    };
    // Asking for help does not excuse a mistake: --help given twice is refused as well.
    for (const Wrong& wrong : {
             Wrong{{"--bogus", "in.txt", "out.dat"}, "song_compiler: unknown option --bogus\n"},
             Wrong{{"in.txt", "out.dat", "-x"}, "song_compiler: unknown option -x\n"},
             Wrong{{"--help", "--help"}, "song_compiler: --help is given twice\n"},
             Wrong{{"in.txt"}, "song_compiler: a song source and an output file, please\n"},
             Wrong{{"a", "b", "c"}, "song_compiler: a song source and an output file, please\n"},
         }) {
        const CommandRun run = Run(wrong.arguments);
        EXPECT_EQ(run.status, 2) << wrong.complaint;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, std::string(wrong.complaint) + "usage: song_compiler SOURCE.txt "
                                                             "OUT.dat\n");
    }
    // The refusal comes before any output is written, even where out.dat was named in the right
    // place.
    EXPECT_FALSE(fs::exists(folder / "out.dat"));
}

TEST_F(SongCompilerCommand, FileNamesAfterTwoDashesMayStartWithOne)
{
    // Without the two dashes these names would be taken for options, as -x is in the test above.
    const CommandRun run = Run({"--", "-tiny.txt", "-tiny.dat"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(ReadWholeFile(folder / "-tiny.dat").substr(0, 4), "RIFF");
}

} // namespace
