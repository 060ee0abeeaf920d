// The title screen's menu for the page's tap targets, the marker it reads from display memory
// and the words it gives a screen reader: the program's own table and layout, so that the page
// follows whatever the title screen draws.
#include <emscripten.h>

#include <cstdint>

#include "text/font.h"
#include "title/title_screen.h"

extern "C" {

// The number of entries, then in mode 19's pixels the column of the markers, the row of the
// first entry, the rows between two entries and the marker's width: each entry is a row of the
// built-in font's glyphs, its marker the first of them.
EMSCRIPTEN_KEEPALIVE const int32_t* zorv_menu_layout()
{
    static const int32_t layout[] = {MenuCount, kMenuColumn, kMenuRow, kBitmapFontGlyphHeight,
                                     kBitmapFontGlyphWidth};
    return layout;
}

// Entry i's name, as the menu shows it after the marker.
EMSCRIPTEN_KEEPALIVE const char* zorv_menu_entry(int entry)
{
    return kMenuAtStart[entry].text + kMenuNameOffset;
}

} // extern "C"
