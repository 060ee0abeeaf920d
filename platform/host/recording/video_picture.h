// The recording's picture: the presented display at the video's size, which stays the same
// through the changes of mode. At scale 1 it is mode 19's 320 x 200 pixels as they are, each
// 5:6 (taller than wide, as the monitor shows them), and text mode's 640 x 400 halved; at a
// scale of 2 or more it is that many times 320 x 240 in square pixels, through the window's
// sharp scaling.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/output/picture_scaler.h"
#include "platform/host/output/presentation.h"
#include "platform/host/recording/video_file.h"

namespace host {

enum : int { kLargestVideoScale = 8 };

// The size and pixel shape at a scale of 1 to kLargestVideoScale.
VideoSettings VideoSizeAt(int scale);

struct VideoPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // rows from the top, 0xAARRGGBB
    PictureScaler scaler;
    int sourceWidth = 0, sourceHeight = 0; // the frame the scaler is laid out for
};

void SizeVideoPicture(VideoPicture& picture, const VideoSettings& size);

// Scales the whole frame into the picture.
void DrawVideoPicture(VideoPicture& picture, const Presentation& frame);

} // namespace host
