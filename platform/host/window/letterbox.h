// Where the 4:3 picture of the monitor goes in the window, and how big the window starts.
#pragma once
#include <SDL_rect.h>

// The monitor's picture at scale 1: mode 19's 320 x 200 pixels shown 4:3, taller than wide.
enum { kPictureWidth = 320, kPictureHeight = 240 };

// The picture's rectangle in an output of this many pixels: the largest whole multiple of
// 320 x 240 that fits, centred, with black bars around it; an output smaller than that gets
// the largest 4:3 rectangle that fits. Empty for an empty output.
SDL_Rect LetterboxRect(int outputWidth, int outputHeight);

struct WindowSize {
    int width, height;
};

// The window's size at start: scale x (320 x 240), 3 x when scale is 0, when that fits the
// usable display area; or else the largest whole multiple of 320 x 240 that fits it, or else
// the largest 4:3 size that fits it.
WindowSize StartingWindowSize(int scale, int usableWidth, int usableHeight);
