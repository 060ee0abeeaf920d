// Scaling the presented frame up: the axis maps, the blend of two pixels, and whole rows of
// small pictures.
#include "platform/host/output/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct AxisCase {
    const char* name;
    PictureScaling scaling;
    int targetCount, sourceCount;
    std::vector<int> source;
    std::vector<int> blend;
};

class MapAxisTest : public testing::TestWithParam<AxisCase> {};

TEST_P(MapAxisTest, GivesEachTargetPixelItsSourceAndBlend)
{
    const AxisCase& axis = GetParam();
    AxisMap map;
    MapAxis(map, axis.scaling, axis.targetCount, axis.sourceCount);
    EXPECT_EQ(map.source, axis.source);
    EXPECT_EQ(std::vector<int>(map.blend.begin(), map.blend.end()), axis.blend);
}

constexpr PictureScaling kSharp = PictureScaling::kSharp;
constexpr PictureScaling kNearest = PictureScaling::kNearest;

INSTANTIATE_TEST_SUITE_P(
    SmallAxes, MapAxisTest,
    testing::Values(
        // whole-number scales repeat each pixel, either way
        AxisCase{"SharpThreeTimes", kSharp, 6, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0}},
        AxisCase{"NearestThreeTimes", kNearest, 6, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0}},
        // 2.5: prescaled to 4, the middle pixel sits halfway between prescaled pixels 1 and 2
        AxisCase{"SharpTwoAndAHalf", kSharp, 5, 2, {0, 0, 0, 1, 1}, {0, 0, 128, 0, 0}},
        // nearest gives the one source pixel 2 target pixels and the other 3
        AxisCase{"NearestTwoAndAHalf", kNearest, 5, 2, {0, 0, 1, 1, 1}, {0, 0, 0, 0, 0}},
        // below 2 nothing is prescaled: linear between the centres, held at the edges
        AxisCase{"SharpOneAndAHalf", kSharp, 3, 2, {0, 0, 1}, {0, 128, 0}},
        // smaller than the source
        AxisCase{"SharpHalf", kSharp, 2, 4, {0, 2}, {128, 128}},
        AxisCase{"NearestHalf", kNearest, 2, 4, {1, 3}, {0, 0}},
        // nothing to map
        AxisCase{"SharpEmptyTarget", kSharp, 0, 4, {}, {}},
        AxisCase{"NearestEmptySource", kNearest, 3, 0, {0, 0, 0}, {0, 0, 0}}),
    [](const testing::TestParamInfo<AxisCase>& axis) { return std::string(axis.param.name); });

// The sharp map against the same scaling worked out another way: the target pixel's
// centre in source pixels, pulled towards the nearer source centre so that only the last
// 1/prescale of a pixel before a boundary blends, then read linearly.
struct Reading {
    int source;
    double blend;
};

Reading SharpReading(int i, int targetCount, int sourceCount)
{
    const double prescale = std::max(1, targetCount / sourceCount);
    const double texel = (i + 0.5) * sourceCount / targetCount;
    const double whole = std::floor(texel);
    const double fromCentre = texel - whole - 0.5;
    const double region = 0.5 - 0.5 / prescale;
    const double pulled =
        whole + (fromCentre - std::clamp(fromCentre, -region, region)) * prescale + 0.5;
    double left = std::floor(pulled - 0.5);
    double blend = pulled - 0.5 - left;
    if (left < 0) {
        return {0, 0};
    }
    if (left >= sourceCount - 1) {
        return {sourceCount - 1, 0};
    }
    if (blend > 1 - 1.0 / 256) {
        left += 1;
        blend = 0;
    }
    return {static_cast<int>(left), blend};
}

struct SizeCase {
    int targetCount, sourceCount;
};

class SharpAxisTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SharpAxisTest, BlendsOnlyAtBoundariesAsLinearScalingOfThePrescaledAxis)
{
    const SizeCase& size = GetParam();
    AxisMap map;
    MapAxis(map, kSharp, size.targetCount, size.sourceCount);
    ASSERT_EQ(map.source.size(), static_cast<size_t>(size.targetCount));
    for (int i = 0; i < size.targetCount; ++i) {
        const Reading expected = SharpReading(i, size.targetCount, size.sourceCount);
        const size_t at = static_cast<size_t>(i);
        EXPECT_EQ(map.source[at], expected.source) << "target pixel " << i;
        EXPECT_NEAR(map.blend[at] / 256.0, expected.blend, 1.0 / 256) << "target pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, SharpAxisTest,
                         testing::Values(SizeCase{720, 200}, SizeCase{960, 320},
                                         SizeCase{1080, 200}, SizeCase{1024, 320},
                                         SizeCase{720, 400}, SizeCase{960, 640},
                                         SizeCase{1200, 200}, SizeCase{77, 10}),
                         [](const testing::TestParamInfo<SizeCase>& size) {
                             return std::to_string(size.param.sourceCount) + "To" +
                                    std::to_string(size.param.targetCount);
                         });

TEST(SharpAxis, WholeNumberScalesGiveExactPixels)
{
    for (const SizeCase size : {SizeCase{960, 320}, SizeCase{600, 200}, SizeCase{1280, 640},
                                SizeCase{320, 320}, SizeCase{4800, 320}}) {
        AxisMap map;
        MapAxis(map, kSharp, size.targetCount, size.sourceCount);
        const int scale = size.targetCount / size.sourceCount;
        for (int i = 0; i < size.targetCount; ++i) {
            ASSERT_EQ(map.source[static_cast<size_t>(i)], i / scale) << size.targetCount;
            ASSERT_EQ(map.blend[static_cast<size_t>(i)], 0) << size.targetCount << " at " << i;
        }
    }
}

struct BlendCase {
    const char* name;
    uint32_t first, next, weight, expected;
};

class BlendPixelsTest : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendPixelsTest, MixesEachChannelAlone)
{
    const BlendCase& blend = GetParam();
    EXPECT_EQ(BlendPixels(blend.first, blend.next, blend.weight), blend.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, BlendPixelsTest,
    testing::Values(BlendCase{"NoneOfNext", 0xFF123456u, 0xFFFFFFFFu, 0, 0xFF123456u},
                    BlendCase{"HalfBlackHalfWhite", 0xFF000000u, 0xFFFFFFFFu, 128, 0xFF7F7F7Fu},
                    BlendCase{"AlmostAllNext", 0xFF000000u, 0xFFFFFFFFu, 255, 0xFFFEFEFEu},
                    // no channel spills into its neighbour, either way
                    BlendCase{"RedIntoGreen", 0xFFFF0000u, 0xFF00FF00u, 64, 0xFFBF3F00u},
                    BlendCase{"BlueIntoRed", 0xFF0000FFu, 0xFFFF0000u, 192, 0xFFBF003Fu},
                    // alpha is a channel like the others: opaque stays opaque
                    BlendCase{"AlphaToo", 0x00FFFFFFu, 0xFF000000u, 128, 0x7F7F7F7Fu},
                    BlendCase{"OpaqueStaysOpaque", 0xFF204060u, 0xFF604020u, 77, 0xFF33404Cu}),
    [](const testing::TestParamInfo<BlendCase>& blend) { return std::string(blend.param.name); });

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

std::vector<std::vector<uint32_t>> ScaleWhole(PictureScaling scaling, int targetWidth,
                                              int targetHeight, const std::vector<uint32_t>& frame,
                                              int sourceWidth, int sourceHeight)
{
    PictureScaler scaler;
    LayOutScaler(scaler, scaling, targetWidth, targetHeight, sourceWidth, sourceHeight);
    std::vector<uint32_t> target(static_cast<size_t>(targetWidth) * targetHeight);
    DrawScaledRows(scaler, frame.data(), 0, targetHeight, target.data(),
                   static_cast<size_t>(targetWidth));
    std::vector<std::vector<uint32_t>> rows;
    for (int y = 0; y < targetHeight; ++y) {
        const auto row = target.begin() + static_cast<ptrdiff_t>(y) * targetWidth;
        rows.emplace_back(row, row + targetWidth);
    }
    return rows;
}

// 2 x 2 to 5 x 5: the middle pixel straddles both boundaries and mixes all four equally;
// the middle of an edge mixes the two beside it; the corners are exact.
TEST(DrawScaledRows, BlendsTheBoundaryPixelsOfASmallPicture)
{
    const std::vector<uint32_t> frame = {kRed, kGreen, kBlue, kWhite};
    const auto rows = ScaleWhole(kSharp, 5, 5, frame, 2, 2);

    EXPECT_EQ(rows[0][0], kRed);
    EXPECT_EQ(rows[0][1], kRed);
    EXPECT_EQ(rows[0][4], kGreen);
    EXPECT_EQ(rows[4][0], kBlue);
    EXPECT_EQ(rows[4][4], kWhite);
    EXPECT_EQ(rows[0][2], BlendPixels(kRed, kGreen, 128));
    EXPECT_EQ(rows[2][0], BlendPixels(kRed, kBlue, 128));
    EXPECT_EQ(rows[2][2],
              BlendPixels(BlendPixels(kRed, kGreen, 128), BlendPixels(kBlue, kWhite, 128), 128));
}

// The mode 19 frame at 3 x 3.6 (960 x 720): every column exact; down the picture each frame
// row in its turn, 2 or 3 rows of it exactly, and between two of them 1 or 2 rows blending
// them, never 3 or 4 rows of one frame row beside 3 of the next as nearest gives.
TEST(DrawScaledRows, ShowsAModeNineteenFrameAtThreeByThreePointSixInEvenRows)
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 200;
    std::vector<uint32_t> frame(kWidth * kHeight);
    for (size_t i = 0; i < frame.size(); ++i) {
        // the column in red and green; rows black and white in turn, in blue
        const uint32_t column = static_cast<uint32_t>(i % kWidth);
        const uint32_t rowBlue = (i / kWidth) % 2 == 0 ? 0x00 : 0xFF;
        frame[i] = 0xFF000000u | column << 8 | rowBlue;
    }
    const auto rows = ScaleWhole(kSharp, 960, 720, frame, kWidth, kHeight);
    std::vector<int> exactRuns;
    std::vector<int> blendRuns;
    constexpr uint32_t kBlended = 0x100;
    uint32_t lastBlue = 0x200; // none yet
    for (const std::vector<uint32_t>& row : rows) {
        for (size_t x = 0; x < row.size(); ++x) {
            ASSERT_EQ(row[x] >> 8 & 0xFFFF, x / 3) << "column " << x;
        }
        const uint32_t blue = row[0] & 0xFF;
        const bool exact = blue == 0x00 || blue == 0xFF;
        std::vector<int>& runs = exact ? exactRuns : blendRuns;
        const bool sameRun = blue == lastBlue || (!exact && lastBlue == kBlended);
        if (sameRun) {
            ++runs.back();
        } else {
            runs.push_back(1);
        }
        lastBlue = exact ? blue : kBlended;
    }
    ASSERT_EQ(exactRuns.size(), static_cast<size_t>(kHeight));
    EXPECT_EQ(blendRuns.size(), static_cast<size_t>(kHeight - 1));
    EXPECT_EQ(*std::min_element(exactRuns.begin(), exactRuns.end()), 2);
    EXPECT_EQ(*std::max_element(exactRuns.begin(), exactRuns.end()), 3);
    EXPECT_EQ(*std::max_element(blendRuns.begin(), blendRuns.end()), 2);
}

