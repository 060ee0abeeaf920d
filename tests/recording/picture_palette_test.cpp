// A picture as 256 colours: exact when it has no more, the commonest kept when it has.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/recording/encoding/picture_palette.h"

namespace {

struct PalettePicture {
    std::vector<uint8_t> indices;
    uint32_t palette[256] = {};
};

PalettePicture InPalette(const std::vector<uint32_t>& pixels, int width)
{
    PalettePicture out;
    const int height = static_cast<int>(pixels.size()) / width;
    // Rows a few bytes wider than the picture, as an encoder's frame may keep them.
    const int pitch = width + 3;
    out.indices.assign(static_cast<size_t>(pitch * height), 0);
    host::PicturePalette(pixels.data(), width, height, out.indices.data(), pitch, out.palette);
    std::vector<uint8_t> packed;
    for (int y = 0; y < height; ++y)
        packed.insert(packed.end(), out.indices.begin() + y * pitch,
                      out.indices.begin() + y * pitch + width);
    out.indices = packed;
    return out;
}

TEST(PicturePaletteTest, AFewColoursStayExact)
{
    const std::vector<uint32_t> pixels = {0xFF102030, 0xFF102030, 0xFFFFFFFF,
                                          0xFF000000, 0xFF102030, 0xFF3F0000};
    const PalettePicture out = InPalette(pixels, 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(out.palette[out.indices[i]], pixels[i]) << i;
}

TEST(PicturePaletteTest, AboveTwoHundredAndFiftySixTheRareGoToTheNearest)
{
    // 256 colours used twice each, then 44 used once, each one step off a common colour.
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 256; ++i)
        pixels.insert(pixels.end(), 2, 0xFF000000u | i << 16 | (255 - i) << 8 | 0x40);
    for (uint32_t i = 0; i < 44; ++i)
        pixels.push_back(0xFF000000u | (i * 5) << 16 | (255 - i * 5) << 8 | 0x41);
    const PalettePicture out = InPalette(pixels, 4);
    for (size_t i = 0; i < 512; ++i)
        EXPECT_EQ(out.palette[out.indices[i]], pixels[i]) << i;
    for (uint32_t i = 0; i < 44; ++i)
        EXPECT_EQ(out.palette[out.indices[512 + i]], pixels[512 + i] - 1) << i;
}

} // namespace
