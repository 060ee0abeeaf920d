// The presented frame scaled to the picture's size, a row at a time.
//
// Sharp: each axis is first scaled up by the largest whole number that fits (each source
// pixel repeated), then linearly to the picture's size, so that a target pixel blends two
// source pixels only where it straddles their boundary. Whole-number scales give exact
// pixels, and a 4:3 picture below 1600 x 1200 gets even rows instead of some 3 and some 4
// pixels tall. Nearest: each target pixel shows the source pixel under its centre.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <vector>

// How the display is scaled up: sharp blends the one target pixel that straddles two source
// pixels, after scaling by the largest whole number; nearest repeats pixels.
enum class PictureScaling { kSharp, kNearest };

// One axis of the picture: for each target pixel the source pixel it shows, and how much of
// the next source pixel is blended in, in 256ths (0: none).
struct AxisMap {
    std::vector<int> source;
    std::vector<uint8_t> blend;
    // The target pixels that blend, in order; the others show their source pixel as it is.
    std::vector<int> blended;
    // When every source pixel shows as this many target pixels and none blends (a whole-number
    // scale); 0 otherwise.
    int repeat = 0;
};

void MapAxis(AxisMap& map, PictureScaling scaling, int targetCount, int sourceCount);

// A source pixel blended with its neighbour, each of the four channels alone: weight 256ths
// of next, the rest of first, rounded down. Pixels are 0xAARRGGBB.
inline uint32_t BlendPixels(uint32_t first, uint32_t next, uint32_t weight)
{
    const uint32_t keep = 256 - weight;
    const uint32_t redBlue = ((first & 0xFF00FFu) * keep + (next & 0xFF00FFu) * weight) >> 8;
    const uint32_t alphaGreen = (first >> 8 & 0xFF00FFu) * keep + (next >> 8 & 0xFF00FFu) * weight;
    return (redBlue & 0xFF00FFu) | (alphaGreen & 0xFF00FF00u);
}

struct PictureScaler {
    AxisMap columns, rows;
    int sourceWidth = 0;
    // For each source row, the first target row that shows it unblended (-1: none): where the
    // row is scaled across once, for the target rows around it to copy or blend.
    std::vector<int> firstExactRow;
    // Source rows scaled across for the frame being drawn: in a target row of the picture, or
    // where none of the band being drawn shows the row unblended, in a row of their own.
    struct ScaledSourceRow {
        int source = -1;
        uint32_t* pixels = nullptr;
        std::vector<uint32_t> own;
    };
    ScaledSourceRow scaled[2];
    // Two source rows blended, before they are scaled across.
    std::vector<uint32_t> blendedSource;
};

// Lays the scaler out for a source of this size into a target of this size.
void LayOutScaler(PictureScaler& scaler, PictureScaling scaling, int targetWidth, int targetHeight,
                  int sourceWidth, int sourceHeight);

// Forgets the rows scaled from the frame before; call before drawing each new frame into the
// same target.
void BeginScaledFrame(PictureScaler& scaler);

// Draws the target rows [first, last) of the frame (sourceWidth pixels a row) scaled,
// targetWidth pixels each, target row y at target + y * pitch. Where the scale across is a
// whole number each row is drawn from the frame, its source row or the two it blends repeated
// across, and none is read back; elsewhere a target row that repeats a source row is a copy
// of the first one drawn, and a blended row blends two drawn rows in place.
void DrawScaledRows(PictureScaler& scaler, const uint32_t* frame, int first, int last,
                    uint32_t* target, size_t pitch);
