// A run recorded into a video file: the display at the start of each of the format's frames
// (for most formats each refresh of the VGA), scaled to the video's size, and the sound the
// card played, on one timeline from the machine's reset.
#pragma once
#include <cstdint>
#include <string>

#include "platform/host/output/presentation.h"
#include "platform/host/recording/display_snapshot.h"
#include "platform/host/recording/planar_picture.h"
#include "platform/host/recording/recording_progress.h"
#include "platform/host/recording/video_file.h"
#include "platform/host/recording/video_picture.h"

namespace host {

struct VideoRecording {
    std::string path;
    const VideoFormat* format = nullptr;
    VideoFilePointer file;
    Presentation frame;
    VideoPicture picture;
    // Mode 19 goes straight into the encoder's planes where the file takes them.
    bool planar = false;
    PlanarPicture planes;
    RecordingProgress progress;
};

// Opens the file, its format chosen by the extension, for a picture at this scale (1 to
// kLargestVideoScale) and sound at this rate. False with the reason in error: an extension
// the libraries cannot write names those they can.
bool StartVideoRecording(VideoRecording& recording, const std::string& path, int scale,
                         uint32_t soundRate, std::string& error);

// The format's frame rate.
FrameRate VideoFrameRate(const VideoRecording& recording);

// The display as the snapshot holds it, as frame number frame.
bool RecordVideoFrame(VideoRecording& recording, const DisplaySnapshot& snapshot, uint64_t frame,
                      std::string& error);

bool RecordVideoSound(VideoRecording& recording, const int16_t* frames, size_t count,
                      std::string& error);

// Finishes the file, so that it plays whole; the progress line ends.
bool FinishVideoRecording(VideoRecording& recording, std::string& error);

} // namespace host
