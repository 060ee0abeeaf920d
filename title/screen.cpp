/*
 * Fades the screen by rewriting the DAC's palette one entry at a time in order of brightness. A
 * sweep pairs each entry's number with its brightness, sorts the pairs, then walks them forwards
 * to light the screen or backwards to darken it, blocking until done.
 */
#include "title/screen.h"

#include <string.h>

#include "platform/delay.h"
#include "platform/ports.h"
#include "platform/video.h"

enum : uint16_t { kDacPixelMaskPort = 0x3C6, kDacWriteIndexPort = 0x3C8, kDacDataPort = 0x3C9 };
enum : uint16_t { kSweepStepMilliseconds = 5 };

void SetVideoMode(uint16_t mode)
{
    BiosSetVideoMode(static_cast<uint8_t>(mode & 0xFF));
}

uint16_t GetVideoMode()
{
    return BiosGetVideoMode();
}

void SetDacColour(uint16_t index, DacColour colour)
{
    // The index must go out before the three data writes, which the DAC takes as red, green, blue.
    PortOut(kDacPixelMaskPort, 0xFF);
    PortOut(kDacWriteIndexPort, static_cast<uint8_t>(index & 0xFF));
    PortOut(kDacDataPort, colour.r);
    PortOut(kDacDataPort, colour.g);
    PortOut(kDacDataPort, colour.b);
}

void PaletteSweep(const DacColour* palette, uint16_t fadeOut)
{
    const DacColour black = {0, 0, 0};
    SweepKey keys[kPaletteEntries];
    for (uint16_t i = 0; i < kPaletteEntries; ++i) {
        keys[i].index = i;
        keys[i].brightness = static_cast<int16_t>(palette[i].r + palette[i].g + palette[i].b);
        // The whole screen goes dark before the first colour comes back.
        if (fadeOut == 0) {
            SetDacColour(i, black);
        }
    }
    SortSweepKeys(keys, 0, kPaletteEntries - 1);
    if (fadeOut == 0) {
        for (int k = 0; k < kPaletteEntries; ++k) {
            SetDacColour(keys[k].index, palette[keys[k].index]);
            DelayMilliseconds(kSweepStepMilliseconds);
        }
    } else {
        // Here palette gives only the order; 256 waits of 5 ms take about 1.3 seconds.
        for (int k = kPaletteEntries - 1; k >= 0; --k) {
            SetDacColour(keys[k].index, black);
            DelayMilliseconds(kSweepStepMilliseconds);
        }
    }
}

// Needs lo <= hi, since the pivot is read unconditionally. Brightnesses 5, 3, 9 take pivot 3: 5
// and 3 swap, i and j cross at 1 and 0, and only keys 1 to 2 are sorted again.
void SortSweepKeys(SweepKey* keys, int16_t lo, int16_t hi)
{
    const int16_t pivot = keys[(lo + hi) / 2].brightness;
    int16_t i = lo;
    int16_t j = hi;
    do {
        while (keys[i].brightness < pivot) {
            ++i;
        }
        while (keys[j].brightness > pivot) {
            --j;
        }
        // Equal indices must step too, or the loop would never end.
        if (i <= j) {
            const SweepKey swapped = keys[i];
            keys[i] = keys[j];
            keys[j] = swapped;
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) {
        SortSweepKeys(keys, lo, j);
    }
    if (i < hi) {
        SortSweepKeys(keys, i, hi);
    }
}

void DrawColourBar(int16_t row, uint16_t c1, uint16_t c2, uint16_t c3)
{
    uint8_t* p = FrameBuffer() + static_cast<int32_t>(row) * kScreenWidth;
    memset(p, c1 & 0xFF, kScreenWidth);
    memset(p + kScreenWidth, c2 & 0xFF, kScreenWidth);
    memset(p + 2 * kScreenWidth, c3 & 0xFF, kScreenWidth);
}
