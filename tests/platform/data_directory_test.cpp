// The current directory over the program's data directory: reads fall through to the data
// when the current directory has no such file, everything else stays in the current one.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/files.h"
#include "platform/host/machine/data_directory.h"
#include "tests/platform/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs in a scratch folder of its own holding `here/` (the current directory) and `data/`.
class DataDirectoryTest : public MachineTest {
  protected:
    // The old current directory is noted before the switch, since TearDown must go back to it. The
    // process id and test name keep tests that run at the same time out of each other's folders.
    // Both folders must exist before the test moves into one of them.
    void SetUp() override
    {
        MachineTest::SetUp();
        start = fs::current_path();
        root = fs::temp_directory_path() /
               ("zorv_layers_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "here");
        fs::create_directories(root / "data");
        fs::current_path(root / "here");
        host::SetDataDirectory(root / "data");
    }
    // Undoes SetUp for the whole process: the data directory setting and the current directory
    // would otherwise reach later tests. The test leaves the scratch folder before removing it.
    void TearDown() override
    {
        host::SetDataDirectory({});
        fs::current_path(start);
        fs::remove_all(root);
    }
    // The path is relative to the scratch root, so a test picks the layer with `here/` or `data/`.
    // The stream is a temporary, closed when the statement ends, so a following Read finds the
    // text on disk.
    void Put(const fs::path& path, const std::string& text) const
    {
        std::ofstream(root / path, std::ios::binary) << text;
    }
    // What FileOpenRead gives for the name, or "(none)".
    static std::string Read(const char* name)
    {
        PlatformFile* file = FileOpenRead(name);
        if (file == nullptr)
            return "(none)";
        char buffer[64] = {};
        const uint16_t got = FileRead(file, buffer, sizeof buffer);
        FileClose(file);
        // The length comes from the count read, not from a NUL; a file longer than the 64 byte
        // buffer would come back cut.
        return std::string(buffer, got);
    }
    fs::path start, root;
};

TEST_F(DataDirectoryTest, ReadsComeFromTheCurrentDirectoryFirstThenTheData)
{
    Put("data/zorv.dat", "shipped");
    EXPECT_EQ(Read("zorv.dat"), "shipped");
    // The answer shows which layer won: a full path for the data's file, the bare name for one in
    // the current directory.
    EXPECT_EQ(host::FindReadable("zorv.dat"), (root / "data" / "zorv.dat").string());

    Put("here/zorv.dat", "own tune");
    EXPECT_EQ(Read("zorv.dat"), "own tune");
    EXPECT_EQ(host::FindReadable("zorv.dat"), "zorv.dat");

    EXPECT_EQ(Read("absent.dat"), "(none)");
    EXPECT_STREQ(FileLastErrorText(), std::strerror(ENOENT));
    EXPECT_EQ(host::FindReadable("absent.dat"), "");
}

TEST_F(DataDirectoryTest, AnAbsolutePathOrNoDataDirectoryReadsOnlyWhatItNames)
{
    Put("data/zorv.dat", "shipped");
    // Lies beside `here` and `data` and shares its last part with the shipped file, so a lookup
    // that tried only that last part in the data directory would wrongly find "shipped".
    const std::string elsewhere = (root / "zorv.dat").string();
    EXPECT_EQ(Read(elsewhere.c_str()), "(none)");
    EXPECT_EQ(host::DataPath(elsewhere.c_str()), "");

    host::SetDataDirectory({});
    EXPECT_EQ(Read("zorv.dat"), "(none)");
    EXPECT_EQ(host::FindReadable("zorv.dat"), "");
}

TEST_F(DataDirectoryTest, FilesAreCreatedRenamedAndRemovedInTheCurrentDirectoryOnly)
{
    Put("data/ANN.APP", "shipped");
    // An empty string asks for a file in the current directory; the call writes the made name into
    // the buffer.
    char created[64] = "";
    PlatformFile* file = FileCreateUnique(created, sizeof created);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FilePrintf(file, "Nick: ann\n"));
    EXPECT_TRUE(FileClose(file));
    EXPECT_TRUE(fs::exists(root / "here" / created));
    EXPECT_FALSE(fs::exists(root / "data" / created));
    EXPECT_TRUE(FileRename(created, "ANN.APP"));
    EXPECT_TRUE(fs::exists(root / "here" / "ANN.APP"));

    // The first removal takes the renamed file. The second must fail even though a read of the
    // same name would still find the shipped copy.
    EXPECT_TRUE(FileRemove("ANN.APP"));
    EXPECT_FALSE(FileRemove("ANN.APP")); // the data's copy is not the current directory's
    EXPECT_TRUE(fs::exists(root / "data" / "ANN.APP"));
}

// The name becomes the end of the test's name, where GoogleTest takes only letters, digits and
// underscores.
struct ProgramDataCase {
    const char* name;
    fs::path executable;
    fs::path data;
};

class ProgramDataDirectoryTest : public testing::TestWithParam<ProgramDataCase> {};

TEST_P(ProgramDataDirectoryTest, FollowsWhereTheExecutableLies)
{
    EXPECT_EQ(host::ProgramDataDirectory(GetParam().executable), GetParam().data);
}

// A program in the build tree gets the source tree's assets, even when its path goes through `..`;
// one in a `bin` folder gets `share/zorv` beside that folder; an empty path gives an empty path.
INSTANTIATE_TEST_SUITE_P(
    Places, ProgramDataDirectoryTest,
    testing::Values(ProgramDataCase{"BuildTree", fs::path(ZORV_BINARY_DIR) / "zorv",
                                    fs::path(ZORV_SOURCE_DIR) / "assets"},
                    ProgramDataCase{"BuildTreeThroughADotDot",
                                    fs::path(ZORV_BINARY_DIR) / "tests" / ".." / "zorv",
                                    fs::path(ZORV_SOURCE_DIR) / "assets"},
                    ProgramDataCase{"InstalledPrefix", "/opt/zorv/bin/zorv",
                                    "/opt/zorv/share/zorv"},
                    ProgramDataCase{"SystemPrefix", "/usr/bin/zorv", "/usr/share/zorv"},
                    ProgramDataCase{"NoExecutableKnown", "", ""}),
    [](const testing::TestParamInfo<ProgramDataCase>& place) { return place.param.name; });

TEST(RunningExecutableTest, IsThisTestBinary)
{
    EXPECT_EQ(host::RunningExecutable().filename(), "test_platform");
}

} // namespace
