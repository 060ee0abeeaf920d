// A small font of 16 x 19 glyphs for codes 32 to 90 whose pixels tell their glyph, row and
// column apart, so a test can see exactly which glyph pixel landed on which screen pixel.
#pragma once
#include <array>
#include <cstdint>

#include "text/font.h"

class TestFont {
  public:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 19;

    TestFont()
    {
        FontViewCreate(&view_, 0);
        view_.header = {{'V', 'G', 'A', 'C', 'H'}, 32, kWidth, kHeight, kFontGlyphSlots};
        view_.glyphBytes = kWidth * kHeight;
        for (int g = 0; g < kFontGlyphSlots; ++g) {
            for (int r = 0; r < kHeight; ++r) {
                for (int c = 0; c < kWidth; ++c) {
                    bitmaps_[g][r * kWidth + c] = Pixel(32 + g, r, c);
                }
            }
            view_.glyphs[g] = bitmaps_[g].data();
        }
    }

    // The blank is all 0, like the built-in one; every other pixel is never 0, so a glyph
    // pixel is always told from a blank cell's.
    static uint8_t Pixel(int code, int row, int column)
    {
        if (code == ' ') {
            return 0;
        }
        return static_cast<uint8_t>(1 + (code * 7 + row * 16 + column) % 250);
    }

    FontView& view() { return view_; }

  private:
    FontView view_;
    std::array<std::array<uint8_t, kWidth * kHeight>, kFontGlyphSlots> bitmaps_;
};

// What a test fills the screen with before a draw, so that the bytes the draw left show.
constexpr uint8_t kUntouched = 0xEE;

// One span of screen columns that a draw must fill from one glyph (code 0: a blank cell).
struct Span {
    int firstColumn, lastColumn;
    int code;
    int glyphColumnAtFirst;
};
