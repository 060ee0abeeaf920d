// The glyphs the text screen is drawn with: 256 characters of 8 x 16 pixels in the PC's
// character set, the top row first, the leftmost pixel in the high bit.
#pragma once
#include <cstdint>

namespace host {

extern const uint8_t kConsoleFont[256][16];

} // namespace host
