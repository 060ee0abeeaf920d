// The shipped music file cut short at every byte, and every byte of its RIFF header and
// chunk headers set to every other value: each load fails with a loader code or gives a song
// that plays, and afterwards every block is back and the kit holds nothing of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "sound/kit_render.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"
#include "tests/whole_file.h"

namespace {

namespace fs = std::filesystem;

constexpr SoundCardSettings kCard = {kCardSoundBlasterPro, 0, 0x220, 5, 1, 22050};
constexpr uint32_t kPlayFrames = 3 * 22050;
constexpr uint32_t kChunkFrames = 4096;
constexpr size_t kFormHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;

uint32_t LittleEndian32(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

std::vector<uint8_t> ShippedMusic()
{
    return ReadWholeFile<std::vector<uint8_t>>(fs::path(ZORV_SOURCE_DIR) / "assets" / "zorv.dat");
}

// The file's headers, the RIFF header first and then each chunk's: the damage is done one
// header at a time, so that the sweep spreads over the test runners.
struct Header {
    size_t begin;
    size_t size;
    size_t end; // where the next header starts
};

std::vector<Header> HeadersOf(const std::vector<uint8_t>& music)
{
    std::vector<Header> headers;
    if (music.size() < kFormHeaderSize)
        return headers;
    headers.push_back({0, kFormHeaderSize, kFormHeaderSize});
    for (size_t at = kFormHeaderSize; at + kChunkHeaderSize <= music.size();) {
        const size_t next = at + kChunkHeaderSize + LittleEndian32(&music[at + 4]);
        headers.push_back({at, kChunkHeaderSize, std::min(next, music.size())});
        at = next;
    }
    return headers;
}

const std::vector<Header>& ShippedHeaders()
{
    static const std::vector<Header> headers = HeadersOf(ShippedMusic());
    return headers;
}

// What a loaded song holds, so that songs loaded alike play once.
uint64_t Fingerprint(const Song& song)
{
    uint64_t hash = 14695981039346656037u;
    auto mix = [&hash](const void* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            hash = (hash ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211u;
    };
    mix(&song.header, sizeof song.header);
    for (const Instrument* instrument : song.instruments) {
        const bool present = instrument != nullptr;
        mix(&present, 1);
        if (present) {
            mix(&instrument->header, sizeof instrument->header);
            if (instrument->data != nullptr)
                mix(instrument->data, instrument->header.length);
        }
    }
    for (const Pattern* pattern : song.patterns) {
        const bool present = pattern != nullptr;
        mix(&present, 1);
        if (present)
            mix(pattern, pattern->length);
    }
    return hash;
}

class DamagedMusicFileTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host::MachineConfig config;
        config.logPorts = false;
        config.echoConsole = false;
        host::ResetMachine(config);
        ASSERT_EQ(KitStartDevice(&kCard), 0);
        music = ShippedMusic();
        ASSERT_GT(music.size(), kFormHeaderSize);
        // Memory-backed when there is such a folder: the sweeps open the file many times.
        const fs::path folder =
            ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = folder / ("zorv_damaged_music_" + std::to_string(getpid()) + ".dat");
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, music.data(), music.size()),
                  static_cast<ssize_t>(music.size()));
        blocksBefore = host::LiveBlocks();
    }

    void TearDown() override
    {
        KitStopDevice();
        ::close(descriptor);
        fs::remove(path);
    }

    // Loads the file as it now stands and plays what loads, once for each song that differs.
    // Answers the loader's code, 0 for a song.
    uint16_t LoadAndPlay()
    {
        LoadError = 0;
        Song* song = LoadSong(path.c_str(), 0);
        if (song == nullptr) {
            EXPECT_GE(LoadError, kLoadOutOfMemory);
            EXPECT_LE(LoadError, kLoadReadFailed);
            EXPECT_EQ(host::LiveBlocks(), blocksBefore);
            return LoadError;
        }
        if (songsPlayed.insert(Fingerprint(*song)).second)
            Play(song);
        FreeSong(song);
        // A voice still holding the freed samples would be caught reading them here.
        KitRender(frames.data(), kChunkFrames);
        EXPECT_EQ(host::LiveBlocks(), blocksBefore);
        return 0;
    }

    void Play(Song* song)
    {
        KitSetupVoices(song->header.channelCount, song->header.masterVolume);
        KitSetMusicVolume(255);
        ASSERT_EQ(KitPlaySong(song), 0);
        for (uint32_t done = 0; done < kPlayFrames; done += kChunkFrames)
            KitRender(frames.data(), kChunkFrames);
        KitStopSong();
    }

    std::vector<uint8_t> music;
    fs::path path;
    int descriptor = -1;
    uint32_t blocksBefore = 0;
    std::set<uint64_t> songsPlayed;
    std::vector<int16_t> frames = std::vector<int16_t>(2 * kChunkFrames);
};

TEST_F(DamagedMusicFileTest, WholeFileLoadsAndPlays)
{
    EXPECT_EQ(LoadAndPlay(), 0);
}

// Each case damages one header: cuts the file at every byte from that header up to the next
// one, or sets each of its bytes to every other value.
class DamagedHeaderTest : public DamagedMusicFileTest,
                          public ::testing::WithParamInterface<size_t> {
  protected:
    const Header& header() const { return ShippedHeaders()[GetParam()]; }
};

TEST_P(DamagedHeaderTest, FileCutAtEveryByteFailsAsAShortRead)
{
    for (size_t cut = header().end; cut-- > header().begin;) {
        ASSERT_EQ(::ftruncate(descriptor, static_cast<off_t>(cut)), 0);
        ASSERT_EQ(LoadAndPlay(), kLoadReadFailed) << "cut at " << cut;
        ASSERT_EQ(host::LiveBlocks(), blocksBefore) << "cut at " << cut;
    }
}

TEST_P(DamagedHeaderTest, EveryValueOfEveryByteFailsOrPlays)
{
    const bool formHeader = header().begin == 0;
    for (size_t at = header().begin; at < header().begin + header().size; ++at) {
        for (int value = 0; value < 256; ++value) {
            if (value == music[at])
                continue;
            const uint8_t byte = static_cast<uint8_t>(value);
            ASSERT_EQ(::pwrite(descriptor, &byte, 1, static_cast<off_t>(at)), 1);
            const uint16_t code = LoadAndPlay();
            ASSERT_EQ(host::LiveBlocks(), blocksBefore) << "byte " << at << " set to " << value;
            const bool formType = formHeader && (at < 4 || at >= 8);
            if (formType) {
                EXPECT_EQ(code, kLoadNotDsmf) << "byte " << at << " set to " << value;
            }
            // A chunk whose id names no known kind is passed over, and the rest still loads.
            if (!formHeader && at < header().begin + 4) {
                EXPECT_EQ(code, 0) << "byte " << at << " set to " << value;
            }
        }
        ASSERT_EQ(::pwrite(descriptor, &music[at], 1, static_cast<off_t>(at)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedMusic, DamagedHeaderTest,
                         ::testing::Range<size_t>(0, ShippedHeaders().size()),
                         [](const ::testing::TestParamInfo<size_t>& header) {
                             return header.param == 0 ? std::string("RiffHeader")
                                                      : "Chunk" + std::to_string(header.param);
                         });

} // namespace
