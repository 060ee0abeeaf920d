// The built-in font record: its header and the rules its glyphs keep so that the title screen,
// which draws rows 0 to 17 of each, shows them whole.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "assets/builtin_font.h"

namespace {

// Each test reads the record through glyph(), which steps over the header to the 16 by 19 bytes of
// one character, and takes its characters from codes(). rowHasInk() reduces a row to whether it
// has a nonzero byte, and the checks on blank rows and on look-alike glyphs build on that.
constexpr int kFirst = 32, kWidth = 16, kHeight = 19, kDrawnRows = 18;

const uint8_t* glyph(int code)
{
    // Glyphs lie in code order from 32, so 'A' (65) is at index 33. The code must be one that
    // codes() lists, as no range is checked here.
    return BuiltInFontBytes() + kBuiltInFontHeaderBytes + (code - kFirst) * kBuiltInFontGlyphBytes;
}

bool rowHasInk(int code, int row)
{
    for (int c = 0; c < kWidth; ++c)
        if (glyph(code)[row * kWidth + c] != 0)
            return true;
    return false;
}

std::string codes()
{
    std::string all;
    for (int code = kFirst; code < kFirst + kBuiltInFontGlyphCount; ++code)
        all += static_cast<char>(code);
    return all;
}

TEST(BuiltInFont, Header)
{
    EXPECT_EQ(std::memcmp(BuiltInFontBytes(), "VGACH", 5), 0);
    EXPECT_EQ(BuiltInFontBytes()[5], kFirst);
    EXPECT_EQ(BuiltInFontBytes()[6], kWidth);
    EXPECT_EQ(BuiltInFontBytes()[7], kHeight);
    EXPECT_EQ(BuiltInFontBytes()[8], kBuiltInFontGlyphCount);
}

TEST(BuiltInFont, GlyphsUseOnlyTheFontShades)
{
    const std::set<int> shades = {0, 7, 40, 55, 73, 146, 153, 255};
    for (char ch : codes())
        for (int i = 0; i < kBuiltInFontGlyphBytes; ++i)
            EXPECT_TRUE(shades.count(glyph(ch)[i])) << "'" << ch << "' byte " << i;
}

TEST(BuiltInFont, WhichRowsCarryInk)
{
    const std::string blank = " $%&<>";
    for (char ch : codes()) {
        const bool tall = std::isdigit(ch) || std::isupper(ch) || ch == '!' || ch == '?';
        bool ink = false;
        for (int row = 0; row < kHeight; ++row)
            ink = ink || rowHasInk(ch, row);
        EXPECT_FALSE(rowHasInk(ch, 0)) << "'" << ch << "' draws in row 0";
        // Checked both ways: a capital must reach row 18, and a comma must stay out of it.
        EXPECT_EQ(rowHasInk(ch, kHeight - 1), tall) << "'" << ch << "' row 18";
        EXPECT_EQ(ink, blank.find(ch) == std::string::npos) << "'" << ch << "'";
    }
}

TEST(BuiltInFont, GlyphsDifferInTheRowsTheScreenShows)
{
    std::string drawn;
    // The find() ends the rows once a character is in, so none is added twice and later compared
    // with itself. Blank glyphs stay out because they are all alike.
    for (char ch : codes())
        for (int row = 1; row < kDrawnRows && drawn.find(ch) == std::string::npos; ++row)
            if (rowHasInk(ch, row))
                drawn += ch;
    // Each pair is compared once over 18 * 16 = 288 bytes, so a difference in row 18 alone does
    // not count.
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_NE(std::memcmp(glyph(drawn[i]), glyph(drawn[j]), kDrawnRows * kWidth), 0)
                << "'" << drawn[i] << "' and '" << drawn[j] << "' look the same on screen";
}

} // namespace
