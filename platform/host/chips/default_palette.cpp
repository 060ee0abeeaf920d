#include "platform/host/chips/default_palette.h"

namespace host {

namespace {

struct Palette {
    uint8_t colours[256][3] = {};
};

// One ring walks the hue circle in 24 steps from blue: red comes up to magenta, blue goes
// down to red, green comes up to yellow, red goes down to green, blue comes up to cyan,
// and green goes down again towards blue. Each leg passes the five levels low to high.
void FillRing(uint8_t (*ring)[3], const uint8_t (&levels)[5])
{
    // For each leg: which component moves, and whether it rises.
    static constexpr struct {
        int component;
        bool rising;
    } kLegs[] = {{0, true}, {2, false}, {1, true}, {0, false}, {2, true}, {1, false}};
    uint8_t colour[3] = {levels[0], levels[0], levels[4]};
    int entry = 0;
    for (const auto& leg : kLegs) {
        for (int step = 0; step < 4 && entry < 24; ++step) {
            for (int c = 0; c < 3; ++c)
                ring[entry][c] = colour[c];
            ++entry;
            colour[leg.component] = levels[leg.rising ? step + 1 : 3 - step];
        }
    }
}

Palette Build256()
{
    Palette palette;
    for (int i = 0; i < 16; ++i) {
        const int bright = (i & 8) ? 21 : 0;
        palette.colours[i][0] = static_cast<uint8_t>(((i & 4) ? 42 : 0) + bright);
        palette.colours[i][1] = static_cast<uint8_t>(((i & 2) ? 42 : 0) + bright);
        palette.colours[i][2] = static_cast<uint8_t>(((i & 1) ? 42 : 0) + bright);
    }
    palette.colours[6][1] = 21; // brown, not dark yellow
    static constexpr uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                           28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            palette.colours[16 + i][c] = kGreys[i];
    // Intensity high, then medium, then low; within each, saturated to pale.
    static constexpr uint8_t kRingLevels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    for (int ring = 0; ring < 9; ++ring)
        FillRing(palette.colours + 32 + ring * 24, kRingLevels[ring]);
    return palette;
}

Palette BuildText()
{
    Palette palette;
    // Register bits: 0 blue, 1 green, 2 red at two thirds; 3 blue, 4 green, 5 red at one third.
    for (int i = 0; i < 64; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int primary = (i >> (2 - c)) & 1;
            const int secondary = (i >> (5 - c)) & 1;
            palette.colours[i][c] = static_cast<uint8_t>(primary * 42 + secondary * 21);
        }
    }
    return palette;
}

} // namespace

const uint8_t (&DefaultPalette256())[256][3]
{
    static const Palette palette = Build256();
    return palette.colours;
}

const uint8_t (&DefaultPaletteText())[256][3]
{
    static const Palette palette = BuildText();
    return palette.colours;
}

uint8_t TextColourRegister(int colour)
{
    static constexpr uint8_t kAttributePalette[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                      56, 57, 58, 59, 60, 61, 62, 63};
    return kAttributePalette[colour & 15];
}

} // namespace host
