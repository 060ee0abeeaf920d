// The VGA's own pace, which whoever shows the display keeps: 70 frames a second in both of the
// program's modes, and the text cursor on for 16 of them and off for 16.
#pragma once
#include <stdint.h>

namespace host {

constexpr uint64_t kVgaFrameNanoseconds = 1'000'000'000 / 70;
constexpr uint64_t kCursorBlinkFrames = 16;

// The text cursor's phase at a moment of the machine's clock.
constexpr bool CursorOnAt(uint64_t nanoseconds)
{
    return (nanoseconds / kVgaFrameNanoseconds / kCursorBlinkFrames) % 2 == 0;
}

} // namespace host