// A target pixel as the axis maps give it: the source row's pixels blended across, and then
// with the next row's the same way.
uint32_t ReferencePixel(const PictureScaler& scaler, const std::vector<uint32_t>& frame, int x,
                        int y)
{
    const auto across = [&](int row) {
        const size_t at = static_cast<size_t>(x);
        const uint32_t* pixels = frame.data() + static_cast<size_t>(row) * scaler.sourceWidth;
        const int column = scaler.columns.source[at];
        const uint32_t pixel = pixels[column];
        return scaler.columns.blend[at] == 0
                   ? pixel
                   : BlendPixels(pixel, pixels[column + 1], scaler.columns.blend[at]);
    };
    const size_t at = static_cast<size_t>(y);
    const int row = scaler.rows.source[at];
    return scaler.rows.blend[at] == 0
               ? across(row)
               : BlendPixels(across(row), across(row + 1), scaler.rows.blend[at]);
}

// A target row that blends two frame rows reads both from the same frame: none is left
// over from a row scaled for another frame. Across, 2 to 3 pixels is no whole number, where
// rows scaled across are kept for the rows below them.
TEST(DrawScaledRows, BeginScaledFrameForgetsTheRowsOfTheFrameBefore)
{
    PictureScaler scaler;
    LayOutScaler(scaler, kSharp, 3, 5, 2, 2);
    ASSERT_EQ(scaler.columns.repeat, 0);
    const std::vector<uint32_t> before = {kRed, kGreen, kBlue, kWhite};
    const std::vector<uint32_t> after = {kWhite, kBlue, kGreen, kRed};
    std::vector<uint32_t> target(3 * 5);
    DrawScaledRows(scaler, before.data(), 2, 3, target.data(), 3);
    BeginScaledFrame(scaler);
    DrawScaledRows(scaler, after.data(), 2, 3, target.data(), 3);
    DrawScaledRows(scaler, after.data(), 0, 1, target.data(), 3);
    for (const int y : {0, 2}) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(target[static_cast<size_t>(y * 3 + x)], ReferencePixel(scaler, after, x, y))
                << "at " << x << ", " << y;
        }
    }
}

