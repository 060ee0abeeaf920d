#include "text/font.h"

#include <string.h>

#include "assets/builtin_font.h"
#include "platform/memory.h"
#include "platform/video.h"

// Column 0 is never drawn: text shows in columns 1 to 319 only.
enum { kFirstDrawnColumn = 1 };

FontView* FontViewCreate(FontView* view, uint16_t fill)
{
    if (view == nullptr) {
        view = static_cast<FontView*>(MemoryAllocate(sizeof(FontView)));
        if (view == nullptr) {
            return nullptr;
        }
    }
    for (int i = 0; i < kFontGlyphSlots; ++i) {
        view->glyphs[i] = nullptr;
    }
    view->builtIn = fill;
    if (fill != 0) {
        memcpy(&view->header, &kBuiltInFont.header, sizeof(view->header));
        view->glyphBytes =
            static_cast<uint16_t>(view->header.glyphWidth * view->header.glyphHeight);
        for (int i = 0; i < view->header.glyphCount; ++i) {
            view->glyphs[i] = kBuiltInFont.bitmaps + i * view->glyphBytes;
        }
    }
    return view;
}

void FontViewDestroy(FontView* view, uint16_t flags)
{
    if (view == nullptr) {
        return;
    }
    if (view->builtIn == 0) {
        // Glyphs that are not the built-in ones were allocated for this view.
        for (int i = 0; i < kFontGlyphSlots; ++i) {
            MemoryRelease(const_cast<uint8_t*>(view->glyphs[i]));
        }
    }
    if ((flags & 1) != 0) {
        MemoryRelease(view);
    }
}

// The glyph for a character, or null when the font has none; never reads past the table.
static const uint8_t* GlyphFor(const FontView* view, char character)
{
    int code = static_cast<unsigned char>(character);
    if (code >= 'a' && code <= 'z') {
        code -= 'a' - 'A';
    }
    const int index = code - view->header.firstChar;
    if (index < 0 || index >= view->header.glyphCount || index >= kFontGlyphSlots) {
        return nullptr;
    }
    return view->glyphs[index];
}

// A glyph's rows as whole 32-bit words: the compiler's own memcpy turns each 4-byte copy into
// one load and one store even where the build is freestanding, where a call to the library's
// would cost more than the 16 bytes it moves.
static void CopyWholeCell(uint8_t* dst, const uint8_t* glyph, int drawnRows)
{
    for (int r = 0; r < drawnRows; ++r, dst += kScreenWidth, glyph += kBitmapFontGlyphWidth) {
        for (int word = 0; word < kBitmapFontGlyphWidth; word += 4) {
            __builtin_memcpy(dst + word, glyph + word, 4);
        }
    }
}

// Columns first to last - 1 of a cell that starts at column start; a missing glyph is blank.
static void CopyClippedCell(uint8_t* rowStart, const FontView* view, const uint8_t* glyph,
                            int start, int first, int last)
{
    const int width = view->header.glyphWidth;
    const int drawnRows = view->header.glyphHeight - 1;
    const size_t count = static_cast<size_t>(last - first);
    uint8_t* dst = rowStart + first;
    for (int r = 0; r < drawnRows; ++r, dst += kScreenWidth) {
        if (glyph != nullptr) {
            memcpy(dst, glyph + r * width + (first - start), count);
        } else {
            memset(dst, 0, count);
        }
    }
}

void FontDrawString(const FontView* view, const char* text, int16_t x, int16_t y)
{
    const int width = view->header.glyphWidth;
    uint8_t* const rowStart = FrameBuffer() + static_cast<int32_t>(y) * kScreenWidth;
    int start = x;
    if (start < 0 && width > 0) {
        // The cells that end at or left of column 0 draw nothing: pass over them, minding
        // only where the text ends.
        const char* const firstShown = text + -start / width;
        const char* const lineStart = text;
        while (text != firstShown && *text != '\0') {
            ++text;
        }
        start += static_cast<int>(text - lineStart) * width;
    }
    for (; *text != '\0'; ++text, start += width) {
        const int end = start + width;
        if (end <= 0) {
            continue;
        }
        const int first = start > kFirstDrawnColumn ? start : kFirstDrawnColumn;
        const int last = end < kScreenWidth ? end : kScreenWidth;
        if (first < last) {
            const uint8_t* glyph = GlyphFor(view, *text);
            if (glyph != nullptr && width == kBitmapFontGlyphWidth && first == start &&
                last == end) {
                CopyWholeCell(rowStart + start, glyph, view->header.glyphHeight - 1);
            } else {
                CopyClippedCell(rowStart, view, glyph, start, first, last);
            }
        }
        if (end >= kScreenWidth) {
            return;
        }
    }
}
