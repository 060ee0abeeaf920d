// The display operations the title screen is composed from: the video mode through the BIOS,
// single DAC entries, the palette sweeps that bring the screen up out of black and take it
// down again, and the three-row colour bars.
#pragma once
#include <stdint.h>

// One DAC entry: 6-bit intensities, written to the DAC unchanged.
struct DacColour {
    uint8_t r, g, b;
};
static_assert(sizeof(DacColour) == 3, "a palette is 768 bytes of r, g, b");

enum { kPaletteEntries = 256 };

// The sort record of one palette entry during a sweep.
struct SweepKey {
    int16_t brightness; // r + g + b of the entry
    uint16_t index;     // the entry's number, 0 to 255
};

// BIOS function 00h with the low byte of mode; the screen is cleared.
void SetVideoMode(uint16_t mode);

// BIOS function 0Fh: the current mode in the low byte, 0 in the high byte. SetVideoMode takes
// it back.
uint16_t GetVideoMode();

// Writes the pixel mask, the low byte of index, then r, g and b to the DAC's ports.
void SetDacColour(uint16_t index, DacColour colour);

// Sweeps all 256 entries of palette, one entry every 5 ms, in order of brightness:
// fadeOut 0 turns the DAC black and brings the colours back dimmest first; any other value
// turns the colours in force black, brightest first. Returns after the last entry's wait.
void PaletteSweep(const DacColour* palette, uint16_t fadeOut);

// Sorts keys[lo..hi] (both inclusive) by brightness, ascending. Not stable: equal brightnesses
// come out in the order this quicksort gives, and the sweeps show that order.
void SortSweepKeys(SweepKey* keys, int16_t lo, int16_t hi);

// Fills screen rows row, row + 1 and row + 2 with the low bytes of c1, c2 and c3.
// row must lie in 0 to 197.
void DrawColourBar(int16_t row, uint16_t c1, uint16_t c2, uint16_t c3);
