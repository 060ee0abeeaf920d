// Memory, files and the environment as the program sees them, with their test hooks.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/platform/machine_fixture.h"

namespace {

using MemoryTest = MachineTest;

TEST_F(MemoryTest, CountsLiveBlocksAndZeroesOnRequest)
{
    void* plain = MemoryAllocate(100);
    auto* zeroed = static_cast<uint8_t*>(MemoryAllocateZeroed(70000));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(host::LiveBlocks(), 2u);
    for (int i = 0; i < 70000; ++i)
        ASSERT_EQ(zeroed[i], 0);
    MemoryRelease(plain);
    MemoryRelease(nullptr);
    MemoryRelease(zeroed);
    EXPECT_EQ(host::LiveBlocks(), 0u);
}

TEST_F(MemoryTest, TheNthAllocationFailsOnce)
{
    host::FailAllocation(2);
    void* first = MemoryAllocate(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(MemoryAllocateZeroed(8), nullptr);
    void* third = MemoryAllocate(8);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(host::LiveBlocks(), 2u);
    MemoryRelease(first);
    MemoryRelease(third);
}

class FileTest : public MachineTest {
  protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        directory = std::filesystem::temp_directory_path() /
                    ("zorv_files_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::string PathOf(const char* name) const { return (directory / name).string(); }
    static std::string Contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::filesystem::path directory;
};

TEST_F(FileTest, TextFilesAreWrittenForTheOwnerOnly)
{
    const std::string path = PathOf("ANN.APP");
    {
        std::ofstream existing(path);
        existing << "old and longer contents";
    }
    ::chmod(path.c_str(), 0644);
    PlatformFile* file = FileCreateText(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FilePrintf(file, "Nick: %s\n", "ann"));
    EXPECT_TRUE(FileClose(file));
    EXPECT_EQ(Contents(path), "Nick: ann\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(FileTest, FullDiskFailsTheWriteAndTheClose)
{
    const std::string path = PathOf("FULL.APP");
    host::FailFileWritesAfter(12);
    PlatformFile* file = FileCreateText(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FilePrintf(file, "0123456789"));
    EXPECT_FALSE(FilePrintf(file, "abcdef"));
    EXPECT_STREQ(FileLastErrorText(), std::strerror(ENOSPC));
    EXPECT_FALSE(FileClose(file));
    EXPECT_EQ(Contents(path), "0123456789ab");
}

TEST_F(FileTest, CreationFailsWhereTheDirectoryIsNotWritable)
{
    host::FailFileCreation(true);
    EXPECT_EQ(FileCreateText(PathOf("NO.APP").c_str()), nullptr);
    EXPECT_STREQ(FileLastErrorText(), std::strerror(EACCES));
    EXPECT_FALSE(std::filesystem::exists(PathOf("NO.APP")));
    EXPECT_EQ(FileCreateText(PathOf("missing/NO.APP").c_str()), nullptr);
}

TEST_F(FileTest, BinaryReadsWithSeeksFromStartAndCurrent)
{
    const std::string path = PathOf("zorv.dat");
    {
        std::ofstream data(path, std::ios::binary);
        data << "RIFF\r\n\x1A" << std::string(10, '\0') << "END";
    }
    EXPECT_EQ(FileOpenRead(PathOf("absent.dat").c_str()), nullptr);
    PlatformFile* file = FileOpenRead(path.c_str());
    ASSERT_NE(file, nullptr);
    char buffer[32] = {};
    EXPECT_EQ(FileRead(file, buffer, 7), 7);
    EXPECT_EQ(std::memcmp(buffer, "RIFF\r\n\x1A", 7), 0);  // no text-mode translation
    EXPECT_TRUE(FileSeek(file, 10, kSeekFromCurrent));
    EXPECT_EQ(FileRead(file, buffer, 32), 3);  // short at the end
    EXPECT_EQ(std::string(buffer, 3), "END");
    EXPECT_EQ(FileRead(file, buffer, 32), 0);
    EXPECT_TRUE(FileSeek(file, 2, kSeekFromStart));
    EXPECT_EQ(FileRead(file, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "FF");
    EXPECT_FALSE(FileSeek(file, -100, kSeekFromCurrent));
    EXPECT_TRUE(FileClose(file));
}

TEST_F(FileTest, RenameReplacesAndRemoveReportsAbsence)
{
    const std::string from = PathOf("a.tmp"), to = PathOf("A.APP");
    std::ofstream(from) << "new";
    std::ofstream(to) << "old";
    EXPECT_TRUE(FileRename(from.c_str(), to.c_str()));
    EXPECT_EQ(Contents(to), "new");
    EXPECT_TRUE(FileRemove(to.c_str()));
    EXPECT_FALSE(FileRemove(to.c_str()));
}

using EnvironmentTest = MachineTest;

TEST_F(EnvironmentTest, BlasterAnnouncesTheCardUnlessTheHostSaysOtherwise)
{
    ::unsetenv("BLASTER");
    EXPECT_STREQ(EnvironmentLookup("BLASTER"), "A220 I7 D1 T4");
    ::setenv("BLASTER", "A240 I5 D3", 1);
    EXPECT_STREQ(EnvironmentLookup("BLASTER"), "A240 I5 D3");
    host::SetEnvironment("BLASTER", "");
    EXPECT_STREQ(EnvironmentLookup("BLASTER"), "");  // set but empty: no card announced
    host::UnsetEnvironment("BLASTER");
    EXPECT_EQ(EnvironmentLookup("BLASTER"), nullptr);
    ::unsetenv("BLASTER");
}

TEST_F(EnvironmentTest, OverridesShadowTheHost)
{
    ::setenv("ZORV_TEST_VARIABLE", "host", 1);
    EXPECT_STREQ(EnvironmentLookup("ZORV_TEST_VARIABLE"), "host");
    host::SetEnvironment("ZORV_TEST_VARIABLE", "machine");
    const char* value = EnvironmentLookup("ZORV_TEST_VARIABLE");
    EXPECT_STREQ(EnvironmentLookup("PATH"), std::getenv("PATH"));
    EXPECT_STREQ(value, "machine");  // still valid after other lookups
    host::UnsetEnvironment("ZORV_TEST_VARIABLE");
    EXPECT_EQ(EnvironmentLookup("ZORV_TEST_VARIABLE"), nullptr);
    EXPECT_EQ(EnvironmentLookup("ZORV_NEVER_SET"), nullptr);
    ::unsetenv("ZORV_TEST_VARIABLE");
}

}  // namespace
