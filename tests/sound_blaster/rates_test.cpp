// The rates a Sound Blaster can be told, and the 16's DMA channel register.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos/blaster_rates.h"

namespace {

TEST(ProTimeConstant, TheMusicsRateInStereoIs233For21739)
{
    EXPECT_EQ(ProTimeConstant(22050, 2), 233);
    EXPECT_EQ(ProFrameRate(233, 2), 21739);
}

TEST(ProTimeConstant, KnownRates)
{
    const struct {
        uint16_t rate;
        uint8_t channels;
        uint8_t timeConstant;
        uint16_t played;
    } cases[] = {
        {22050, 1, 211, 22222},
        {11025, 2, 211, 11111},
        {11025, 1, 165, 10989},
        {44100, 1, 233, 43478},
        {8000, 1, 131, 8000},
        {4000, 2, 131, 4000},
        // Slower than the clock allows: the largest divisor.
        {1000, 2, 0, 1953},
        {0, 2, 0, 1953},
        {60000, 2, 248, 62500},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProTimeConstant(c.rate, c.channels), c.timeConstant)
            << c.rate << " Hz, " << int(c.channels) << " channels";
        EXPECT_EQ(ProFrameRate(c.timeConstant, c.channels), c.played)
            << "time constant " << int(c.timeConstant);
    }
}

// No other time constant comes nearer to the rate asked.
TEST(ProTimeConstant, IsTheNearestForEveryRateTheKitTakes)
{
    for (uint8_t channels : {1, 2}) {
        for (uint32_t rate = 4000; rate <= 44100; ++rate) {
            const uint8_t chosen = ProTimeConstant(uint16_t(rate), channels);
            const int distance = std::abs(int(ProFrameRate(chosen, channels)) - int(rate));
            for (int other : {chosen - 1, chosen + 1}) {
                if (other < 0 || other > 255)
                    continue;
                const int otherDistance =
                    std::abs(int(ProFrameRate(uint8_t(other), channels)) - int(rate));
                ASSERT_LE(distance, otherDistance)
                    << rate << " Hz, " << int(channels) << " channels: " << int(chosen)
                    << " against " << other;
            }
        }
    }
}

TEST(Sb16Rate, HighByteFirst)
{
    const RateBytes bytes = Sb16RateBytes(22050);
    EXPECT_EQ(bytes.high, 0x56);
    EXPECT_EQ(bytes.low, 0x22);
    const RateBytes slow = Sb16RateBytes(5000);
    EXPECT_EQ(slow.high, 0x13);
    EXPECT_EQ(slow.low, 0x88);
}

TEST(Sb16WordChannel, TheLowestOfChannels5To7Set)
{
    const struct {
        uint8_t reg;
        uint8_t channel;
    } cases[] = {
        {0x22, 5},                       // DOSBox's default: 8-bit channel 1, 16-bit channel 5
        {0x42, 6}, {0x88, 7}, {0xA2, 5}, // two set: the lowest
        {0x02, 0},                       // byte channels only
        {0x10, 0}, // bit 4 stands for channel 4, the link between the controllers
        {0x00, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sb16WordChannel(c.reg), c.channel) << "register 0x" << std::hex << int(c.reg);
}

} // namespace
