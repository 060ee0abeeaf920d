// The built-in logo record: its header, the palette that the whole title screen draws with,
// and the pixels that the reveal brings up.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>

#include "assets/builtin_picture.h"

namespace {

// Three pointers split the one record into header, palette and pixels, which follow each other in
// that order. word() reads two-byte header fields, and entry() turns a palette index into a
// Colour, whose brightness is the plain sum of its three intensities. The palette tests compare
// those sums, and the last test takes each pixel through entry() to its brightness to judge the
// rim of the logo.
struct Colour {
    int r, g, b;
    int brightness() const { return r + g + b; }
    bool operator==(const Colour&) const = default;
};

// GoogleTest finds this by the namespace of Colour, so it must stay beside the struct; a failed
// comparison then prints (13, 35, 30) in place of raw bytes.
void PrintTo(const Colour& c, std::ostream* out)
{
    *out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const uint8_t* header = BuiltInPictureBytes();
const uint8_t* palette = BuiltInPictureBytes() + kBuiltInPictureHeaderBytes;
const uint8_t* pixels =
    BuiltInPictureBytes() + kBuiltInPictureHeaderBytes + kBuiltInPicturePaletteBytes;

Colour entry(int index)
{
    // Three bytes an entry in the order red, green, blue: entry 15 is bytes 45 to 47.
    return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

int word(int offset)
{
    // Low byte first, so 198 is stored as 198, 0.
    return header[offset] | header[offset + 1] << 8;
}

TEST(BuiltInPicture, HeaderCarriesThePcxValues)
{
    struct Field {
        const char* name;
        int offset, size, value;
    };
    const Field fields[] = {
        {"manufacturer", 0, 1, 0x0A},
        {"version", 1, 1, 5},
        {"encoding", 2, 1, 1},
        {"bits per pixel", 3, 1, 8},
        {"xmin", 4, 2, 0},
        {"ymin", 6, 2, 0},
        {"xmax", 8, 2, 198},
        {"ymax", 10, 2, 78},
        {"h resolution", 12, 2, 150},
        {"v resolution", 14, 2, 150},
        {"reserved", 64, 1, 0},
        {"planes", 65, 1, 1},
        {"bytes per line", 66, 2, 198},
        {"palette type", 68, 2, 1},
        {"h screen", 70, 2, 0},
        {"v screen", 72, 2, 0},
    };
    // A size of 1 compares the single byte; the other fields are read as words.
    for (const Field& field : fields)
        EXPECT_EQ(field.size == 1 ? header[field.offset] : word(field.offset), field.value)
            << field.name;
    // The header repeats the first 16 palette entries at offset 16, scaled from six bits to eight.
    // Entry 15, (13, 35, 30), must stand at offsets 61 to 63 as 52, 140, 120.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(header[16 + i], palette[i] * 4) << "16-colour palette byte " << i;
    // Starts right after the last field of the table, the word at 72 and 73.
    for (int i = 74; i < kBuiltInPictureHeaderBytes; ++i)
        EXPECT_EQ(header[i], 0) << "filler byte " << i;
}

TEST(BuiltInPicture, FixedPaletteEntries)
{
    const std::pair<int, Colour> fixed[] = {
        {0, {0, 0, 0}},     {208, {0, 0, 0}},   {255, {63, 63, 63}},
        {15, {13, 35, 30}}, {71, {41, 62, 57}}, {37, {23, 44, 39}},
    };
    for (const auto& [index, colour] : fixed)
        EXPECT_EQ(entry(index), colour) << "entry " << index;
}

TEST(BuiltInPicture, PaletteIsSixBitWithOneBlackPairAndOneWhite)
{
    for (int i = 0; i < 256; ++i) {
        const Colour c = entry(i);
        EXPECT_TRUE(c.r <= 63 && c.g <= 63 && c.b <= 63) << "entry " << i;
        // The reveal starts with 0 and 208 and ends with white only if no other entry ties them.
        if (i != 0 && i != 208) {
            EXPECT_GT(c.brightness(), 0) << "entry " << i << " is black";
        }
        // White sums to 189, the most that six-bit intensities can reach, and the strict
        // comparison keeps every other entry below it.
        if (i != 255) {
            EXPECT_LT(c.brightness(), entry(255).brightness()) << "entry " << i;
        }
    }
}

TEST(BuiltInPicture, FontShadesAreBlueGreensFromDarkToLight)
{
    // These are the values the font's glyphs may use besides 0 and 255, listed by rising
    // brightness and not by index. A change to one of these palette entries therefore changes the
    // lettering too.
    const int shades[] = {153, 40, 146, 7, 73, 55};
    int previous = 0;
    for (int index : shades) {
        const Colour c = entry(index);
        EXPECT_GT(c.brightness(), previous) << "entry " << index << " is no lighter";
        EXPECT_TRUE(c.g > c.r && c.b > c.r) << "entry " << index << " is not a blue-green";
        previous = c.brightness();
    }
}

TEST(BuiltInPicture, LogoUsesEveryEntryButTheUnusedBlackAndWhite)
{
    // The set keeps each index once, and comparing whole sets works both ways: an index that no
    // pixel uses fails, and so does a single pixel of 208 or 255.
    std::set<int> used(pixels, pixels + kBuiltInPictureWidth * kBuiltInPictureHeight);
    std::set<int> expected;
    for (int i = 0; i < 256; ++i)
        if (i != 208 && i != 255)
            expected.insert(i);
    EXPECT_EQ(used, expected);
}

TEST(BuiltInPicture, LogoSitsOnBlackWithADarkRim)
{
    // The edge of the picture is background, and every pixel that touches the background is
    // from the dim end of the palette, so the wordmark has its dark outline all round.
    const int width = kBuiltInPictureWidth, height = kBuiltInPictureHeight;
    auto at = [&](int x, int y) { return pixels[y * width + x]; };
    for (int x = 0; x < width; ++x)
        EXPECT_TRUE(at(x, 0) == 0 && at(x, height - 1) == 0) << "column " << x;
    for (int y = 0; y < height; ++y)
        EXPECT_TRUE(at(0, y) == 0 && at(width - 1, y) == 0) << "row " << y;
    // The outermost pixels are left out so that all four neighbours lie inside the picture.
    // Diagonal neighbours do not count as touching.
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
            if (at(x - 1, y) == 0 || at(x + 1, y) == 0 || at(x, y - 1) == 0 || at(x, y + 1) == 0) {
                // The limit is 13 + 35 + 30 = 78. Background pixels pass through here as well,
                // with a brightness of 0.
                EXPECT_LT(entry(at(x, y)).brightness(), entry(15).brightness())
                    << "bright pixel at " << x << "," << y << " touches the background";
            }
}

} // namespace
