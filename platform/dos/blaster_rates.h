// How a Sound Blaster is told its rate. The Pro divides a 1 MHz clock by 256 less a time
// constant, and in stereo the two sides share it, so it reaches only some rates (22050
// frames a second comes out as 21739). A 16 takes the rate itself, in two bytes.
#pragma once
#include <stdint.h>

enum : uint32_t { kDspClockHz = 1000000 };

// The time constant nearest to frameRate frames a second of so many channels (1 or 2).
uint8_t ProTimeConstant(uint16_t frameRate, uint8_t channels);

// The frames a second a time constant really gives, rounded to the nearest (at most 65535).
uint16_t ProFrameRate(uint8_t timeConstant, uint8_t channels);

// The rate as a 16's command 0x41 takes it: high byte, then low byte.
struct RateBytes {
    uint8_t high;
    uint8_t low;
};
RateBytes Sb16RateBytes(uint16_t frameRate);

// The 16's own 16-bit DMA channel (5, 6 or 7) from its mixer register 0x81, which has a bit
// for each channel it is set to; 0 when it names none.
uint8_t Sb16WordChannel(uint8_t dmaRegister);
