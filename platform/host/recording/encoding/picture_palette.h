// A picture of 0xAARRGGBB pixels as 256 colours, for a format that keeps no more: its own
// colours when it has no more than 256, or else its 256 commonest, each other colour shown
// as the nearest of them (the scaled picture's blended rows are a few of its pixels).
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// Writes one index a pixel, rows pitch bytes apart, and the 256 colours they index.
void PicturePalette(const uint32_t* pixels, int width, int height, uint8_t* indices, int pitch,
                    uint32_t* palette);

} // namespace host
