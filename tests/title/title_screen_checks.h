// What the composed title screen must show, checked alike by the tests that run the entry in
// process and by the headless run of zorv.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "assets/builtin_font.h"
#include "assets/builtin_picture.h"
#include "assets/texts.h"

inline constexpr char kCredits[] = "Tune by Ulm\nMusic code by Gravik\nLogo by Dorvatel\n"
                                   "Font by Stemmar\n\nLoader coded by KarN\n   -=zORV-1995=-   \n";

// The built-in font's pixel for a character, upper-cased as the font draws it.
inline uint8_t BuiltInGlyphPixel(char character, int row, int column)
{
    const int code = std::toupper(static_cast<unsigned char>(character));
    return BuiltInFontBytes()[9 + (code - 32) * 304 + row * 16 + column];
}

// The 18 drawn rows of every cell of text at (x, y) on a 320 x 200 screen.
inline void ExpectBuiltInText(const uint8_t* screen, const std::string& text, int x, int y)
{
    for (size_t k = 0; k < text.size(); ++k) {
        for (int r = 0; r < 18; ++r) {
            for (int c = 0; c < 16; ++c) {
                ASSERT_EQ(screen[(y + r) * 320 + x + 16 * static_cast<int>(k) + c],
                          BuiltInGlyphPixel(text[k], r, c))
                    << "\"" << text << "\" character " << k << ", row " << r << ", column " << c;
            }
        }
    }
}

// The logo centred at the top, and both bars in their three shades.
inline void ExpectLogoAndBars(const uint8_t* screen)
{
    const uint8_t* logo = BuiltInPictureBytes() + 128 + 768;
    for (int row = 0; row < 78; ++row) {
        for (int column = 61; column < 61 + 198; ++column) {
            ASSERT_EQ(screen[row * 320 + column], logo[row * 198 + column - 61])
                << "logo row " << row << ", column " << column;
        }
    }
    const uint8_t bars[3] = {15, 71, 37};
    for (int i = 0; i < 3; ++i) {
        for (int column = 0; column < 320; ++column) {
            ASSERT_EQ(screen[(80 + i) * 320 + column], bars[i]) << "upper bar row " << i;
            ASSERT_EQ(screen[(102 + i) * 320 + column], bars[i]) << "lower bar row " << i;
        }
    }
}

// The roster's band, rows 83 to 101, after the scroller's n-th step: the line (20 blanks,
// the roster text, one blank) drawn at x = -n. Column 0 and the band's last row are never
// drawn. Holds while the line's end has not yet come on the screen.
inline void ExpectRosterBand(const uint8_t* screen, int steps)
{
    const std::string line = std::string(20, ' ') + RosterText + " ";
    ASSERT_LE(steps + 320, static_cast<int>(line.size()) * 16);
    for (int r = 0; r < 19; ++r) {
        for (int column = 0; column < 320; ++column) {
            const int x = column + steps;
            const uint8_t expected =
                r < 18 && column > 0 ? BuiltInGlyphPixel(line[x / 16], r, x % 16) : 0;
            ASSERT_EQ(screen[(83 + r) * 320 + column], expected)
                << "after " << steps << " steps: band row " << r << ", column " << column;
        }
    }
}
