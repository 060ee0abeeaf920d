// The VGA's refresh: its 25.175 MHz dot clock draws 800 dots a line and 449 lines a frame,
// in mode 19 and in the 80 x 25 text mode of 8-dot characters alike: 25,175,000 / 359,200 =
// 125,875 / 1,796 frames a second, about 70.086. Refresh 0 begins at the machine's reset.
#pragma once
#include <cstdint>

namespace host {

// A steady frame rate as a fraction, frames a second.
struct FrameRate {
    uint32_t frames, seconds;
};

constexpr FrameRate kVgaRefreshRate = {125'875, 1'796};

// The moment frame n begins, in nanoseconds since the reset, rounded up.
uint64_t FrameStart(FrameRate rate, uint64_t frame);

// How many frames have begun before this moment.
uint64_t FramesBegunBefore(FrameRate rate, uint64_t nanoseconds);

} // namespace host
