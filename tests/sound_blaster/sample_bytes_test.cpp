// The 8-bit card's bytes from the mixer's 16-bit samples: each the nearest step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dos/sample_bytes.h"

namespace {

struct SampleByte {
    int16_t sample;
    uint8_t byte;
};

// A step is 256 samples; 0x80 is silence.
const SampleByte kNearestSteps[] = {
    {-32768, 0x00},
    {-32641, 0x00},
    {-32640, 0x01},
    {-129, 0x7F},
    {-128, 0x80},
    {-1, 0x80},
    {0, 0x80},
    {127, 0x80},
    {128, 0x81},
    {32639, 0xFF},
    // The top half step has no step above it to round to.
    {32640, 0xFF},
    {32767, 0xFF},
};

TEST(SampleBytesFromFrames, EachSampleIsTheNearestStepOnItsOwnSide)
{
    for (const SampleByte& c : kNearestSteps) {
        const int16_t frames[] = {c.sample, 0, 0, c.sample};
        uint8_t bytes[4] = {};
        SampleBytesFromFrames(bytes, frames, 2);
        EXPECT_EQ(bytes[0], c.byte) << "left " << c.sample;
        EXPECT_EQ(bytes[1], 0x80) << "right beside left " << c.sample;
        EXPECT_EQ(bytes[2], 0x80) << "left beside right " << c.sample;
        EXPECT_EQ(bytes[3], c.byte) << "right " << c.sample;
    }
}

// Every sample lies within half a step of its byte's level, or above the top step.
TEST(SampleBytesFromFrames, NoSampleIsMoreThanHalfAStepFromItsByte)
{
    std::vector<int16_t> frames;
    for (int sample = -32768; sample <= 32767; ++sample) {
        frames.push_back(int16_t(sample));
    }
    std::vector<uint8_t> bytes(frames.size());
    SampleBytesFromFrames(bytes.data(), frames.data(), uint16_t(frames.size() / 2));
    for (size_t i = 0; i < frames.size(); ++i) {
        const int error = frames[i] - (bytes[i] - 0x80) * 256;
        const bool aboveTheTop = bytes[i] == 0xFF && error > 0;
        ASSERT_TRUE((error >= -128 && error < 128) || aboveTheTop)
            << frames[i] << " came out " << int(bytes[i]);
    }
}

// Quiet music plays at its own level: its bytes average out at silence, within 0.3 % of
// full scale.
TEST(SampleBytesFromFrames, QuietMusicHoldsNoConstantLevel)
{
    const int kFrames = 22050;
    std::vector<int16_t> frames;
    for (int i = 0; i < kFrames; ++i) {
        const int16_t sample = int16_t(std::lround(3000 * std::sin(i * 0.0713)));
        frames.insert(frames.end(), {sample, int16_t(-sample)});
    }
    std::vector<uint8_t> bytes(frames.size());
    SampleBytesFromFrames(bytes.data(), frames.data(), kFrames);
    for (int side = 0; side < 2; ++side) {
        double sum = 0;
        for (int i = 0; i < kFrames; ++i) {
            sum += (bytes[2 * i + side] - 0x80) * 256;
        }
        EXPECT_LE(std::abs(sum / kFrames), 0.003 * 32768) << "side " << side;
    }
}

TEST(SampleBytesFromFrames, WritesTwoBytesAFrameAndNoMore)
{
    const int16_t frames[] = {1000, -1000, 2000, -2000, 3000, -3000};
    for (uint16_t count : {0, 1, 3}) {
        uint8_t bytes[8];
        memset(bytes, 0xA5, sizeof bytes);
        SampleBytesFromFrames(bytes, frames, count);
        for (size_t i = 0; i < sizeof bytes; ++i) {
            EXPECT_EQ(bytes[i] == 0xA5, i >= 2u * count) << count << " frames, byte " << i;
        }
    }
}

} // namespace
