// Memory, files and the environment as the program sees them, with their test hooks.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/platform/machine_fixture.h"
#include "tests/whole_file.h"

namespace {

using MemoryTest = MachineTest;

TEST_F(MemoryTest, CountsLiveBlocksAndZeroesOnRequest)
{
    void* plain = MemoryAllocate(100);
    // 70000 is more than 16 bits can hold: a size cut to 16 bits would give only 4464 bytes, and
    // the loop below checks up to the last one asked for.
    auto* zeroed = static_cast<uint8_t*>(MemoryAllocateZeroed(70000));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(host::LiveBlocks(), 2u);
    for (int i = 0; i < 70000; ++i)
        ASSERT_EQ(zeroed[i], 0);
    MemoryRelease(plain);
    // Releasing null must not change the count: three releases for two blocks still end at zero.
    MemoryRelease(nullptr);
    MemoryRelease(zeroed);
    EXPECT_EQ(host::LiveBlocks(), 0u);
}

TEST_F(MemoryTest, TheNthAllocationFailsOnce)
{
    // Plain and zeroed allocations share one count, so the second call fails although it is the
    // first zeroed one. The third succeeds without the hook being cleared, and the failed call
    // adds no live block.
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

// Gives each test an empty directory of its own, named after the process and the test. TearDown
// removes it with whatever is left inside, so tests need not delete their files.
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
    // A new file of a unique name in the test's directory; path takes the name made.
    PlatformFile* CreateUnique(char (&path)[256]) const
    {
        // The closing slash makes the text a directory prefix, to which FileCreateUnique adds the
        // name in the same buffer. Taking the array by reference keeps sizeof at 256 instead of
        // the size of a pointer.
        std::snprintf(path, sizeof path, "%s/", directory.c_str());
        return FileCreateUnique(path, sizeof path);
    }
    std::filesystem::path directory;
};

TEST_F(FileTest, UniqueFilesAreNewEightThreeNamesForTheOwnerOnly)
{
    const std::string existing = PathOf("ANN.APP");
    std::ofstream(existing) << "an earlier file";
    std::string paths[2];
    for (std::string& path : paths) {
        char name[256];
        PlatformFile* file = CreateUnique(name);
        ASSERT_NE(file, nullptr) << FileLastErrorText();
        EXPECT_TRUE(FilePrintf(file, "Nick: %s\n", "ann"));
        EXPECT_TRUE(FileClose(file));
        // Copied because the buffer ends with this round, while the two names are compared after
        // the loop.
        path = name;
        EXPECT_EQ(std::filesystem::path(path).parent_path(), directory);
        const std::string leaf = std::filesystem::path(path).filename().string();
        // Eight characters, a dot and three more make 12. The next check puts the dot four from
        // the end, so a leaf of 12 has it at index 8; a leaf without a dot fails there too.
        EXPECT_LE(leaf.size(), 12u) << leaf;
        EXPECT_EQ(leaf.find('.'), leaf.size() - 4) << leaf;
        EXPECT_EQ(ReadWholeFile(path), "Nick: ann\n");
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The mask drops the file type bits and keeps the permissions: reading and writing for the
        // owner, nothing for anyone else.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_EQ(ReadWholeFile(existing), "an earlier file");
}

// Whatever stands under the name drawn, a file of someone's or a link planted there, is
// left alone: the next name is drawn instead.
TEST_F(FileTest, UniqueFilesNeverOpenAnExistingNameNorFollowALink)
{
    const std::string target = PathOf("target");
    for (bool link : {false, true}) {
        std::ofstream(target) << "the link's target";
        // The seed makes the draw repeatable. This first creation only reveals which name comes
        // first; it is then removed and something else is put under it. Seeding with 7 again makes
        // the second creation meet that name first.
        host::SeedUniqueFileNames(7);
        char drawn[256];
        ASSERT_TRUE(FileClose(CreateUnique(drawn)));
        std::filesystem::remove(drawn);
        // The link leads to a file that exists, so following it would write "answers" over the
        // target's text, which the check of the target would show.
        if (link)
            std::filesystem::create_symlink(target, drawn);
        else
            std::ofstream(drawn) << "someone's file";

        host::SeedUniqueFileNames(7);
        char created[256];
        PlatformFile* file = CreateUnique(created);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FilePrintf(file, "answers"));
        EXPECT_TRUE(FileClose(file));
        EXPECT_STRNE(created, drawn);
        EXPECT_EQ(ReadWholeFile(created), "answers");
        EXPECT_EQ(ReadWholeFile(drawn), link ? "the link's target" : "someone's file");
        EXPECT_EQ(std::filesystem::is_symlink(drawn), link);
        EXPECT_EQ(ReadWholeFile(target), "the link's target");
        std::filesystem::remove(drawn);
        std::filesystem::remove(created);
    }
}

// From one seed each creation takes the first of its names still free; once a hundred of
// them are taken the next creation gives up and says the names exist.
TEST_F(FileTest, UniqueFilesGiveUpAfterAHundredNamesTaken)
{
    // Seeding again in each round restarts the same sequence of names. Round 0 takes the first,
    // round 1 finds that one taken and gets the second, and round 99 gets the hundredth after 99
    // collisions.
    for (int taken = 0; taken < 100; ++taken) {
        host::SeedUniqueFileNames(7);
        char path[256];
        PlatformFile* file = CreateUnique(path);
        ASSERT_NE(file, nullptr) << "name " << taken;
        EXPECT_TRUE(FileClose(file));
    }
    host::SeedUniqueFileNames(7);
    char path[256];
    EXPECT_EQ(CreateUnique(path), nullptr);
    EXPECT_STREQ(FileLastErrorText(), std::strerror(EEXIST));
    // Still exactly a hundred entries, so the creation that gave up left nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              100);
}

TEST_F(FileTest, FullDiskFailsTheWriteAndTheClose)
{
    // Twelve bytes are allowed: the first text uses ten, and of the second only "ab" fits before
    // the write fails. The close fails as well, so a caller who checks only the close still learns
    // that the file is incomplete.
    host::FailFileWritesAfter(12);
    char path[256];
    PlatformFile* file = CreateUnique(path);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FilePrintf(file, "0123456789"));
    EXPECT_FALSE(FilePrintf(file, "abcdef"));
    EXPECT_STREQ(FileLastErrorText(), std::strerror(ENOSPC));
    EXPECT_FALSE(FileClose(file));
    EXPECT_EQ(ReadWholeFile(path), "0123456789ab");
}

