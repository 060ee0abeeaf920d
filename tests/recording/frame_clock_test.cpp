// The frames' clock: the VGA's refresh at 125,875 / 1,796 a second, and GIF's 50.
#include <gtest/gtest.h>

#include "platform/host/output/vga_cadence.h"

namespace {

using host::FrameRate;
using host::kVgaRefreshRate;

constexpr uint64_t kSecond = 1'000'000'000;

TEST(FrameClockTest, FramesBeginAtTheirRefresh)
{
    struct Case {
        FrameRate rate;
        uint64_t frame, start;
    };
    const Case cases[] = {
        {kVgaRefreshRate, 0, 0},
        // 1796 / 125875 s = 14,268,123.13 ns, rounded up.
        {kVgaRefreshRate, 1, 14'268'124},
        {kVgaRefreshRate, 70, 998'768'620},
        // 125,875 refreshes take exactly 1,796 s.
        {kVgaRefreshRate, 125'875, 1'796 * kSecond},
        {{50, 1}, 3, 60'000'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::FrameStart(c.rate, c.frame), c.start) << c.frame;
}

TEST(FrameClockTest, FramesBegunBeforeAMoment)
{
    struct Case {
        FrameRate rate;
        uint64_t nanoseconds, frames;
    };
    const Case cases[] = {
        {kVgaRefreshRate, 0, 0},
        {kVgaRefreshRate, 1, 1},
        {kVgaRefreshRate, 14'268'124, 1},
        {kVgaRefreshRate, 14'268'125, 2},
        {kVgaRefreshRate, kSecond, 71},
        {kVgaRefreshRate, 10 * kSecond, 701},
        // An hour: 252,310.69 refreshes.
        {kVgaRefreshRate, 3600 * kSecond, 252'311},
        {kVgaRefreshRate, 1'796 * kSecond, 125'875},
        {{50, 1}, kSecond, 50},
        {{50, 1}, kSecond + 1, 51},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::FramesBegunBefore(c.rate, c.nanoseconds), c.frames) << c.nanoseconds;
}

// A frame begins before the moment just after its start and not before its start, over ten
// hours of frames: the two operations never drift apart.
TEST(FrameClockTest, StartsAndCountsAgreeOverHours)
{
    for (uint64_t frame = 0; frame < 2'600'000; frame += 997) {
        const uint64_t start = host::FrameStart(kVgaRefreshRate, frame);
        ASSERT_EQ(host::FramesBegunBefore(kVgaRefreshRate, start), frame);
        ASSERT_EQ(host::FramesBegunBefore(kVgaRefreshRate, start + 1), frame + 1);
    }
}

} // namespace
