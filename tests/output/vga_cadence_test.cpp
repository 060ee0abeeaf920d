#include "platform/host/output/vga_cadence.h"

#include <gtest/gtest.h>

namespace {

TEST(VgaCadenceTest, TheCursorBlinksSixteenFramesOnAndSixteenOff)
{
    struct Moment {
        uint64_t nanoseconds;
        bool on;
    };
    constexpr uint64_t kFrame = host::kVgaFrameNanoseconds;
    const Moment kMoments[] = {
        {0, true},
        {16 * kFrame - 1, true},
        {16 * kFrame, false},
        {32 * kFrame - 1, false},
        {32 * kFrame, true},
    };
    for (const Moment& moment : kMoments) {
        EXPECT_EQ(host::CursorOnAt(moment.nanoseconds), moment.on) << moment.nanoseconds;
    }
    EXPECT_EQ(kFrame, 14'285'714u);
}

} // namespace