// The system's own refusal, a file size limit standing in for a full disk: each text is
// handed to the system before FilePrintf returns, so the one that does not fit fails there.
TEST_F(FileTest, AWriteTheSystemRefusesFailsAtOnce)
{
    char path[256];
    PlatformFile* file = CreateUnique(path);
    ASSERT_NE(file, nullptr);
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default this signal ends the process when a write goes past the limit. Ignored, it lets
    // the write fail with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = previous;
    // The first text is 11 bytes and fits in 16; both together are 22 and do not. Lowering only
    // the soft limit lets the old value be put back without special rights.
    limit.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The results and the reason are kept and checked only after the limit and the handler are
    // restored, because the limit holds for every file this process writes. The reason is copied
    // before later calls can replace it.
    const bool first = FilePrintf(file, "0123456789\n");
    const bool second = FilePrintf(file, "abcdefghij\n");
    const std::string reason = FileLastErrorText();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(reason, std::strerror(EFBIG));
    // The limit is lifted by now, yet the close still fails: the earlier failed write is not
    // forgotten.
    EXPECT_FALSE(FileClose(file));
}

TEST_F(FileTest, ACloseThatFailsIsReported)
{
    char path[256];
    PlatformFile* written = CreateUnique(path);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(FilePrintf(written, "all of it"));
    // Both handles are open on the same file before the hook is set, so only their closes meet it.
    // The written one reports EIO although its write succeeded.
    PlatformFile* read = FileOpenRead(path);
    ASSERT_NE(read, nullptr);
    host::FailFileClose(true);
    EXPECT_FALSE(FileClose(written));
    EXPECT_STREQ(FileLastErrorText(), std::strerror(EIO));
    EXPECT_TRUE(FileClose(read)) << "a file only read has nothing to lose";
    host::FailFileClose(false);
}

