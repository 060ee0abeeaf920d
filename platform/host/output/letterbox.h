// Where the 4:3 picture of the monitor goes in an output of so many pixels (a window, a page's
// view), and how big a window starts.
#pragma once

// The monitor's picture at scale 1: mode 19's 320 x 200 pixels shown 4:3, taller than wide.
enum { kMonitorPictureWidth = 320, kMonitorPictureHeight = 240 };

struct PictureRect {
    int x, y, width, height;
};

// The picture's rectangle in an output of this many pixels: the largest whole multiple of
// 320 x 240 that fits, centred, with black bars around it; an output smaller than that gets
// the largest 4:3 rectangle that fits. Empty for an empty output.
PictureRect LetterboxRect(int outputWidth, int outputHeight);

// The largest 4:3 rectangle that fits, centred, whole multiple or not: for a screen too small
// to give a whole multiple room, such as a phone's.
PictureRect FilledRect(int outputWidth, int outputHeight);

struct WindowSize {
    int width, height;
};

// The window's size at start: scale x (320 x 240), 3 x when scale is 0, when that fits the
// usable display area; or else the largest whole multiple of 320 x 240 that fits it, or else
// the largest 4:3 size that fits it.
WindowSize StartingWindowSize(int scale, int usableWidth, int usableHeight);
