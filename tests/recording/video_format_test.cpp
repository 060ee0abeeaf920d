// The formats by the file's extension, and the video's size at each scale.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/recording/video_formats.h"
#include "platform/host/recording/video_picture.h"

namespace {

// Looks up recording formats by path and checks the muxer and sound encoder each one carries, then
// the picture size computed for several scales. The tests are tables or short lists of inputs, and
// most checks print the path or scale so that a failure names its row.
TEST(VideoFormatTest, ChosenByTheExtensionInAnyCase)
{
    struct Case {
        const char* path;
        const char* muxer; // nullptr: none
    };
    // Only the last extension counts, so "x.mkv.png" has no format, and neither does a bare "mkv"
    // or a name that is nothing but ".mkv".
    const Case cases[] = {
        {"run.mkv", "matroska"}, {"a/b.MP4", "mp4"}, {"x.webm", "webm"}, {"x.WebP", "webp"},
        {"x.gif", "gif"},        {"x.avi", nullptr}, {"mkv", nullptr},   {".mkv", nullptr},
        {"x.mkv.png", nullptr},  {"x.mk", nullptr},
    };
    for (const Case& c : cases) {
        const host::VideoFormat* format = host::VideoFormatOf(c.path);
        if (c.muxer == nullptr) {
            EXPECT_EQ(format, nullptr) << c.path;
            continue;
        }
        // Stops the test here, since the next line reads through the pointer.
        ASSERT_NE(format, nullptr) << c.path;
        EXPECT_STREQ(format->muxer, c.muxer) << c.path;
    }
}

TEST(VideoFormatTest, TheLibrariesHereWriteEveryFormat)
{
    // The whole string is compared, so the order and the separators count too.
    EXPECT_EQ(host::WritableVideoExtensions(), ".mkv, .mp4, .webm, .webp, .gif");
}

TEST(VideoFormatTest, OnlyTheVideosHaveSound)
{
    for (const char* path : {"a.mkv", "a.mp4", "a.webm"})
        EXPECT_NE(host::VideoFormatOf(path)->soundEncoder, nullptr) << path;
    for (const char* path : {"a.webp", "a.gif"})
        EXPECT_EQ(host::VideoFormatOf(path)->soundEncoder, nullptr) << path;
}

TEST(VideoSizeTest, WholeScalesOfTheMonitorsPicture)
{
    struct Case {
        int scale, width, height, aspectWidth, aspectHeight;
        bool odd;
    };
    // Scale 1 keeps 200 lines with 5:6 pixels, which show as 200 * 6 / 5 = 240. From scale 2 on
    // the pixels are square and each step adds 320 x 240, so 2560 x 1920 makes the largest scale
    // 8.
    const Case cases[] = {
        {1, 320, 200, 5, 6, true},
        {2, 640, 480, 1, 1, false},
        {3, 960, 720, 1, 1, true},
        {4, 1280, 960, 1, 1, false},
        {host::kLargestVideoScale, 2560, 1920, 1, 1, false},
    };
    for (const Case& c : cases) {
        const host::VideoSettings size = host::VideoSizeAt(c.scale);
        EXPECT_EQ(size.width, c.width) << c.scale;
        EXPECT_EQ(size.height, c.height) << c.scale;
        EXPECT_EQ(size.pixelAspectWidth, c.aspectWidth) << c.scale;
        EXPECT_EQ(size.pixelAspectHeight, c.aspectHeight) << c.scale;
        EXPECT_EQ(size.oddScale, c.odd) << c.scale;
    }
}

} // namespace
