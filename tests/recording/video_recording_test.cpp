// A recording whose picture goes straight into the encoder's planes: a frame of text mode
// between two of mode 19, decoded again with FFmpeg's own tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host/recording/video_recording.h"
#include "tests/command_run.h"

namespace {

// The frames of the file at 640 x 480, one byte of Y a pixel.
std::string DecodedLuma(const std::filesystem::path& file)
{
    return RunShellCommand("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt gray -")
        .output;
}

TEST(VideoRecordingTest, ModeNineteenAfterTextIsDrawnWhole)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zorv_planar_" + std::to_string(getpid()) + ".mp4");
    host::VideoRecording recording;
    std::string error;
    ASSERT_TRUE(host::StartVideoRecording(recording, file.string(), 2, 22050, error)) << error;
    ASSERT_TRUE(recording.planar);
    // Black in mode 19; white text over the whole screen; black in mode 19 again, the same
    // display as the first, which the planes held before the text was drawn into them.
    host::DisplaySnapshot black;
    black.videoMode = 0x13;
    host::DisplaySnapshot text;
    text.videoMode = 3;
    for (int index = 1; index < 256; ++index)
        text.dac[index][0] = text.dac[index][1] = text.dac[index][2] = 63;
    for (int cell = 0; cell < 80 * 25; ++cell) {
        text.memory[2 * cell] = 0xDB; // a full block
        text.memory[2 * cell + 1] = 0x0F;
    }
    const host::DisplaySnapshot* frames[] = {&black, &text, &black};
    for (uint64_t frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(host::RecordVideoFrame(recording, *frames[frame], frame, error)) << error;
    ASSERT_TRUE(host::FinishVideoRecording(recording, error)) << error;

    const std::string luma = DecodedLuma(file);
    std::filesystem::remove(file);
    constexpr size_t kFrame = 640 * 480;
    ASSERT_EQ(luma.size(), 3 * kFrame);
    for (size_t frame = 0; frame < 3; ++frame) {
        size_t bright = 0;
        for (size_t at = frame * kFrame; at < (frame + 1) * kFrame; ++at)
            bright += static_cast<uint8_t>(luma[at]) > 128;
        EXPECT_EQ(bright > kFrame / 2, frame == 1) << "frame " << frame << ": " << bright;
    }
}

} // namespace
