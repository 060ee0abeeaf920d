// DMA channels and interrupt lines as the driver programs them, the ring's place in its
// block, and the play position from the count register.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/dma_channels.h"
#include "platform/dos/irq_lines.h"

namespace {

// Checks the arithmetic behind sound transfers without touching any port: the lookups of DMA
// channels and interrupt lines, and the values worked out from what they return. A channel found
// by number feeds the mask, mode, address and ring placement checks, and an interrupt line found
// the same way feeds the choice of end-of-interrupt ports. The count checks need only the ring's
// length. Numbers the driver can't use answer null from both lookups.
TEST(DmaChannel, PortsOfEachChannel)
{
    const struct {
        uint8_t number;
        bool words;
        uint16_t address, count, page, mask, mode, flipFlop;
    } cases[] = {
        {0, false, 0x00, 0x01, 0x87, 0x0A, 0x0B, 0x0C},
        {1, false, 0x02, 0x03, 0x83, 0x0A, 0x0B, 0x0C},
        {2, false, 0x04, 0x05, 0x81, 0x0A, 0x0B, 0x0C},
        {3, false, 0x06, 0x07, 0x82, 0x0A, 0x0B, 0x0C},
        {5, true, 0xC4, 0xC6, 0x8B, 0xD4, 0xD6, 0xD8},
        {6, true, 0xC8, 0xCA, 0x89, 0xD4, 0xD6, 0xD8},
        {7, true, 0xCC, 0xCE, 0x8A, 0xD4, 0xD6, 0xD8},
    };
    for (const auto& c : cases) {
        const DmaChannel* channel = FindDmaChannel(c.number);
        ASSERT_NE(channel, nullptr) << int(c.number);
        EXPECT_EQ(channel->number, c.number);
        EXPECT_EQ(channel->words, c.words) << int(c.number);
        EXPECT_EQ(channel->address, c.address) << int(c.number);
        EXPECT_EQ(channel->count, c.count) << int(c.number);
        EXPECT_EQ(channel->page, c.page) << int(c.number);
        EXPECT_EQ(channel->maskPort, c.mask) << int(c.number);
        EXPECT_EQ(channel->modePort, c.mode) << int(c.number);
        EXPECT_EQ(channel->flipFlopPort, c.flipFlop) << int(c.number);
        // Channels 5 to 7 move 16-bit words, so their addresses and counts are in units of two
        // bytes.
        EXPECT_EQ(DmaUnitBytes(channel), c.words ? 2 : 1);
    }
    EXPECT_EQ(FindDmaChannel(4), nullptr) << "the link between the controllers";
    EXPECT_EQ(FindDmaChannel(8), nullptr);
    EXPECT_EQ(FindDmaChannel(255), nullptr);
}

TEST(DmaChannel, MaskAndModeValues)
{
    const DmaChannel* one = FindDmaChannel(1);
    // Bit 2 masks the channel and the low two bits pick it within its controller: 4 + 1 = 5, and
    // unmasking leaves just the 1.
    EXPECT_EQ(DmaMaskValue(one), 0x05);
    EXPECT_EQ(DmaUnmaskValue(one), 0x01);
    // 0x40 single, 0x10 auto-init, 0x08 memory to the card and 1 for the channel add up to 0x59;
    // dropping 0x10 gives 0x49.
    EXPECT_EQ(DmaRingReadMode(one), 0x59);   // single, auto-init, memory to the card
    EXPECT_EQ(DmaSingleReadMode(one), 0x49); // the same without auto-init
    // Channel 5 is number 1 on the second controller, so its values equal those of channel 1; only
    // the ports they go to differ.
    const DmaChannel* five = FindDmaChannel(5);
    EXPECT_EQ(DmaMaskValue(five), 0x05);
    EXPECT_EQ(DmaUnmaskValue(five), 0x01);
    EXPECT_EQ(DmaRingReadMode(five), 0x59);
    const DmaChannel* seven = FindDmaChannel(7);
    EXPECT_EQ(DmaMaskValue(seven), 0x07);
    EXPECT_EQ(DmaRingReadMode(seven), 0x5B);
}

TEST(DmaChannel, AddressesAsTheChannelSeesThem)
{
    const DmaAddress bytes = DmaAddressOf(FindDmaChannel(1), 0x2ABCD);
    EXPECT_EQ(bytes.page, 0x02);
    EXPECT_EQ(bytes.offset, 0xABCD);
    // Words: the page register holds bits 17 up, the address bits 1 to 16.
    const DmaAddress words = DmaAddressOf(FindDmaChannel(5), 0x3ABCC);
    // 0x3ABCC halved is 0x1D5E6, whose low 16 bits are the offset. Bit 16 of the address is
    // already in the offset's top bit, so the page keeps it clear: 2, not 3.
    EXPECT_EQ(words.page, 0x02);
    EXPECT_EQ(words.offset, 0xD5E6);
    // 64 KB lower, the page is the same and only the offset's top bit changes.
    const DmaAddress wordsLow = DmaAddressOf(FindDmaChannel(5), 0x2ABCC);
    EXPECT_EQ(wordsLow.page, 0x02);
    EXPECT_EQ(wordsLow.offset, 0x55E6);
}

// Addresses and sizes are in bytes, for word channels too. The block is twice ringBytes long,
// which leaves room to move the ring past a boundary.
struct RingCase {
    const char* name;
    uint8_t channel;
    uint32_t block;
    uint32_t ringBytes;
    uint32_t start;
};

class DmaRing : public testing::TestWithParam<RingCase> {};

TEST_P(DmaRing, StartsWhereItCrossesNoPage)
{
    const RingCase& c = GetParam();
    const DmaChannel* channel = FindDmaChannel(c.channel);
    const uint32_t start = DmaRingStart(channel, c.block, c.ringBytes);
    EXPECT_EQ(start, c.start);
    const uint32_t page = channel->words ? 0x20000 : 0x10000;
    // Compares the pages of the first and last byte, so a ring ending right on a boundary passes:
    // 0x1C000 + 0x4000 - 1 is 0x1FFFF, still page 1.
    EXPECT_EQ(start / page, (start + c.ringBytes - 1) / page) << "crosses a page";
    EXPECT_GE(start, c.block);
    // At block 0x1C010 the ring moves up to 0x20000 and ends at 0x24000, within the block's end at
    // 0x24010.
    EXPECT_LE(start + c.ringBytes, c.block + 2 * c.ringBytes) << "leaves its block";
}

// The first field becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DmaRing,
    testing::Values(RingCase{"BytesWithinAPage", 1, 0x12340, 0x4000, 0x12340},
                    RingCase{"BytesEndingOnTheBoundary", 1, 0x1C000, 0x4000, 0x1C000},
                    RingCase{"BytesOneOver", 1, 0x1C010, 0x4000, 0x20000},
                    RingCase{"BytesCrossingMoveToTheNextPage", 1, 0x1F000, 0x4000, 0x20000},
                    RingCase{"BytesStartingOnTheBoundary", 3, 0x30000, 0x4000, 0x30000},
                    // A 64 KB boundary inside a word page is no boundary for a word channel.
                    RingCase{"WordsAcrossA64KbLine", 5, 0x2C000, 0x8000, 0x2C000},
                    RingCase{"WordsCrossing128Kb", 5, 0x3C000, 0x8000, 0x40000},
                    RingCase{"WordsEndingOn128Kb", 6, 0x38000, 0x8000, 0x38000}),
    [](const auto& ringCase) { return std::string(ringCase.param.name); });

