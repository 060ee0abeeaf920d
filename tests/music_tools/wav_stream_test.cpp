// zorv-render's WAV writer: blocks of frames in order behind the header, whatever the length,
// and a failed write that says why and leaves no part-written file, nor removes a device.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/output/wav_file.h"
#include "tests/whole_file.h"
#include "tools/zorv_render/wav_stream.h"

namespace {

namespace fs = std::filesystem;

// Sample n of the stream: every value differs from its neighbours in both bytes, and half
// are negative.
int16_t SampleAt(uint32_t n)
{
    return static_cast<int16_t>(n * 257u + 1u);
}

// Hands out the stream's samples in order, however the writer asks for them.
FrameSource CountingSource()
{
    return [next = uint32_t{0}](int16_t* frames, uint32_t count) mutable {
        for (uint32_t i = 0; i < 2 * count; ++i)
            frames[i] = SampleAt(next++);
    };
}

class WavStreamTest : public testing::TestWithParam<uint32_t> {
  protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("zorv_wav_stream_" + std::to_string(getpid()) + "_" +
                                               std::to_string(GetParam()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// One frame, exactly a 16384-frame block, a block and a bit, several blocks and a bit.
TEST_P(WavStreamTest, WritesTheHeaderThenEveryFrameInOrderLittleEndian)
{
    const uint32_t frames = GetParam();
    const fs::path path = folder_ / "out.wav";
    std::string error;
    ASSERT_TRUE(WriteWavStream(path.string(), frames, 22050, CountingSource(), error)) << error;

    const auto bytes = ReadWholeFile<std::vector<uint8_t>>(path);
    ASSERT_EQ(bytes.size(), host::kWavHeaderBytes + 4u * frames);
    const auto header = host::WavHeader(4 * frames, 22050);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    for (uint32_t n = 0; n < 2 * frames; ++n) {
        const uint16_t expected = static_cast<uint16_t>(SampleAt(n));
        const uint8_t* at = &bytes[host::kWavHeaderBytes + 2 * n];
        ASSERT_EQ(at[0] | at[1] << 8, expected) << "sample " << n;
    }
}

// Through a link of its own to /dev/full, so that the device is never at stake.
TEST_P(WavStreamTest, AFullDiskSaysSoAndLeavesTheDeviceAlone)
{
    const fs::path full = folder_ / "full.wav";
    fs::create_symlink("/dev/full", full);
    std::string error;
    EXPECT_FALSE(WriteWavStream(full.string(), GetParam() + 1, 22050, CountingSource(), error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(full));
}

INSTANTIATE_TEST_SUITE_P(Lengths, WavStreamTest, testing::Values(0u, 1u, 16384u, 16385u, 50000u),
                         [](const testing::TestParamInfo<uint32_t>& length) {
                             return std::to_string(length.param) + "Frames";
                         });

// A file that cannot grow past 1000 bytes: the write fails part way, and the part is removed.
TEST(WavStreamFailureTest, APartWrittenFileIsRemoved)
{
    const fs::path path = fs::temp_directory_path() / ("zorv_cut_" + std::to_string(getpid()));
    auto cutShort = [&path] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written = WriteWavStream(path.string(), 1000, 22050, CountingSource(), error);
        std::exit(!written && error.find("File too large") != std::string::npos && !fs::exists(path)
                      ? 0
                      : 1);
    };
    EXPECT_EXIT(cutShort(), testing::ExitedWithCode(0), "");
    fs::remove(path);
}

TEST(WavStreamFailureTest, AFolderThatIsNotThereSaysSo)
{
    const std::string path = (fs::temp_directory_path() / "zorv_no_such_folder" / "a.wav").string();
    std::string error;
    EXPECT_FALSE(WriteWavStream(path, 10, 22050, CountingSource(), error));
    EXPECT_EQ(error, "cannot create " + path + ": No such file or directory");
}

} // namespace
