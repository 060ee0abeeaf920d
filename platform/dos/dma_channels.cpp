/*
 * Works out the register values that set up a DMA channel and reads progress from its count
 * register. FindDmaChannel yields the table entry from which masks, modes and addresses are
 * derived. Nothing here touches a port or keeps state, so the order of programming is the
 * caller's.
 */
#include "platform/dos/dma_channels.h"

namespace {

enum : uint32_t { kBytePage = 0x10000, kWordPage = 0x20000 };
enum : uint8_t {
    kMaskOn = 0x04,
    kSingleMode = 0x40,
    kAutoInit = 0x10,
    kReadMemory = 0x08, // memory to the device
};
// Two readings taken one after the other are a few microseconds apart: a few units at most.
enum : uint16_t { kMostUnitsBetweenReadings = 64 };

const DmaChannel kChannels[] = {
    {0, false, 0x00, 0x01, 0x87, 0x0A, 0x0B, 0x0C}, {1, false, 0x02, 0x03, 0x83, 0x0A, 0x0B, 0x0C},
    {2, false, 0x04, 0x05, 0x81, 0x0A, 0x0B, 0x0C}, {3, false, 0x06, 0x07, 0x82, 0x0A, 0x0B, 0x0C},
    {5, true, 0xC4, 0xC6, 0x8B, 0xD4, 0xD6, 0xD8},  {6, true, 0xC8, 0xCA, 0x89, 0xD4, 0xD6, 0xD8},
    {7, true, 0xCC, 0xCE, 0x8A, 0xD4, 0xD6, 0xD8},
};

uint8_t Select(const DmaChannel* channel)
{
    // Channels 5 to 7 are 1 to 3 on their own controller.
    return uint8_t(channel->number & 3);
}

} // namespace

const DmaChannel* FindDmaChannel(uint8_t number)
{
    for (const DmaChannel& channel : kChannels) {
        if (channel.number == number) {
            return &channel;
        }
    }
    return nullptr;
}

uint8_t DmaMaskValue(const DmaChannel* channel)
{
    return uint8_t(kMaskOn | Select(channel));
}

uint8_t DmaUnmaskValue(const DmaChannel* channel)
{
    return Select(channel);
}

uint8_t DmaSingleReadMode(const DmaChannel* channel)
{
    return uint8_t(kSingleMode | kReadMemory | Select(channel));
}

uint8_t DmaRingReadMode(const DmaChannel* channel)
{
    return uint8_t(kSingleMode | kAutoInit | kReadMemory | Select(channel));
}

DmaAddress DmaAddressOf(const DmaChannel* channel, uint32_t linear)
{
    // A word channel's page register holds address bits 17 to 23; its bit 0 is not used.
    if (channel->words) {
        // Address bit 16 moves into the offset's top bit: linear 0x3A468 gives page 2 and offset
        // 0xD234.
        return DmaAddress{uint8_t((linear >> 16) & 0xFE), uint16_t(linear >> 1)};
    }
    return DmaAddress{uint8_t(linear >> 16), uint16_t(linear)};
}

uint16_t DmaUnitBytes(const DmaChannel* channel)
{
    return channel->words ? 2 : 1;
}

uint32_t DmaRingStart(const DmaChannel* channel, uint32_t blockLinear, uint32_t ringBytes)
{
    const uint32_t page = channel->words ? kWordPage : kBytePage;
    const uint32_t nextPage = (blockLinear / page + 1) * page;
    // A byte ring of 0x2000 at 0x1F000 would cross 0x20000, so it starts there and still ends
    // inside the doubled block.
    return blockLinear + ringBytes <= nextPage ? blockLinear : nextPage;
}

uint16_t DmaUnitsSent(uint16_t count, uint16_t ringUnits)
{
    // With 1000 units, count 999 gives 0 and count 0 gives 999; 0xFFFF fails the test and gives 0.
    return count < ringUnits ? uint16_t(ringUnits - 1 - count) : 0;
}

bool DmaReadingsAgree(uint16_t firstSent, uint16_t secondSent, uint16_t ringUnits)
{
    // Adding the ring covers a wrap: 990 then 10 of 1000 is 20 units moved, while 10 then 5 counts
    // as 995 and disagrees.
    const uint16_t moved = secondSent >= firstSent ? uint16_t(secondSent - firstSent)
                                                   : uint16_t(secondSent + ringUnits - firstSent);
    return moved <= kMostUnitsBetweenReadings;
}
