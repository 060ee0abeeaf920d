/*
 * Checks the palette sweeps, the sort behind their order, the mode calls, single DAC writes and
 * the three-row bar on the virtual PC. The fixture resets that machine first, so a test finds only
 * its own traffic in the port log. The calls under test write to ports or display memory;
 * DacWrites and DacIndexWrites then pull the palette traffic out of the log, and the tests compare
 * its order, values and timestamps. SortedIndices runs the real sort, so a sweep's expected order
 * includes the way ties fall.
 */
#include "title/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <vector>

#include "assets/builtin_picture.h"
#include "platform/host/machine/machine.h"
#include "platform/video.h"
#include "tests/title/virtual_time.h"

namespace {

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { host::ResetMachine(); }
};

// The writes to the DAC's three ports, in order; the timer's own port traffic is left out.
std::vector<host::PortAccess> DacWrites()
{
    // The accesses are copied, so a list taken earlier is still usable after host::ClearPortLog().
    std::vector<host::PortAccess> writes;
    for (const host::PortAccess& access : host::PortLog()) {
        if (access.write &&
            (access.port == 0x3C6 || access.port == 0x3C8 || access.port == 0x3C9)) {
            writes.push_back(access);
        }
    }
    return writes;
}

// The DAC index writes, in order.
std::vector<int> DacIndexWrites()
{
    std::vector<int> indices;
    for (const host::PortAccess& access : DacWrites()) {
        if (access.port == 0x3C8) {
            indices.push_back(access.value);
        }
    }
    return indices;
}

// Each key carries its original position, so the indices alone show the order after the sort. The
// sort's bounds are both inclusive, hence 255 and not 256.
std::vector<int> SortedIndices(const std::array<int16_t, 256>& brightness)
{
    std::array<SweepKey, 256> keys;
    for (int i = 0; i < 256; ++i) {
        keys[i] = {brightness[i], static_cast<uint16_t>(i)};
    }
    SortSweepKeys(keys.data(), 0, 255);
    std::vector<int> order;
    for (const SweepKey& key : keys) {
        order.push_back(key.index);
    }
    return order;
}

const DacColour* BuiltInPalette()
{
    return kBuiltInPicture.palette;
}

TEST_F(ScreenTest, VideoModeRoundTripsThroughTheBios)
{
    const uint16_t atStart = GetVideoMode();
    // The mode is read through the program's call and from the machine's own state, so a set and a
    // get that are wrong in the same way cannot hide each other.
    EXPECT_EQ(atStart, 3);
    SetVideoMode(kVideoMode19);
    EXPECT_EQ(host::VideoMode(), kVideoMode19);
    EXPECT_EQ(GetVideoMode(), kVideoMode19);
    SetVideoMode(atStart);
    EXPECT_EQ(host::VideoMode(), 3);
}

TEST_F(ScreenTest, SetDacColourWritesMaskIndexThenRedGreenBlue)
{
    struct Case {
        uint16_t index;
        DacColour colour;
        uint8_t indexWritten;
    };
    // Only the index's low byte reaches the DAC; intensities go out unchanged, even above 63.
    const Case cases[] = {{7, {1, 2, 3}, 7}, {0x1234, {63, 0, 70}, 0x34}, {255, {0, 0, 0}, 255}};
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of five covers this call alone.
        host::ClearPortLog();
        SetDacColour(c.index, c.colour);
        const std::vector<host::PortAccess> log = DacWrites();
        ASSERT_EQ(log.size(), 5u);
        const uint16_t ports[] = {0x3C6, 0x3C8, 0x3C9, 0x3C9, 0x3C9};
        const uint8_t values[] = {0xFF, c.indexWritten, c.colour.r, c.colour.g, c.colour.b};
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(log[i].write);
            EXPECT_EQ(log[i].port, ports[i]) << "write " << i << " for index " << c.index;
            EXPECT_EQ(log[i].value, values[i]) << "write " << i << " for index " << c.index;
        }
    }
}

