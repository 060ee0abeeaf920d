// The PC's DMA channels as a sound card's driver programs them: 0 to 3 on the first
// controller move bytes, 5 to 7 on the second move 16-bit words. A channel reaches memory
// through a page register and a 16-bit address, so a transfer cannot cross a page: 64 KB
// for the byte channels, 128 KB for the word channels.
#pragma once
#include <stdint.h>

struct DmaChannel {
    uint8_t number;
    bool words;       // the second controller: addresses and counts in 16-bit words
    uint16_t address; // the channel's own ports
    uint16_t count;
    uint16_t page;
    uint16_t maskPort; // its controller's ports
    uint16_t modePort;
    uint16_t flipFlopPort;
};

// The channel's ports; null for 4 (the link between the controllers) and above 7.
const DmaChannel* FindDmaChannel(uint8_t number);

// Mask register values: the channel held, or let go.
uint8_t DmaMaskValue(const DmaChannel* channel);
uint8_t DmaUnmaskValue(const DmaChannel* channel);

// Mode register values: memory to the card, once through (a probe) or round a ring.
uint8_t DmaSingleReadMode(const DmaChannel* channel);
uint8_t DmaRingReadMode(const DmaChannel* channel);

// Where the channel sees a linear address: the page register and the 16-bit address.
struct DmaAddress {
    uint8_t page;
    uint16_t offset;
};
DmaAddress DmaAddressOf(const DmaChannel* channel, uint32_t linear);

// The unit a channel counts in: 1 or 2 bytes.
uint16_t DmaUnitBytes(const DmaChannel* channel);

// Where a ring of ringBytes starts in a block at blockLinear of twice that size, so that
// it does not cross one of the channel's pages.
uint32_t DmaRingStart(const DmaChannel* channel, uint32_t blockLinear, uint32_t ringBytes);

// The units of the ring's current lap sent already, from the count register (read low
// byte, then high), which runs down from ringUnits - 1 and reads 0xFFFF as it starts again.
uint16_t DmaUnitsSent(uint16_t count, uint16_t ringUnits);

// Whether two readings of the units sent, taken one after the other, agree: the count
// moves while its two bytes are read, so a reading can be off by up to 255 units.
bool DmaReadingsAgree(uint16_t firstSent, uint16_t secondSent, uint16_t ringUnits);
