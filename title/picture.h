// The logo: the header of the built-in picture record and the view through which the title
// screen draws it. The view's palette copy is the palette of the whole title screen.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "title/screen.h"

// The 128-byte header in the layout of a PCX file header; the little-endian words are read
// in place, as on every machine the program runs on. Only xmax and ymax are used.
struct PictureHeader {
    uint8_t manufacturer;
    uint8_t version;
    uint8_t encoding;
    uint8_t bitsPerPixel;
    int16_t xmin;
    int16_t ymin;
    int16_t xmax; // the width: bytes per row, step between rows, and the width that centres
    int16_t ymax; // the number of rows
    int16_t horizontalResolution;
    int16_t verticalResolution;
    uint8_t palette16[48];
    uint8_t reserved;
    uint8_t colourPlanes;
    int16_t bytesPerLine;
    int16_t paletteType;
    int16_t horizontalScreenSize;
    int16_t verticalScreenSize;
    uint8_t filler[54];
};
static_assert(sizeof(PictureHeader) == 128, "the header is 128 bytes");
static_assert(offsetof(PictureHeader, xmax) == 8 && offsetof(PictureHeader, ymax) == 10,
              "xmax and ymax sit at bytes 8 and 10");
static_assert(offsetof(PictureHeader, filler) == 74, "the filler follows the screen sizes");

// The built-in picture record as the program carries it in its static data: the header, the
// palette of the whole title screen, then the rows without compression or anything between
// them, 16,340 bytes in all.
enum { kPictureWidth = 198, kPictureHeight = 78 };
struct Picture {
    PictureHeader header;
    DacColour palette[kPaletteEntries];
    uint8_t pixels[kPictureHeight * kPictureWidth];
};
static_assert(sizeof(Picture) == 16340, "the picture record is 16,340 bytes");
static_assert(offsetof(Picture, palette) == 128 && offsetof(Picture, pixels) == 896,
              "the palette follows the header, the rows follow the palette");

struct PictureView {
    // Not 0: the pixel rows are borrowed from the built-in picture and never freed.
    uint16_t builtIn;
    PictureHeader header;
    DacColour palette[kPaletteEntries];
    const uint8_t* pixels; // the first byte of the rows, or null
};

// Fills view in place, or a new record when view is null; with fill not 0, from the built-in
// picture (its header and palette copied, its rows borrowed). Null when the allocation failed.
PictureView* PictureViewCreate(PictureView* view, uint16_t fill);

// Frees pixel rows the view owns, and the record too when bit 0 of flags is set. Null is
// accepted.
void PictureViewDestroy(PictureView* view, uint16_t flags);

// Copies ymax rows of xmax bytes to the screen with their top left corner at (x, y). Nothing
// is clipped: the picture must lie wholly on the screen.
void PictureViewDraw(const PictureView* view, int16_t x, int16_t y);