// The sort is not stable: among 256 equal keys index 170 comes out first, not 0. Tie order decides
// when equally bright entries appear in a sweep, so a different sort, even a correct one, would
// change what is seen.
TEST(SortSweepKeys, EqualBrightnessesComeOutInTheQuicksortsOrder)
{
    std::array<int16_t, 256> equal;
    equal.fill(42);
    const std::vector<int> order = SortedIndices(equal);
    const std::vector<int> begin(order.begin(), order.begin() + 8);
    EXPECT_EQ(begin, (std::vector<int>{170, 171, 168, 169, 174, 175, 172, 173}));
}

TEST(SortSweepKeys, SortsAscendingAndKeepsEveryKey)
{
    std::array<int16_t, 256> brightness;
    for (int i = 0; i < 256; ++i) {
        // 97 and 190 share no factor, so values repeat only 190 entries apart: entries 0 and 190
        // both get 13. The table is scrambled and still has ties.
        brightness[i] = static_cast<int16_t>((i * 97 + 13) % 190);
    }
    // Signed comparisons: a negative brightness sorts below 0.
    brightness[200] = -5;
    const std::vector<int> order = SortedIndices(brightness);
    EXPECT_EQ(order.front(), 200);
    for (int k = 1; k < 256; ++k) {
        EXPECT_LE(brightness[order[k - 1]], brightness[order[k]]) << "position " << k;
    }
    // The ascending check would miss a key that was lost and another doubled; comparing the
    // indices with 0 to 255 finds it.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(256);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
}

// Slots 1 to 3 hold 4, 3, 1 and become 1, 3, 4, so their indices read 3, 2, 1. The 9 before them
// and the 0 after them would move if the sort reached past its bounds.
TEST(SortSweepKeys, SortsOnlyTheGivenRange)
{
    SweepKey keys[5] = {{9, 0}, {4, 1}, {3, 2}, {1, 3}, {0, 4}};
    SortSweepKeys(keys, 1, 3);
    const uint16_t expected[5] = {0, 3, 2, 1, 4};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(keys[k].index, expected[k]) << "position " << k;
    }
    // A range of one key must come back unchanged.
    SortSweepKeys(keys, 4, 4);
    EXPECT_EQ(keys[4].index, 4);
}

TEST_F(ScreenTest, RevealBlacksOutAtOnceThenRestoresInSortedOrderEvery5Ms)
{
    const DacColour* palette = BuiltInPalette();
    std::array<int16_t, 256> brightness;
    for (int i = 0; i < 256; ++i) {
        // The brightness is the plain sum of the three intensities, so (63, 0, 0) and (0, 0, 63)
        // tie at 63.
        brightness[i] = static_cast<int16_t>(palette[i].r + palette[i].g + palette[i].b);
    }
    const std::vector<int> sorted = SortedIndices(brightness);

    const uint64_t start = host::NowNanoseconds();
    // A second argument of 0 asks for the reveal, 1 for the fade-out.
    PaletteSweep(palette, 0);
    EXPECT_EQ(host::NowNanoseconds() - start, 256 * 5 * kMillisecond);

    const std::vector<host::PortAccess> log = DacWrites();
    // 256 blackout colours and 256 restored ones, each a group of five writes: mask, index, red,
    // green, blue. The loops below index by these groups.
    ASSERT_EQ(log.size(), 512u * 5);
    for (int i = 0; i < 256; ++i) {
        const host::PortAccess* write = &log[i * 5];
        EXPECT_EQ(write[0].nanoseconds, start) << "entry " << i << " goes black at once";
        EXPECT_EQ(write[1].value, i);
        EXPECT_EQ(write[2].value | write[3].value | write[4].value, 0);
    }
    for (int k = 0; k < 256; ++k) {
        const host::PortAccess* write = &log[(256 + k) * 5];
        const int index = sorted[k];
        // Each write comes before its pause: step 0 falls on the same instant as the blackout,
        // step 255 at 1275 ms, and the last pause ends at 1280 ms.
        EXPECT_EQ(write[0].nanoseconds, start + k * 5 * kMillisecond) << "step " << k;
        EXPECT_EQ(write[1].value, index) << "step " << k;
        EXPECT_EQ(write[2].value, palette[index].r);
        EXPECT_EQ(write[3].value, palette[index].g);
        EXPECT_EQ(write[4].value, palette[index].b);
    }
    for (int i = 0; i < 256; ++i) {
        const host::DacEntry entry = host::DacColour(i);
        EXPECT_EQ(entry.r, palette[i].r);
        EXPECT_EQ(entry.g, palette[i].g);
        EXPECT_EQ(entry.b, palette[i].b);
    }
}

