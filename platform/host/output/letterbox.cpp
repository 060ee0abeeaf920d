/*
 * Works out window and picture sizes in whole pixels, using no state. A fitting step picks a 4:3
 * size and Centred turns it into a rectangle, the odd pixel of any margin going right or below.
 */
#include "platform/host/output/letterbox.h"

#include <algorithm>

namespace {

constexpr int kStartingScale = 3;

// The largest 4:3 size inside width x height.
WindowSize LargestFourThree(int width, int height)
{
    // Cross-multiplied to compare the shapes without rounding: 375 x 667 gives 1125 <= 2668, so
    // the width limits and the result is 375 x 281.
    if (width * 3 <= height * 4) {
        return {width, width * 3 / 4};
    }
    return {height * 4 / 3, height};
}

// The largest 4:3 size inside width x height: a whole multiple of 320 x 240 when one fits.
WindowSize FitFourThree(int width, int height)
{
    // 1920 x 1080 allows 6 across but 4 down, so 4 is taken: 1280 x 960.
    const int scale = std::min(width / kMonitorPictureWidth, height / kMonitorPictureHeight);
    if (scale >= 1) {
        return {scale * kMonitorPictureWidth, scale * kMonitorPictureHeight};
    }
    return LargestFourThree(width, height);
}

PictureRect Centred(WindowSize picture, int outputWidth, int outputHeight)
{
    return {(outputWidth - picture.width) / 2, (outputHeight - picture.height) / 2, picture.width,
            picture.height};
}

} // namespace

PictureRect LetterboxRect(int outputWidth, int outputHeight)
{
    if (outputWidth <= 0 || outputHeight <= 0) {
        return {0, 0, 0, 0};
    }
    return Centred(FitFourThree(outputWidth, outputHeight), outputWidth, outputHeight);
}

PictureRect FilledRect(int outputWidth, int outputHeight)
{
    if (outputWidth <= 0 || outputHeight <= 0) {
        return {0, 0, 0, 0};
    }
    return Centred(LargestFourThree(outputWidth, outputHeight), outputWidth, outputHeight);
}

WindowSize StartingWindowSize(int scale, int usableWidth, int usableHeight)
{
    const int chosen = scale > 0 ? scale : kStartingScale;
    // Scale 3 in a usable 900 x 700 is capped to that area, where 2 fits: 640 x 480.
    return FitFourThree(std::min(usableWidth, chosen * kMonitorPictureWidth),
                        std::min(usableHeight, chosen * kMonitorPictureHeight));
}
