/*
 * Ties a video file, its picture and its progress line together into one recording.
 * StartVideoRecording must succeed before the other calls, which use the format and the file
 * without testing them. Each frame then takes one of two ways into the file, straight into the
 * encoder's planes or through a presented and scaled picture, and the sound passes through
 * unchanged.
 */
#include "platform/host/recording/video_recording.h"

#include "platform/host/recording/video_module.h"

namespace host {

bool StartVideoRecording(VideoRecording& recording, const std::string& path, int scale,
                         uint32_t soundRate, std::string& error)
{
    recording.path = path;
    // Loaded ahead of the format test, so that a missing module is reported as such; otherwise no
    // format would count as writable and the message below would list none.
    if (LoadVideoModule(error) == nullptr)
        return false;
    recording.format = VideoFormatOf(path);
    if (recording.format == nullptr || !VideoFormatWritable(*recording.format)) {
        error = "the video formats are " + WritableVideoExtensions();
        return false;
    }
    VideoSettings settings = VideoSizeAt(scale);
    settings.soundRate = soundRate;
    recording.file = OpenVideoFile(path, *recording.format, settings, error);
    if (!recording.file)
        return false;
    SizeVideoPicture(recording.picture, settings);
    recording.planar = VideoTakesPlanes(*recording.format, settings);
    if (recording.planar)
        SizePlanarPicture(recording.planes, settings);
    StartRecordingProgress(recording.progress, path);
    return true;
}

FrameRate VideoFrameRate(const VideoRecording& recording)
{
    return recording.format->frameRate;
}

namespace {

bool DrawVideoFrame(VideoRecording& recording, const DisplaySnapshot& snapshot, uint64_t frame,
                    std::string& error)
{
    // Only mode 19 is drawn into the planes; a text screen goes the longer way below even in a
    // file that takes planes.
    if (recording.planar && snapshot.videoMode == 0x13) {
        VideoPlanes planes;
        if (!OpenVideoPlanes(*recording.file, planes, error))
            return false;
        DrawPlanarPicture(recording.planes, snapshot, planes);
        return WriteVideoPlanes(*recording.file, frame, error);
    }
    // The file is about to get a picture that was not drawn through the planar state, so that
    // state no longer describes the last picture written and must not be built upon by the next
    // mode 19 frame.
    ForgetPlanarPicture(recording.planes);
    PresentSnapshot(snapshot, recording.frame);
    DrawVideoPicture(recording.picture, recording.frame);
    return WriteVideoPicture(*recording.file, recording.picture.pixels.data(), frame, error);
}

} // namespace

bool RecordVideoFrame(VideoRecording& recording, const DisplaySnapshot& snapshot, uint64_t frame,
                      std::string& error)
{
    if (!DrawVideoFrame(recording, snapshot, frame, error))
        return false;
    // The start of the next frame is the end of this one: at 50 frames a second, frame 49 shows as
    // 1.0 s recorded.
    ShowRecordingProgress(recording.progress, FrameStart(VideoFrameRate(recording), frame + 1),
                          VideoPicturesWritten(*recording.file));
    return true;
}

bool RecordVideoSound(VideoRecording& recording, const int16_t* frames, size_t count,
                      std::string& error)
{
    return WriteVideoSound(*recording.file, frames, count, error);
}

bool FinishVideoRecording(VideoRecording& recording, std::string& error)
{
    // Ended before the file is finished, so that an error printed afterwards starts on a line of
    // its own.
    EndRecordingProgress(recording.progress);
    return FinishVideoFile(*recording.file, error);
}

} // namespace host
