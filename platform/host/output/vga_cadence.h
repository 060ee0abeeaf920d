// The VGA's own pace, which whoever shows the display keeps. Its 25.175 MHz dot clock draws
// 800 dots a line and 449 lines a frame, in mode 19 and in the 80 x 25 text mode of 8-dot
// characters alike: 25,175,000 / 359,200 = 125,875 / 1,796 frames a second, about 70.086.
// Refresh 0 begins at the machine's reset. The text cursor is on for 16 refreshes and off
// for 16.
#pragma once
#include <cstdint>

namespace host {

// A steady frame rate as a fraction, frames a second.
struct FrameRate {
    uint32_t frames, seconds;
};

constexpr FrameRate kVgaRefreshRate = {125'875, 1'796};
constexpr uint64_t kCursorBlinkFrames = 16;

// The window wakes its program on a grid of 1/70 s rather than on the refreshes: the sound
// kit's timer ticks 1,193,182 / 17,045 times a second, a little more than 70, so a tick falls
// in every step of this grid and the program's wake and its interrupt are one; a step of
// 1/70.086 s would be shorter than the tick and cost a second wake in most frames. What the
// window shows at a wake is the refresh under way then.
constexpr uint64_t kWindowWakeNanoseconds = 1'000'000'000 / 70;

// The moment frame n begins, in nanoseconds since the reset, rounded up.
uint64_t FrameStart(FrameRate rate, uint64_t frame);

// How many frames have begun before this moment.
uint64_t FramesBegunBefore(FrameRate rate, uint64_t nanoseconds);

// The VGA's refresh under way at a moment of the machine's clock.
inline uint64_t RefreshAt(uint64_t nanoseconds)
{
    return FramesBegunBefore(kVgaRefreshRate, nanoseconds + 1) - 1;
}

// Whether the text cursor shows in this refresh.
constexpr bool CursorShownInFrame(uint64_t frame)
{
    return frame / kCursorBlinkFrames % 2 == 0;
}

// The text cursor's phase at a moment of the machine's clock.
inline bool CursorOnAt(uint64_t nanoseconds)
{
    return CursorShownInFrame(RefreshAt(nanoseconds));
}

} // namespace host