TEST_F(ScreenTest, FadeOutTakesTheRevealsExactReverseFromTheColoursInForce)
{
    const DacColour* palette = BuiltInPalette();
    PaletteSweep(palette, 0);
    const std::vector<int> reveal = DacIndexWrites();
    host::ClearPortLog();

    const uint64_t start = host::NowNanoseconds();
    PaletteSweep(palette, 1);
    EXPECT_EQ(host::NowNanoseconds() - start, 256 * 5 * kMillisecond);
    const std::vector<int> fade = DacIndexWrites();
    // Half the reveal's count, as a fade-out has no blackout pass. Equal entries must be reversed
    // too, so a descending sort with tie order of its own would fail the next check.
    ASSERT_EQ(fade.size(), 256u);
    EXPECT_TRUE(std::equal(fade.begin(), fade.end(), reveal.rbegin()));
    EXPECT_EQ(DacWrites()[0].nanoseconds, start) << "no blackout before the first entry";
    for (int i = 0; i < 256; ++i) {
        const host::DacEntry entry = host::DacColour(i);
        EXPECT_EQ(entry.r | entry.g | entry.b, 0) << "entry " << i;
    }
}

TEST_F(ScreenTest, BuiltInPaletteRevealsBlackFirstAndWhiteLastAndFadesWhiteFirst)
{
    PaletteSweep(BuiltInPalette(), 0);
    const std::vector<int> indices = DacIndexWrites();
    // Writes 0 to 255 are the blackout; the restoring steps run from 256 to 511.
    ASSERT_EQ(indices.size(), 512u);
    // The two black entries tie; the quicksort decides which of them comes first.
    EXPECT_EQ(std::min(indices[256], indices[257]), 0);
    EXPECT_EQ(std::max(indices[256], indices[257]), 208);
    EXPECT_EQ(indices[511], 255);
    host::ClearPortLog();
    PaletteSweep(BuiltInPalette(), 1);
    EXPECT_EQ(DacIndexWrites().front(), 255);
}

// Entries that already have their final colour are not skipped, so the sweep's length does not
// depend on the palette.
TEST_F(ScreenTest, AllBlackRevealStillTakes256Steps)
{
    DacColour black[256] = {};
    const uint64_t start = host::NowNanoseconds();
    PaletteSweep(black, 0);
    EXPECT_EQ(host::NowNanoseconds() - start, 256 * 5 * kMillisecond);
    EXPECT_EQ(DacIndexWrites().size(), 512u);
    for (int i = 0; i < 256; ++i) {
        const host::DacEntry entry = host::DacColour(i);
        EXPECT_EQ(entry.r | entry.g | entry.b, 0) << "entry " << i;
    }
}

TEST_F(ScreenTest, ColourBarFillsExactlyThreeRows)
{
    SetVideoMode(kVideoMode19);
    uint8_t* screen = FrameBuffer();
    // 0xAA is none of the three bar colours, so a byte missed inside the bar or touched outside it
    // shows up.
    std::memset(screen, 0xAA, kScreenWidth * kScreenHeight);
    DrawColourBar(80, 15, 71, 0x125); // only the low byte of a colour is used
    for (int offset = 0; offset < kScreenWidth * kScreenHeight; ++offset) {
        uint8_t expected = 0xAA;
        // Row 80 starts at 80 x 320 = 25600 and three rows take 960 bytes. Offset 26000 is 400
        // bytes in, 400 / 320 = 1, so it must hold the second colour, 71.
        if (offset >= 25600 && offset < 25600 + 960) {
            const uint8_t colours[3] = {15, 71, 0x25};
            expected = colours[(offset - 25600) / 320];
        }
        ASSERT_EQ(host::DisplayMemory()[offset], expected) << "offset " << offset;
    }
}

} // namespace
