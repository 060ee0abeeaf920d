// The pixels that the window's picture is drawn into, wherever they live: the window's
// surface, or an image shared with the X server.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct PictureCanvas {
    // 0xAARRGGBB pixels; the screen shows the colour and leaves alpha alone. Row y starts at
    // pixels + y * pitch.
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    size_t pitch = 0;
    // New pixels, holding no picture yet: the whole picture is drawn into them.
    bool fresh = false;
};