TEST_F(FileTest, CreationFailsWhereTheDirectoryIsNotWritable)
{
    char path[256];
    host::FailFileCreation(true);
    EXPECT_EQ(CreateUnique(path), nullptr);
    EXPECT_STREQ(FileLastErrorText(), std::strerror(EACCES));
    host::FailFileCreation(false);
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    // Here the system itself refuses, since the directory does not exist; the case before it came
    // from the hook.
    std::snprintf(path, sizeof path, "%s/missing/", directory.c_str());
    EXPECT_EQ(FileCreateUnique(path, sizeof path), nullptr);
    // An empty prefix needs 13 bytes and only 8 are there. The buffer must stay as it was.
    char small[8] = "";
    EXPECT_EQ(FileCreateUnique(small, sizeof small), nullptr) << "no room for the name";
    EXPECT_STREQ(small, "");
}

// The made name takes up to 13 bytes after the directory, its closing NUL among them: a
// buffer of exactly that size takes it, one byte less takes nothing and creates nothing.
TEST_F(FileTest, UniqueFileNamesFitABufferOfThirteenBytesPastTheDirectory)
{
    const std::string prefix = directory.string() + "/";
    const size_t exact = prefix.size() + 13;
    // Eight bytes beyond the permitted size are filled with 'x', so a write past the end shows up
    // at path[exact] while still inside the vector.
    std::vector<char> path(exact + 8, 'x');
    // The extra byte copies the closing NUL; without it the prefix would run on into the filler.
    std::memcpy(path.data(), prefix.c_str(), prefix.size() + 1);
    // One byte short. The prefix must survive the refusal, because the next call uses the same
    // buffer without filling it again.
    EXPECT_EQ(FileCreateUnique(path.data(), static_cast<uint16_t>(exact - 1)), nullptr);
    EXPECT_STREQ(FileLastErrorText(), std::strerror(ENAMETOOLONG));
    EXPECT_EQ(std::string(path.data()), prefix);
    EXPECT_TRUE(std::filesystem::is_empty(directory));

    PlatformFile* file = FileCreateUnique(path.data(), static_cast<uint16_t>(exact));
    ASSERT_NE(file, nullptr) << FileLastErrorText();
    EXPECT_TRUE(FileClose(file));
    // The directory plus 12 characters: the made name fills the buffer, with the last byte left
    // for the NUL.
    EXPECT_EQ(std::strlen(path.data()), exact - 1);
    EXPECT_EQ(path[exact], 'x') << "nothing written past the buffer";
}

