// A video file being written through FFmpeg's libraries: pictures at the format's frame rate,
// each stamped with its frame number, and the sound as 16-bit stereo frames. The recordings'
// module does the writing (video_module.h); a file is opened only once it is loaded.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/recording/video_formats.h"

namespace host {

struct VideoSettings {
    int width = 0, height = 0;
    // The shape of a pixel, width to height.
    int pixelAspectWidth = 1, pixelAspectHeight = 1;
    // Whether the picture stands at an odd scale, where 4:2:0 would smear the pixel edges.
    bool oddScale = false;
    uint32_t soundRate = 0; // frames a second of the sound handed over
};

struct VideoFile;

struct VideoFileDeleter {
    void operator()(VideoFile* file) const;
};
using VideoFilePointer = std::unique_ptr<VideoFile, VideoFileDeleter>;

// Creates the file and writes its header; nullptr with the reason in error. A file deleted
// without FinishVideoFile keeps what was written of it.
VideoFilePointer OpenVideoFile(const std::string& path, const VideoFormat& format,
                               const VideoSettings& settings, std::string& error);

// One picture of width x height pixels 0xAARRGGBB, rows from the top, shown from frame
// number frame until the next picture's. Frames go in increasing order; a gap holds the
// picture before. False with the reason in error when it cannot be written.
bool WriteVideoPicture(VideoFile& file, const uint32_t* pixels, uint64_t frame, std::string& error);

// The encoder's own 4:2:0 picture, for a file whose pictures are yuv420p (VideoTakesPlanes):
// the Y plane at the video's size and the U and V planes at half its size each way, rows
// pitch bytes apart. They hold the last picture written, to be drawn over where it changed.
struct VideoPlanes {
    uint8_t* rows[3] = {};
    int pitch[3] = {};
};

// Whether a file of this format and settings takes its pictures as VideoPlanes.
bool VideoTakesPlanes(const VideoFormat& format, const VideoSettings& settings);

// The planes to draw the next picture into; false with the reason in error.
bool OpenVideoPlanes(VideoFile& file, VideoPlanes& planes, std::string& error);

// The picture drawn into the planes, as frame number frame (as WriteVideoPicture).
bool WriteVideoPlanes(VideoFile& file, uint64_t frame, std::string& error);

// The next count sound frames (interleaved left, right). A format without sound drops them.
bool WriteVideoSound(VideoFile& file, const int16_t* frames, size_t count, std::string& error);

// The encoders' last packets and the container's index; the file is then closed.
bool FinishVideoFile(VideoFile& file, std::string& error);

// The number of pictures written so far.
uint64_t VideoPicturesWritten(const VideoFile& file);

} // namespace host