TEST(DmaCount, UnitsSentRunUpAsTheCountRunsDown)
{
    const uint16_t ring = 16384;
    // The register holds the units left less one, so a ring of 16384 is programmed as 16383, and
    // the units sent are 16383 less the reading.
    EXPECT_EQ(DmaUnitsSent(16383, ring), 0u) << "just programmed";
    EXPECT_EQ(DmaUnitsSent(16382, ring), 1u);
    EXPECT_EQ(DmaUnitsSent(8191, ring), 8192u);
    EXPECT_EQ(DmaUnitsSent(0, ring), 16383u);
    // Past zero the register shows 0xFFFF until it is reloaded. That is a whole lap sent, which is
    // the ring's start again.
    EXPECT_EQ(DmaUnitsSent(0xFFFF, ring), 0u) << "the moment it starts the ring again";
    EXPECT_EQ(DmaUnitsSent(20000, ring), 0u) << "never past the ring";
}

TEST(DmaCount, ReadingsAgreeOnlyWhenClose)
{
    const uint16_t ring = 16384;
    // The order of the arguments matters: the distance runs forward from the first to the second,
    // round the ring's end if need be. From 16380 to 4 it is 8.
    EXPECT_TRUE(DmaReadingsAgree(100, 100, ring));
    EXPECT_TRUE(DmaReadingsAgree(100, 110, ring));
    EXPECT_TRUE(DmaReadingsAgree(16380, 4, ring)) << "round the end of the ring";
    // The high byte read after the low one had wrapped: 255 off, either way.
    EXPECT_FALSE(DmaReadingsAgree(0x1FF, 0x101, ring));
    // 254 forward is already too far, while 110 to 100 below would be 16374 forward.
    EXPECT_FALSE(DmaReadingsAgree(0x100, 0x1FE, ring));
    EXPECT_FALSE(DmaReadingsAgree(110, 100, ring)) << "a count does not run back";
}

