#include "platform/host/output/vga_cadence.h"

#include <gtest/gtest.h>

#include "platform/ports.h"

namespace {

// The cursor blinks on the VGA's own refreshes (1,796 / 125,875 s each, so that 16 of them end
// at 228,289,971 ns), not on steps of 1/70 s (16 of which end at 228,571,424 ns).
TEST(VgaCadenceTest, TheCursorBlinksSixteenRefreshesOnAndSixteenOff)
{
    struct Moment {
        uint64_t nanoseconds;
        bool on;
    };
    const uint64_t sixteen = host::FrameStart(host::kVgaRefreshRate, 16);
    const uint64_t thirtyTwo = host::FrameStart(host::kVgaRefreshRate, 32);
    const Moment kMoments[] = {
        {0, true},
        {sixteen - 1, true},
        {sixteen, false},
        {228'571'424, false},
        {thirtyTwo - 1, false},
        {thirtyTwo, true},
    };
    for (const Moment& moment : kMoments) {
        EXPECT_EQ(host::CursorOnAt(moment.nanoseconds), moment.on) << moment.nanoseconds;
    }
    EXPECT_EQ(sixteen, 228'289'971u);
}

TEST(VgaCadenceTest, TheRefreshUnderWayBeginsAtOrBeforeTheMoment)
{
    for (const uint64_t frame : {0ull, 1ull, 70ull, 125'875ull}) {
        const uint64_t start = host::FrameStart(host::kVgaRefreshRate, frame);
        EXPECT_EQ(host::RefreshAt(start), frame);
        EXPECT_EQ(host::RefreshAt(host::FrameStart(host::kVgaRefreshRate, frame + 1) - 1), frame);
    }
}

TEST(VgaCadenceTest, TheWindowsWakeStepHoldsATickOfTheSoundKitsTimer)
{
    // The music programs the timer for 70 Hz: a divisor of 17,045.
    const uint64_t divisor = kTimerInputHz / 70;
    const uint64_t tickNanoseconds = divisor * 1'000'000'000 / kTimerInputHz;
    EXPECT_LE(tickNanoseconds, host::kWindowWakeNanoseconds);
    EXPECT_GT(tickNanoseconds, host::FrameStart(host::kVgaRefreshRate, 1));
}

} // namespace
