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

void FontDrawString(const FontView* view, const char* text, int16_t x, int16_t y)
{
    const int width = view->header.glyphWidth;
    const int drawnRows = view->header.glyphHeight - 1;
    uint8_t* const rowStart = FrameBuffer() + static_cast<int32_t>(y) * kScreenWidth;
    const size_t length = strlen(text);
    for (size_t i = 0; i < length; ++i) {
        const int start = x + static_cast<int>(i) * width;
        const int end = start + width;
        if (end <= 0) {
            continue;
        }
        const int first = start > kFirstDrawnColumn ? start : kFirstDrawnColumn;
        const int last = end < kScreenWidth ? end : kScreenWidth;
        if (first < last) {
            const uint8_t* glyph = GlyphFor(view, text[i]);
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
        if (end >= kScreenWidth) {
            return;
        }
    }
}
