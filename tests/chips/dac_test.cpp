// The DAC's registers as its ports load and read them.
#include "platform/host/chips/dac.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Out sends a run of bytes to one port, In reads one byte back, and ExpectColour looks straight
// into the registers without using a port. Port 0x3C8 sets the entry to write, 0x3C7 the entry to
// read, 0x3C9 carries red, green and blue in turn, and 0x3C6 is the pixel mask.
void Out(host::Dac& dac, uint16_t port, std::initializer_list<uint8_t> values)
{
    for (const uint8_t value : values)
        ASSERT_TRUE(host::DacPortOut(dac, port, value));
}

uint8_t In(host::Dac& dac, uint16_t port)
{
    uint8_t value = 0;
    // EXPECT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(host::DacPortIn(dac, port, value));
    return value;
}

void ExpectColour(const host::Dac& dac, int index, uint8_t r, uint8_t g, uint8_t b)
{
    EXPECT_EQ(dac.colours[index][0], r) << "entry " << index;
    EXPECT_EQ(dac.colours[index][1], g) << "entry " << index;
    EXPECT_EQ(dac.colours[index][2], b) << "entry " << index;
}

TEST(Dac, DataWritesFillEntriesInTurnFromTheWriteIndex)
{
    host::Dac dac;
    Out(dac, 0x3C8, {254});
    Out(dac, 0x3C9, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ExpectColour(dac, 254, 1, 2, 3);
    ExpectColour(dac, 255, 4, 5, 6);
    ExpectColour(dac, 0, 7, 8, 9); // the index wraps from 255 to 0
}

TEST(Dac, KeepsSixBitsOfEachIntensity)
{
    host::Dac dac;
    Out(dac, 0x3C8, {7});
    // Only the low six bits stay: 64 becomes 0 and 0xFF becomes 63.
    Out(dac, 0x3C9, {63, 64, 0xFF});
    ExpectColour(dac, 7, 63, 0, 63);
}

TEST(Dac, NewWriteIndexDropsAHalfWrittenEntry)
{
    host::Dac dac;
    Out(dac, 0x3C8, {9});
    Out(dac, 0x3C9, {10, 11});
    Out(dac, 0x3C8, {12}); // the two bytes for entry 9 are forgotten
    Out(dac, 0x3C9, {1, 2, 3});
    // Entry 9 still has its initial zeros, so nothing is stored before the third byte. Had the two
    // bytes been kept, entry 12 would hold 10, 11, 1.
    ExpectColour(dac, 9, 0, 0, 0);
    ExpectColour(dac, 12, 1, 2, 3);
}

TEST(Dac, ReadIndexReadsEntriesBackInTurn)
{
    host::Dac dac;
    Out(dac, 0x3C8, {40});
    Out(dac, 0x3C9, {11, 22, 33, 44, 55, 60});
    // The six writes went to entries 40 and 41, so reading has to be pointed back to 40.
    Out(dac, 0x3C7, {40});
    for (const uint8_t expected : {11, 22, 33, 44, 55, 60})
        EXPECT_EQ(In(dac, 0x3C9), expected);
}

TEST(Dac, PixelMaskIsKeptAndReadBack)
{
    host::Dac dac;
    EXPECT_EQ(In(dac, 0x3C6), 0xFF);
    Out(dac, 0x3C6, {0x0F});
    EXPECT_EQ(dac.pixelMask, 0x0F);
    EXPECT_EQ(In(dac, 0x3C6), 0x0F);
}

TEST(Dac, LoadSetsEveryRegister)
{
    host::Dac dac;
    uint8_t colours[256][3];
    // The remainder keeps every value within six bits; entry 255 gets 63.
    for (int i = 0; i < 256; ++i)
        colours[i][0] = colours[i][1] = colours[i][2] = static_cast<uint8_t>(i % 64);
    host::DacLoad(dac, colours);
    ExpectColour(dac, 5, 5, 5, 5);
    ExpectColour(dac, 255, 63, 63, 63);
}

TEST(Dac, OtherPortsAreNotTheDacs)
{
    host::Dac dac;
    uint8_t value = 0;
    // The first two lie on either side of the DAC's own ports, 0x3C6 to 0x3C9.
    for (const uint16_t port : {0x3C5, 0x3CA, 0x40}) {
        EXPECT_FALSE(host::DacPortOut(dac, port, 1)) << port;
        EXPECT_FALSE(host::DacPortIn(dac, port, value)) << port;
    }
}

} // namespace
