// The built-in font: "VGACH", first character 32, 59 glyphs of 16 x 19.
#pragma once
#include <stdint.h>

#include "text/font.h"

enum {
    kBuiltInFontHeaderBytes = sizeof(BitmapFontHeader),
    kBuiltInFontGlyphBytes = kBitmapFontGlyphWidth * kBitmapFontGlyphHeight,
    kBuiltInFontGlyphCount = kFontGlyphSlots,
    kBuiltInFontBytes = sizeof(BitmapFont),
};

extern const BitmapFont kBuiltInFont;

// The record's bytes as the program carries them, for checks of its layout.
inline const uint8_t* BuiltInFontBytes()
{
    return reinterpret_cast<const uint8_t*>(&kBuiltInFont);
}
