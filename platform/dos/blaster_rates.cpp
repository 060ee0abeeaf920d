#include "platform/dos/blaster_rates.h"

static uint16_t Distance(uint16_t a, uint16_t b)
{
    return a > b ? uint16_t(a - b) : uint16_t(b - a);
}

uint8_t ProTimeConstant(uint16_t frameRate, uint8_t channels)
{
    // The clock divided by the samples a second lies between two whole divisors, the faster
    // rate's and the slower's: the one whose rate comes nearer wins.
    const uint32_t samplesPerSecond = uint32_t(frameRate) * channels;
    uint32_t divisor = samplesPerSecond == 0 ? 256 : kDspClockHz / samplesPerSecond;
    if (divisor > 256) {
        divisor = 256;
    }
    uint8_t faster = uint8_t(256 - divisor);
    if (divisor < 256) {
        const uint8_t slower = uint8_t(faster - 1);
        if (Distance(ProFrameRate(slower, channels), frameRate) <
            Distance(ProFrameRate(faster, channels), frameRate)) {
            return slower;
        }
    }
    return faster;
}

uint16_t ProFrameRate(uint8_t timeConstant, uint8_t channels)
{
    const uint32_t divisor = uint32_t(256 - timeConstant) * channels;
    const uint32_t rate = (kDspClockHz + divisor / 2) / divisor;
    return rate > 0xFFFF ? 0xFFFF : uint16_t(rate);
}

RateBytes Sb16RateBytes(uint16_t frameRate)
{
    return RateBytes{uint8_t(frameRate >> 8), uint8_t(frameRate)};
}

uint8_t Sb16WordChannel(uint8_t dmaRegister)
{
    // Bits 5, 6 and 7 stand for channels 5, 6 and 7; the lowest set one is taken.
    for (uint8_t channel = 5; channel <= 7; ++channel) {
        if (dmaRegister & (1u << channel)) {
            return channel;
        }
    }
    return 0;
}
