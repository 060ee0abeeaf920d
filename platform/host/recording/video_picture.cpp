/*
 * Works out the video's size for a scale and draws presented frames into a picture of that size.
 * SizeVideoPicture must come before DrawVideoPicture, which lays the scaler out again only when
 * the size of the incoming frame changes.
 */
#include "platform/host/recording/video_picture.h"

namespace host {

VideoSettings VideoSizeAt(int scale)
{
    VideoSettings size;
    if (scale == 1) {
        size.width = kGraphicsWidth;
        size.height = kGraphicsHeight;
        // 320 pixels of width 5 against 200 of height 6 make 1600 to 1200, the same 4:3 shape that
        // the larger scales reach with square pixels.
        size.pixelAspectWidth = 5;
        size.pixelAspectHeight = 6;
    } else {
        size.width = 320 * scale;
        size.height = 240 * scale;
    }
    size.oddScale = scale % 2 != 0;
    return size;
}

void SizeVideoPicture(VideoPicture& picture, const VideoSettings& size)
{
    picture.width = size.width;
    picture.height = size.height;
    picture.pixels.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height),
                          0xFF000000u);
    // No frame has a size of zero, so the first one drawn always lays out the scaler.
    picture.sourceWidth = picture.sourceHeight = 0;
}

void DrawVideoPicture(VideoPicture& picture, const Presentation& frame)
{
    // A change of mode alters the source size, while the picture keeps the size the file was
    // opened with.
    if (frame.width != picture.sourceWidth || frame.height != picture.sourceHeight) {
        LayOutScaler(picture.scaler, PictureScaling::kSharp, picture.width, picture.height,
                     frame.width, frame.height);
        picture.sourceWidth = frame.width;
        picture.sourceHeight = frame.height;
    }
    BeginScaledFrame(picture.scaler);
    DrawScaledRows(picture.scaler, frame.pixels.data(), 0, picture.height, picture.pixels.data(),
                   static_cast<size_t>(picture.width));
}

} // namespace host
