// The bitmap font: fixed-width glyphs of palette indices, drawn opaque into the screen and
// clipped at its left and right edges.
#pragma once
#include <stdint.h>

// The first nine bytes of a font record; the glyph bitmaps follow them, glyph i (character
// code firstChar + i) at 9 + i x glyphWidth x glyphHeight, row by row.
struct BitmapFontHeader {
    char signature[5]; // "VGACH", never tested
    int8_t firstChar;
    int8_t glyphWidth;
    int8_t glyphHeight;
    int8_t glyphCount; // at most kFontGlyphSlots
};
static_assert(sizeof(BitmapFontHeader) == 9, "the font header is nine bytes");

// The built-in font record: its header, then the 59 glyphs of 16 x 19 one after the other,
// 17,945 bytes in all.
enum { kFontGlyphSlots = 59, kBitmapFontGlyphWidth = 16, kBitmapFontGlyphHeight = 19 };
struct BitmapFont {
    BitmapFontHeader header;
    uint8_t bitmaps[kFontGlyphSlots * kBitmapFontGlyphWidth * kBitmapFontGlyphHeight];
};
static_assert(sizeof(BitmapFont) == 17945, "the font record is 17,945 bytes");

struct FontView {
    // Not 0: the glyphs are borrowed from the built-in font and never freed.
    uint16_t builtIn;
    BitmapFontHeader header;
    uint16_t glyphBytes; // glyphWidth x glyphHeight
    // By character code minus firstChar; null where the font has no glyph.
    const uint8_t* glyphs[kFontGlyphSlots];
};

// Fills view in place, or a new record when view is null; with fill not 0, from the built-in
// font (its header copied, its glyphs borrowed). Null when the allocation failed.
FontView* FontViewCreate(FontView* view, uint16_t fill);

// Frees the glyphs the view owns, and the record too when bit 0 of flags is set. Null is
// accepted.
void FontViewDestroy(FontView* view, uint16_t flags);

// Draws text with the left column of its first cell at screen column x and its top at row y,
// letters upper-cased. Of each cell only the rows 0 to glyphHeight - 2 are drawn, and only the
// screen columns 1 to 319; drawing stops after the first drawn cell that reaches column 320.
// A character without a glyph draws as a blank cell. y must lie in 0 to 182.
void FontDrawString(const FontView* view, const char* text, int16_t x, int16_t y);
