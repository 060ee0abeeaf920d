// The presented frame scaled to the picture's size, a row at a time.
//
// Sharp: each axis is first scaled up by the largest whole number that fits (each source
// pixel repeated), then linearly to the picture's size, so that a target pixel blends two
// source pixels only where it straddles their boundary. Whole-number scales give exact
// pixels, and a 4:3 picture below 1600 x 1200 gets even rows instead of some 3 and some 4
// pixels tall. Nearest: each target pixel shows the source pixel under its centre.
#pragma once
#include <stdint.h>

#include <vector>

#include "platform/host/frontends.h"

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
    // Source rows scaled across, kept while a frame is drawn: a target row that blends two
    // source rows, and the target rows that repeat one, reuse them.
    struct ScaledSourceRow {
        int source = -1;
        std::vector<uint32_t> pixels;
    };
    ScaledSourceRow scaled[2];
    std::vector<uint32_t> blended;
};

// Lays the scaler out for a source of this size into a target of this size.
void LayOutScaler(PictureScaler& scaler, PictureScaling scaling, int targetWidth, int targetHeight,
                  int sourceWidth, int sourceHeight);

// Forgets the rows scaled from the frame before; call before drawing each new frame.
void BeginScaledFrame(PictureScaler& scaler);

// Target row y of the frame (sourceWidth pixels a row) scaled: targetWidth pixels, valid
// until the next call.
const uint32_t* ScaledRow(PictureScaler& scaler, const uint32_t* frame, int y);
