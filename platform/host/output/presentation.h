// The display as a person sees it, for the window and for the headless shots alike: mode 19
// as 320 x 200 pixels through the pixel mask and the DAC, text mode as 80 x 25 cells drawn
// with the console font at 640 x 400. Pixels are 0xAARRGGBB with alpha 0xFF; the DAC's
// 6-bit intensities are widened so that 63 becomes 255.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/machine/machine.h"

namespace host {

enum : int { kGraphicsWidth = 320, kGraphicsHeight = 200, kTextWidth = 640, kTextHeight = 400 };

struct Presentation {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // rows from the top, width pixels each
};

// The 256 colours a pixel value shows, after the pixel mask.
void BuildColourTable(const uint8_t (&dac)[256][3], uint8_t pixelMask, uint32_t (&table)[256]);

// 64,000 palette indices to 64,000 pixels.
void PresentGraphics(const uint8_t* pixels, const uint32_t (&table)[256], uint32_t* out);

// 80 x 25 character/attribute pairs to 640 x 400 pixels; the cursor, when given, is the
// underline in the cell's foreground colour.
void PresentText(const uint8_t* cells, const uint32_t (&table)[256], const TextCursor* cursor,
                 uint32_t* out);

// The machine's display now.
void PresentDisplay(Presentation& out, bool showCursor = true);

// What the last PresentDisplayChanges presented from: the mode, the colours, and mode 19's
// display memory or the text cells with the cursor.
struct PresentedSource {
    int videoMode = -1; // none yet
    uint8_t pixelMask = 0;
    uint8_t dac[256][3] = {};
    std::vector<uint8_t> memory;
    TextCursor cursor = {-1, -1}; // {-1, -1}: none shown
};

// PresentDisplay for a caller that keeps out and source from one frame to the next, as a
// window does 70 times a second: only the rows whose source changed are converted, and
// changedRows gets a flag for each row of out that differs from the frame before (all of
// them when the mode or the colours changed). A text row changes with its cells' row.
void PresentDisplayChanges(Presentation& out, PresentedSource& source,
                           std::vector<uint8_t>& changedRows, bool showCursor = true);

// Whether PresentDisplayChanges would find anything changed since it presented from source:
// the mode, the colours, display memory or the text cells, or the cursor's place or phase.
// A look that converts nothing, for a frontend that asks for a frame only when there is one.
bool DisplayChangedSince(const PresentedSource& source, bool showCursor);

} // namespace host
