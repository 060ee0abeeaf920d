// The built-in font record: "VGACH", first character 32, 16 x 19 glyphs, 59 of them,
// each glyph row by row, one palette index a pixel.
#pragma once
#include <stdint.h>

enum {
    kBuiltInFontHeaderBytes = 9,
    kBuiltInFontGlyphBytes = 16 * 19,
    kBuiltInFontGlyphCount = 59,
    kBuiltInFontBytes = 9 + 59 * 16 * 19,  // 17,945
};

extern const uint8_t kBuiltInFont[kBuiltInFontBytes];
