/*
 * Turns a palette-indexed display into three planes of luma and half-size chroma, writing again
 * only the rows that changed. SizePlanarPicture has to run first, since it allocates the buffers
 * and the row map that the drawing relies on. Each draw converts the display, compares it with the
 * last one drawn, then does luma before chroma, because the luma pass sets the row flags that the
 * chroma pass reads. The skipped rows are right only if the caller's planes still hold the
 * previous picture.
 */
#include "platform/host/recording/planar_picture.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/host/output/presentation.h"
#include "platform/host/recording/video_picture.h"

namespace host {

namespace {

constexpr size_t kDisplayPixels = static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight;

// A colour 0xAARRGGBB in BT.709's Y, U and V, limited range, as the file's tags say.
void ColourToYuv(uint32_t colour, uint8_t& y, uint8_t& u, uint8_t& v)
{
    const double red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
    // The divisors below are 2 * (1 - 0.0722) and 2 * (1 - 0.2126), which bring each difference to
    // at most 127.5 either way. White gives Y 235 and U = V = 128; pure blue gives U = 128 + 112 =
    // 240, so the casts never wrap.
    const double luma = 0.2126 * red + 0.7152 * green + 0.0722 * blue;
    y = static_cast<uint8_t>(std::lround(16 + luma * 219 / 255));
    u = static_cast<uint8_t>(std::lround(128 + (blue - luma) / 1.8556 * 224 / 255));
    v = static_cast<uint8_t>(std::lround(128 + (red - luma) / 1.5748 * 224 / 255));
}

// The display as the planes' three components, and which of its rows differ from the picture
// the planes hold.
void TakeDisplay(PlanarPicture& picture, const DisplaySnapshot& snapshot)
{
    uint32_t colours[256];
    BuildColourTable(snapshot.dac, snapshot.pixelMask, colours);
    uint8_t components[3][256];
    for (int index = 0; index < 256; ++index)
        ColourToYuv(colours[index], components[0][index], components[1][index],
                    components[2][index]);
    for (int plane = 0; plane < 3; ++plane) {
        uint8_t* shown = picture.shown[plane].data();
        const uint8_t* table = components[plane];
        for (size_t at = 0; at < kDisplayPixels; ++at)
            shown[at] = table[snapshot.memory[at]];
    }
    // Components are compared, not indices, so a palette change alone marks the rows it touches.
    for (int row = 0; row < kGraphicsHeight; ++row) {
        const size_t at = static_cast<size_t>(row) * kGraphicsWidth;
        // Without a held picture the contents of held mean nothing, so the row counts as changed
        // with no comparison.
        bool changed = !picture.planesHeld;
        for (int plane = 0; plane < 3 && !changed; ++plane)
            changed = std::memcmp(picture.shown[plane].data() + at, picture.held[plane].data() + at,
                                  kGraphicsWidth) != 0;
        picture.displayRowChanged[static_cast<size_t>(row)] = changed;
    }
}

// Target row y of one component at the display's width: its display row, or that row
// blended with the next as the sharp scaling blends them.
const uint8_t* DisplayRowFor(PlanarPicture& picture, const uint8_t* component, int y)
{
    // The result points into component or into the shared blendedRow, so a later call that blends
    // overwrites it.
    const size_t at = static_cast<size_t>(y);
    const uint8_t* first =
        component + static_cast<size_t>(picture.rows.source[at]) * kGraphicsWidth;
    // The weight is the next row's share in 256ths: with 64, values 100 and 200 give (100 * 192 +
    // 200 * 64) >> 8 = 125. A nonzero weight reads the row after source, so the last display row
    // must have weight 0.
    const uint32_t weight = picture.rows.blend[at];
    if (weight == 0)
        return first;
    const uint8_t* next = first + kGraphicsWidth;
    uint8_t* blended = picture.blendedRow.data();
    for (int x = 0; x < kGraphicsWidth; ++x)
        blended[x] = static_cast<uint8_t>((first[x] * (256 - weight) + next[x] * weight) >> 8);
    return blended;
}

template <int kRepeat> void RepeatEach(const uint8_t* values, uint8_t* target)
{
    for (int x = 0; x < kGraphicsWidth; ++x)
        for (int copy = 0; copy < kRepeat; ++copy)
            target[x * kRepeat + copy] = values[x];
}

// A row of the display's width, each value repeat times (1 to kLargestVideoScale).
void RepeatAcross(const uint8_t* values, int repeat, uint8_t* target)
{
    using Repeat = void (*)(const uint8_t*, uint8_t*);
    // The repeat count is the index itself; entry 0 is null, so a repeat of 0 must not get here.
    static constexpr Repeat kRepeats[] = {nullptr,       RepeatEach<1>, RepeatEach<2>,
                                          RepeatEach<3>, RepeatEach<4>, RepeatEach<5>,
                                          RepeatEach<6>, RepeatEach<7>, RepeatEach<8>};
    static_assert(std::size(kRepeats) == kLargestVideoScale + 1);
    kRepeats[repeat](values, target);
}

void DrawLuma(PlanarPicture& picture, const VideoPlanes& planes)
{
    for (int y = 0; y < picture.height; ++y) {
        const size_t at = static_cast<size_t>(y);
        const size_t source = static_cast<size_t>(picture.rows.source[at]);
        // The blend is tested first, which keeps source + 1 from being read past the last display
        // row.
        const bool changed = picture.displayRowChanged[source] ||
                             (picture.rows.blend[at] != 0 && picture.displayRowChanged[source + 1]);
        // Stored for unchanged rows too, as DrawChroma reads the flags of both rows of each pair.
        picture.targetRowChanged[at] = changed;
        if (changed)
            RepeatAcross(DisplayRowFor(picture, picture.shown[0].data(), y), picture.repeat,
                         planes.rows[0] + at * static_cast<size_t>(planes.pitch[0]));
    }
}

void DrawChroma(PlanarPicture& picture, const VideoPlanes& planes)
{
    uint8_t upper[kGraphicsWidth], mean[kGraphicsWidth];
    for (int y = 0; y < picture.height / 2; ++y) {
        // One chroma row covers two target rows, so it is kept only if neither changed.
        if (!picture.targetRowChanged[static_cast<size_t>(2 * y)] &&
            !picture.targetRowChanged[static_cast<size_t>(2 * y + 1)])
            continue;
        for (int plane = 1; plane < 3; ++plane) {
            const uint8_t* component = picture.shown[plane].data();
            // The upper row is copied because both rows may be blended, and the second call would
            // overwrite the first in blendedRow.
            std::memcpy(upper, DisplayRowFor(picture, component, 2 * y), kGraphicsWidth);
            const uint8_t* lower = DisplayRowFor(picture, component, 2 * y + 1);
            // Adding 1 rounds halves up: 100 and 101 give 101.
            for (int x = 0; x < kGraphicsWidth; ++x)
                mean[x] = static_cast<uint8_t>((upper[x] + lower[x] + 1) >> 1);
            // Chroma has half the columns, so repeat must be even: 4 gives 2 columns for each
            // display column.
            RepeatAcross(mean, picture.repeat / 2,
                         planes.rows[plane] +
                             static_cast<size_t>(y) * static_cast<size_t>(planes.pitch[plane]));
        }
    }
}

} // namespace

void SizePlanarPicture(PlanarPicture& picture, const VideoSettings& size)
{
    picture.width = size.width;
    picture.height = size.height;
    // The division drops any remainder, so the width should be a whole multiple of kGraphicsWidth.
    picture.repeat = size.width / kGraphicsWidth;
    MapAxis(picture.rows, PictureScaling::kSharp, size.height, kGraphicsHeight);
    for (int plane = 0; plane < 3; ++plane) {
        picture.shown[plane].assign(kDisplayPixels, 0);
        picture.held[plane].assign(kDisplayPixels, 0);
    }
    // The zeroed held buffers match no drawn picture, so the first draw after sizing has to be a
    // whole one.
    picture.planesHeld = false;
    picture.displayRowChanged.assign(kGraphicsHeight, 0);
    picture.targetRowChanged.assign(static_cast<size_t>(size.height), 0);
    picture.blendedRow.assign(kGraphicsWidth, 0);
}

void DrawPlanarPicture(PlanarPicture& picture, const DisplaySnapshot& snapshot,
                       const VideoPlanes& planes)
{
    TakeDisplay(picture, snapshot);
    DrawLuma(picture, planes);
    DrawChroma(picture, planes);
    // Swapping makes this frame the held one without copying pixels; the old buffer is wholly
    // overwritten by the next TakeDisplay.
    for (int plane = 0; plane < 3; ++plane)
        picture.shown[plane].swap(picture.held[plane]);
    picture.planesHeld = true;
}

void ForgetPlanarPicture(PlanarPicture& picture)
{
    // Clearing the flag is enough: the next TakeDisplay marks each row changed, and the buffers
    // stay allocated.
    picture.planesHeld = false;
}

} // namespace host