struct BandCase {
    const char* name;
    PictureScaling scaling;
    int targetWidth, targetHeight, sourceWidth, sourceHeight;
};

class DrawScaledRowsTest : public testing::TestWithParam<BandCase> {};

// Bands drawn one after another into a target whose rows stand apart by more than their
// width, as a window's image may: every row of each band is the pixels the maps give, in
// whatever band it falls, beginning or ending at a blended row or in a run of copies; and
// the rows outside the bands, and the pixels past each row's end, are left alone.
TEST_P(DrawScaledRowsTest, DrawsEachBandAsTheMapsGiveIt)
{
    const BandCase& size = GetParam();
    std::vector<uint32_t> frame(static_cast<size_t>(size.sourceWidth) * size.sourceHeight);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8 & 0xFFFFFF);
    }
    PictureScaler scaler;
    LayOutScaler(scaler, size.scaling, size.targetWidth, size.targetHeight, size.sourceWidth,
                 size.sourceHeight);
    constexpr uint32_t kUntouched = 0x00ABCDEFu;
    const size_t pitch = static_cast<size_t>(size.targetWidth) + 3;
    std::vector<uint32_t> target(pitch * size.targetHeight, kUntouched);
    // Bands of 1 to 7 rows with gaps of 0 to 2 between them.
    std::vector<bool> drawn(static_cast<size_t>(size.targetHeight), false);
    for (int first = 0, band = 0; first < size.targetHeight; ++band) {
        const int last = std::min(size.targetHeight, first + 1 + band % 7);
        DrawScaledRows(scaler, frame.data(), first, last, target.data(), pitch);
        for (int y = first; y < last; ++y) {
            drawn[static_cast<size_t>(y)] = true;
        }
        first = last + band % 3;
    }
    for (int y = 0; y < size.targetHeight; ++y) {
        for (int x = 0; x < size.targetWidth + 3; ++x) {
            const uint32_t expected = drawn[static_cast<size_t>(y)] && x < size.targetWidth
                                          ? ReferencePixel(scaler, frame, x, y)
                                          : kUntouched;
            ASSERT_EQ(target[static_cast<size_t>(y) * pitch + static_cast<size_t>(x)], expected)
                << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DrawScaledRowsTest,
    testing::Values(BandCase{"SharpModeNineteenInto960x720", kSharp, 960, 720, 320, 200},
                    BandCase{"SharpTextInto960x720", kSharp, 960, 720, 640, 400},
                    BandCase{"NearestModeNineteenInto960x720", kNearest, 960, 720, 320, 200},
                    BandCase{"SharpModeNineteenInto1280x960", kSharp, 1280, 960, 320, 200},
                    BandCase{"NearestModeNineteenInto640x480", kNearest, 640, 480, 320, 200},
                    // whole-number scales across of widths that are no multiple of 4
                    BandCase{"SharpThreeTimesAcrossAnOddWidth", kSharp, 231, 40, 77, 10},
                    BandCase{"SharpSixTimesAcrossAnOddWidth", kSharp, 462, 35, 77, 10},
                    BandCase{"SharpSmallerThanTheSource", kSharp, 100, 75, 320, 200},
                    BandCase{"NearestSmallerThanTheSource", kNearest, 100, 75, 320, 200}),
    [](const testing::TestParamInfo<BandCase>& size) { return std::string(size.param.name); });

} // namespace
