// The music file on the virtual PC with the real kit: the file the program ships loads and
// is given back whole, and a file cut short anywhere leaves no block allocated.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/machine/machine.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"
#include "sound/sound_start.h"
#include "tests/whole_file.h"

namespace {

namespace fs = std::filesystem;

// Runs the music loader against the kit on a simulated PC. The fixture resets the machine, starts
// the sound device from the BLASTER settings and reads the shipped file into memory; each test
// then writes a whole or shortened copy to a temporary path and loads it. Leaks show as a
// difference in live blocks before and after.
class MusicFileOnThePcTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host::ResetMachine();
        host::SetEnvironment("BLASTER", "A220 I7 D1 T4");
        SoundCardSettings settings;
        ASSERT_EQ(ReadBlasterSettings(&settings), 1);
        ASSERT_EQ(KitStartDevice(&settings), 0);
        music = ReadWholeFile<decltype(music)>(fs::path(ZORV_SOURCE_DIR) / "assets" / "zorv.dat");
        ASSERT_GT(music.size(), 12u);
        // The process id keeps test processes running at the same time from overwriting each
        // other's file.
        path = fs::temp_directory_path() / ("zorv_music_file_" + std::to_string(getpid()) + ".dat");
    }
    void TearDown() override
    {
        KitStopDevice();
        fs::remove(path);
    }

    void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    std::string music;
    fs::path path;
};

TEST_F(MusicFileOnThePcTest, ShippedMusicLoadsAndIsGivenBackWhole)
{
    Write(music);
    // Counted after the device has started, so blocks it already holds belong to the baseline.
    const uint32_t before = host::LiveBlocks();
    Song* song = LoadSong(path.c_str(), 0);
    ASSERT_NE(song, nullptr) << "code " << LoadError;
    EXPECT_NE(song->instruments[0], nullptr);
    EXPECT_NE(song->patterns[0], nullptr);
    EXPECT_GE(song->header.channelCount, 1);
    EXPECT_GT(host::LiveBlocks(), before);
    FreeSong(song);
    EXPECT_EQ(host::LiveBlocks(), before);
}

TEST_F(MusicFileOnThePcTest, FileCutShortAnywhereLeavesNothingAllocated)
{
    const uint32_t before = host::LiveBlocks();
    // Cuts fall at 12, 1009, 2006 and so on, always short of the full size. SetUp requires more
    // than 12 bytes, so at least one cut is tried.
    for (size_t cut = 12; cut < music.size(); cut += 997) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        Write(music.substr(0, cut));
        LoadError = 0;
        EXPECT_EQ(LoadSong(path.c_str(), 0), nullptr);
        EXPECT_EQ(LoadError, kLoadReadFailed);
        EXPECT_EQ(host::LiveBlocks(), before);
    }
}

} // namespace
