#include "text/scroller.h"

#include <stdio.h>
#include <string.h>

#include "platform/delay.h"
#include "platform/memory.h"

// Twenty 16-pixel blanks cover the screen, so after each restart the text enters at the
// right edge; the blank after it wipes the column it uncovers.
static const char kLeadIn[] = "                    ";
enum {
    kLeadInLength = sizeof(kLeadIn) - 1,
    kLongestText = kScrollerTextBytes - kLeadInLength - 2, // room for the last blank and NUL
};
enum : uint16_t { kStepMilliseconds = 2 };

Scroller* ScrollerCreate(Scroller* scroller, const char* text, const FontView* font, int16_t row)
{
    if (scroller == nullptr) {
        scroller = static_cast<Scroller*>(MemoryAllocate(sizeof(Scroller)));
        if (scroller == nullptr) {
            return nullptr;
        }
    }
    snprintf(scroller->text, sizeof(scroller->text), "%s%.*s ", kLeadIn, kLongestText, text);
    scroller->font = font;
    scroller->row = row;
    scroller->offset = 0;
    const int length = static_cast<int>(strlen(scroller->text));
    scroller->pixelWidth = static_cast<int16_t>(length * font->header.glyphWidth);
    return scroller;
}

void ScrollerStep(Scroller* scroller)
{
    --scroller->offset;
    // The cells wholly left of the screen draw nothing, and the line is known to hold them all:
    // the draw starts at the first cell that can show.
    const int width = scroller->font->header.glyphWidth;
    const int hidden = width > 0 ? -scroller->offset / width : 0;
    FontDrawString(scroller->font, scroller->text + hidden,
                   static_cast<int16_t>(scroller->offset + hidden * width), scroller->row);
    // The test follows the draw, so the step that reaches -pixelWidth still draws (nothing).
    if (scroller->offset + scroller->pixelWidth <= 0) {
        scroller->offset = 0;
    }
    DelayMilliseconds(kStepMilliseconds);
}