TEST_F(FileTest, BinaryReadsWithSeeksFromStartAndCurrent)
{
    const std::string path = PathOf("zorv.dat");
    {
        // The inner block closes the stream, so all 20 bytes are in the file before it is opened
        // for reading.
        std::ofstream data(path, std::ios::binary);
        data << "RIFF\r\n\x1A" << std::string(10, '\0') << "END";
    }
    EXPECT_EQ(FileOpenRead(PathOf("absent.dat").c_str()), nullptr);
    PlatformFile* file = FileOpenRead(path.c_str());
    ASSERT_NE(file, nullptr);
    char buffer[32] = {};
    EXPECT_EQ(FileRead(file, buffer, 7), 7);
    EXPECT_EQ(std::memcmp(buffer, "RIFF\r\n\x1A", 7), 0); // no text-mode translation
    // From position 7 this skips the ten NULs to 17, leaving three of the 20 bytes for a read that
    // asks for 32. After that a read gives 0.
    EXPECT_TRUE(FileSeek(file, 10, kSeekFromCurrent));
    EXPECT_EQ(FileRead(file, buffer, 32), 3); // short at the end
    EXPECT_EQ(std::string(buffer, 3), "END");
    EXPECT_EQ(FileRead(file, buffer, 32), 0);
    EXPECT_TRUE(FileSeek(file, 2, kSeekFromStart));
    EXPECT_EQ(FileRead(file, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "FF");
    // The position is 4 here, so going back 100 would land before the start of the file and is
    // refused.
    EXPECT_FALSE(FileSeek(file, -100, kSeekFromCurrent));
    EXPECT_TRUE(FileClose(file));
}

TEST_F(FileTest, RenameReplacesAndRemoveReportsAbsence)
{
    // The target already exists with other text, so the rename has to replace it and not fail. The
    // second removal then finds nothing under that name.
    const std::string from = PathOf("a.tmp"), to = PathOf("A.APP");
    std::ofstream(from) << "new";
    std::ofstream(to) << "old";
    EXPECT_TRUE(FileRename(from.c_str(), to.c_str()));
    EXPECT_EQ(ReadWholeFile(to), "new");
    EXPECT_TRUE(FileRemove(to.c_str()));
    EXPECT_FALSE(FileRemove(to.c_str()));
}

TEST_F(FileTest, ObserverHearsOfEachFilePutInPlaceAndNotOfAFailedRename)
{
    std::vector<std::string> finished;
    // The observer is given the new name, not the old one. The second rename fails because its
    // source has gone, and the list stays at one entry.
    host::ObserveFinishedFiles([&finished](const std::string& name) { finished.push_back(name); });
    const std::string from = PathOf("b.tmp"), to = PathOf("B.APP");
    std::ofstream(from) << "answers";
    EXPECT_TRUE(FileRename(from.c_str(), to.c_str()));
    EXPECT_FALSE(FileRename(from.c_str(), to.c_str())); // gone already
    EXPECT_EQ(finished, std::vector<std::string>{to});
}

using EnvironmentTest = MachineTest;

TEST_F(EnvironmentTest, BlasterAnnouncesTheCardUnlessTheHostSaysOtherwise)
{
    ::unsetenv("BLASTER");
    // With nothing set on the host or the machine, the lookup supplies this default itself.
    EXPECT_STREQ(EnvironmentLookup("BLASTER"), "A220 I7 D1 T4");
    ::setenv("BLASTER", "A240 I5 D3", 1);
    EXPECT_STREQ(EnvironmentLookup("BLASTER"), "A240 I5 D3");
    host::SetEnvironment("BLASTER", "");
    EXPECT_STREQ(EnvironmentLookup("BLASTER"), ""); // set but empty: no card announced
    // The host's "A240 I5 D3" is still set at this point, so a null answer shows that unsetting
    // hides the host's value and does not bring it back.
    host::UnsetEnvironment("BLASTER");
    EXPECT_EQ(EnvironmentLookup("BLASTER"), nullptr);
    ::unsetenv("BLASTER");
}

TEST_F(EnvironmentTest, OverridesShadowTheHost)
{
    ::setenv("ZORV_TEST_VARIABLE", "host", 1);
    EXPECT_STREQ(EnvironmentLookup("ZORV_TEST_VARIABLE"), "host");
    host::SetEnvironment("ZORV_TEST_VARIABLE", "machine");
    // The pointer is kept across a lookup of another name and read only afterwards, so the lookups
    // must not share one buffer that each call overwrites.
    const char* value = EnvironmentLookup("ZORV_TEST_VARIABLE");
    EXPECT_STREQ(EnvironmentLookup("PATH"), std::getenv("PATH"));
    EXPECT_STREQ(value, "machine"); // still valid after other lookups
    host::UnsetEnvironment("ZORV_TEST_VARIABLE");
    EXPECT_EQ(EnvironmentLookup("ZORV_TEST_VARIABLE"), nullptr);
    EXPECT_EQ(EnvironmentLookup("ZORV_NEVER_SET"), nullptr);
    ::unsetenv("ZORV_TEST_VARIABLE");
}

} // namespace
