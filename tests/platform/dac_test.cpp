// The DAC on the machine's ports, and the colours a mode set loads.
#include "platform/ports.h"
#include "platform/video.h"
#include "tests/platform/machine_fixture.h"

namespace {

using DacTest = MachineTest;

// Compares one entry as the host holds it, not as the ports return it, so the tests check what the
// ports stored. The index in each message tells which row failed when a table is checked.
void ExpectColour(int index, uint8_t r, uint8_t g, uint8_t b)
{
    const host::DacEntry colour = host::DacColour(index);
    EXPECT_EQ(colour.r, r) << "entry " << index;
    EXPECT_EQ(colour.g, g) << "entry " << index;
    EXPECT_EQ(colour.b, b) << "entry " << index;
}

// The ports reach the DAC, both ways.
TEST_F(DacTest, PortsReachTheDac)
{
    // One index is enough for two colours: after red, green and blue have gone to 0x3C9 the DAC
    // moves on to the next entry by itself, so 4, 5 and 6 land in 255.
    PortOut(0x3C8, 254);
    for (const uint8_t value : {1, 2, 3, 4, 5, 6})
        PortOut(0x3C9, value);
    ExpectColour(254, 1, 2, 3);
    ExpectColour(255, 4, 5, 6);
    PortOut(0x3C7, 255);
    for (const uint8_t expected : {4, 5, 6})
        EXPECT_EQ(PortIn(0x3C9), expected);
}

TEST_F(DacTest, PixelMaskIsKeptAndAModeSetRestoresIt)
{
    // The value must differ from 0xFF, or the last check would pass without the mode set writing
    // the mask.
    PortOut(0x3C6, 0x0F);
    EXPECT_EQ(host::DacPixelMask(), 0x0F);
    EXPECT_EQ(PortIn(0x3C6), 0x0F);
    BiosSetVideoMode(kVideoMode19);
    EXPECT_EQ(host::DacPixelMask(), 0xFF);
}

TEST_F(DacTest, ModeNineteenLoadsTheDefaultPalette)
{
    PortOut(0x3C8, 0);
    PortOut(0x3C9, 9); // overwritten by the mode set
    PortOut(0x3C9, 9);
    PortOut(0x3C9, 9);
    BiosSetVideoMode(kVideoMode19);
    struct Entry {
        int index;
        uint8_t r, g, b;
    };
    const Entry kEntries[] = {
        {0, 0, 0, 0},     {1, 0, 0, 42},    {6, 42, 21, 0},    {7, 42, 42, 42},  {8, 21, 21, 21},
        {14, 63, 63, 21}, {15, 63, 63, 63}, {16, 0, 0, 0},     {23, 24, 24, 24}, {31, 63, 63, 63},
        {32, 0, 0, 63},   {36, 63, 0, 63},  {40, 63, 0, 0},    {44, 63, 63, 0},  {48, 0, 63, 0},
        {52, 0, 63, 63},  {55, 0, 16, 63},  {56, 31, 31, 63},  {79, 31, 39, 63}, {80, 45, 45, 63},
        {104, 0, 0, 28},  {176, 0, 0, 16},  {247, 11, 12, 16}, {248, 0, 0, 0},   {255, 0, 0, 0},
    };
    for (const Entry& entry : kEntries)
        ExpectColour(entry.index, entry.r, entry.g, entry.b);
}

TEST_F(DacTest, TextModeLoadsTheSixtyFourEgaColours)
{
    // Mode 19 first leaves other colours in these entries: 56 holds 31, 31, 63 there, so finding
    // 21, 21, 21 shows that mode 3 loaded its own.
    BiosSetVideoMode(kVideoMode19);
    BiosSetVideoMode(3);
    ExpectColour(1, 0, 0, 42);
    ExpectColour(7, 42, 42, 42);
    ExpectColour(20, 42, 21, 0);  // brown, where text colour 6 shows
    ExpectColour(56, 21, 21, 21); // dark grey, text colour 8
    ExpectColour(63, 63, 63, 63);
}

} // namespace