TEST(IrqLine, VectorsMasksAndControllers)
{
    const struct {
        uint8_t number, vector;
        uint16_t command, mask;
        uint8_t bit;
        bool second;
    } cases[] = {
        {2, 0x71, 0xA0, 0xA1, 0x02, true}, // line 9 on an AT
        {9, 0x71, 0xA0, 0xA1, 0x02, true}, // the same line by its AT number
        {3, 0x0B, 0x20, 0x21, 0x08, false}, {5, 0x0D, 0x20, 0x21, 0x20, false},
        {7, 0x0F, 0x20, 0x21, 0x80, false}, {10, 0x72, 0xA0, 0xA1, 0x04, true},
    };
    for (const auto& c : cases) {
        const IrqLine* line = FindIrqLine(c.number);
        ASSERT_NE(line, nullptr) << int(c.number);
        EXPECT_EQ(line->vector, c.vector) << int(c.number);
        EXPECT_EQ(line->command, c.command) << int(c.number);
        EXPECT_EQ(line->maskPort, c.mask) << int(c.number);
        EXPECT_EQ(line->bit, c.bit) << int(c.number);
        EXPECT_EQ(line->second, c.second) << int(c.number);
    }
    // Together with the table this covers 0 to 16: whatever is not listed above must be refused.
    for (uint8_t taken : {0, 1, 4, 6, 8, 11, 12, 13, 14, 15, 16})
        EXPECT_EQ(FindIrqLine(taken), nullptr) << int(taken);
}

// The card's interrupt, or a request that went away before the processor took it (which
// the controller delivers as its lowest line, 7 or 15, with nothing in service).
TEST(IrqLine, AnswerAcknowledgesTheCardOnlyWhenItsLineIsInService)
{
    const struct {
        const char* what;
        uint8_t line;
        uint8_t inService;
        bool ours;
        // Ports in the order they are written. A line on the second controller also occupies the
        // link on the first, so both need an end, and a spurious request there still leaves the
        // link to be ended. A spurious 7 gets none, as an end would close the timer's interrupt
        // instead.
        std::vector<uint16_t> ends;
    } cases[] = {
        {"the card on 7", 7, 0x80, true, {0x20}},
        {"the card on 7 above the timer's", 7, 0x81, true, {0x20}},
        {"a spurious 7", 7, 0x00, false, {}},
        {"a spurious 7 while the timer's is in service", 7, 0x01, false, {}},
        {"the card on 5", 5, 0x20, true, {0x20}},
        {"the card on 10", 10, 0x04, true, {0xA0, 0x20}},
        {"nothing in service on 10: the link's end alone", 10, 0x00, false, {0x20}},
        {"the card on 2, which is 9", 2, 0x02, true, {0xA0, 0x20}},
    };
    for (const auto& c : cases) {
        const IrqAnswer answer = IrqAnswerFor(FindIrqLine(c.line), c.inService);
        EXPECT_EQ(answer.ours, c.ours) << c.what;
        // Copies just endCount ports, so the number and order must match and entries beyond the
        // count are ignored.
        EXPECT_EQ(std::vector<uint16_t>(answer.endPorts, answer.endPorts + answer.endCount), c.ends)
            << c.what;
    }
}

} // namespace
