#include "platform/host/output/letterbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LetterboxCase {
    int outputWidth, outputHeight;
    PictureRect whole;  // LetterboxRect's
    PictureRect filled; // FilledRect's
};

class LetterboxRectTest : public testing::TestWithParam<LetterboxCase> {};

void ExpectRect(const PictureRect& seen, const PictureRect& expected, const char* rule)
{
    EXPECT_EQ(seen.x, expected.x) << rule;
    EXPECT_EQ(seen.y, expected.y) << rule;
    EXPECT_EQ(seen.width, expected.width) << rule;
    EXPECT_EQ(seen.height, expected.height) << rule;
}

TEST_P(LetterboxRectTest, PlacesTheFourThreePicture)
{
    const LetterboxCase& c = GetParam();
    ExpectRect(LetterboxRect(c.outputWidth, c.outputHeight), c.whole, "whole multiples");
    ExpectRect(FilledRect(c.outputWidth, c.outputHeight), c.filled, "filled");
}

INSTANTIATE_TEST_SUITE_P(Outputs, LetterboxRectTest,
                         testing::Values(
                             // exact multiples fill the output
                             LetterboxCase{320, 240, {0, 0, 320, 240}, {0, 0, 320, 240}},
                             LetterboxCase{960, 720, {0, 0, 960, 720}, {0, 0, 960, 720}},
                             // a little larger: the same whole multiple, centred, or all of it
                             LetterboxCase{1000, 750, {20, 15, 960, 720}, {0, 0, 1000, 750}},
                             // wide and tall outputs: bars at the sides or at the top and bottom
                             LetterboxCase{1920, 1080, {320, 60, 1280, 960}, {240, 0, 1440, 1080}},
                             LetterboxCase{800, 1200, {80, 360, 640, 480}, {0, 300, 800, 600}},
                             // just short of the next multiple stays at the smaller one
                             LetterboxCase{1279, 960, {159, 120, 960, 720}, {0, 0, 1279, 959}},
                             // a phone upright, in its device pixels
                             LetterboxCase{1170, 2532, {105, 906, 960, 720}, {0, 827, 1170, 877}},
                             // smaller than one multiple: the largest 4:3 that fits
                             LetterboxCase{300, 240, {0, 7, 300, 225}, {0, 7, 300, 225}},
                             LetterboxCase{320, 100, {93, 0, 133, 100}, {93, 0, 133, 100}},
                             // nothing to draw into
                             LetterboxCase{0, 720, {0, 0, 0, 0}, {0, 0, 0, 0}},
                             LetterboxCase{960, -1, {0, 0, 0, 0}, {0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<LetterboxCase>& output) {
                             return std::to_string(output.param.outputWidth) + "x" +
                                    (output.param.outputHeight < 0 ? "Minus" : "") +
                                    std::to_string(std::abs(output.param.outputHeight));
                         });

struct StartCase {
    int scale, usableWidth, usableHeight;
    int width, height;
};

class StartingWindowSizeTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartingWindowSizeTest, SizesTheWindow)
{
    const StartCase& c = GetParam();
    const WindowSize size = StartingWindowSize(c.scale, c.usableWidth, c.usableHeight);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Displays, StartingWindowSizeTest,
                         testing::Values(
                             // the usual start on a display with room
                             StartCase{0, 1920, 1050, 960, 720},
                             // a small display gets the largest multiple that fits
                             StartCase{0, 1024, 600, 640, 480},
                             // smaller than 320 x 240: the largest 4:3 that fits
                             StartCase{0, 300, 200, 266, 200},
                             // an asked scale that fits stands, smaller or larger than 3
                             StartCase{1, 1920, 1050, 320, 240},
                             StartCase{4, 1920, 1050, 1280, 960},
                             StartCase{4, 1280, 960, 1280, 960},
                             // one beyond the display is held to what fits, in either way
                             StartCase{5, 1024, 600, 640, 480},
                             StartCase{16, 1280, 1024, 1280, 960},
                             StartCase{4, 1279, 1024, 960, 720}, StartCase{2, 300, 200, 266, 200}),
                         [](const testing::TestParamInfo<StartCase>& start) {
                             return "Scale" + std::to_string(start.param.scale) + "On" +
                                    std::to_string(start.param.usableWidth) + "x" +
                                    std::to_string(start.param.usableHeight);
                         });

} // namespace
