/*
 * Records a run through a chain of scheduled callbacks: each takes the sound played since the last
 * one and a picture, writes both and schedules the next frame. HeadlessVideo carries the state
 * between them: the open recording, the next frame's number and how much sound is in the file.
 * StartHeadlessVideo sets the chain going after the machine's reset, and FinishHeadlessVideo
 * catches up with the clock and completes the file. After a failed write nothing more is recorded.
 */
#include "platform/host/headless/headless_video.h"

#include <cstdio>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/recording/video_recording.h"

namespace host {

struct HeadlessVideo {
    VideoRecording recording;
    DisplaySnapshot snapshot;
    bool keepSound = false;
    uint64_t nextFrame = 0;
    uint64_t soundTaken = 0; // sound frames of the run in the file
    bool failed = false;
};

// Defined here because HeadlessVideo is a complete type only in this file, and delete needs it
// complete.
void HeadlessVideoEnd::operator()(HeadlessVideo* video) const
{
    delete video;
}

namespace {

// 128 + 2, the customary status of a program stopped by SIGINT.
constexpr int kInterruptedStatus = 130;

double Seconds(uint64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e9;
}

// The sound the card played since the last take.
bool TakeSound(HeadlessVideo& video, std::string& error)
{
    const std::vector<int16_t>& played = PlayedSound();
    const uint64_t start = PlayedSoundStart();
    // The buffer may begin later than the run, at start. With 1,000 frames taken, from is 0 if
    // those were dropped and 1,000 if the sound is kept whole.
    const size_t from = static_cast<size_t>(video.soundTaken - start);
    // Two samples make one sound frame: 2,400 samples are 1,200 frames.
    const size_t count = played.size() / 2 - from;
    if (!RecordVideoSound(video.recording, played.data() + from * 2, count, error))
        return false;
    video.soundTaken += count;
    if (!video.keepSound)
        DropPlayedSound();
    return true;
}

bool TakeFrame(HeadlessVideo& video, std::string& error)
{
    const uint64_t frame = video.nextFrame;
    TakeDisplaySnapshot(video.snapshot, CursorShownInFrame(frame));
    if (!TakeSound(video, error) ||
        !RecordVideoFrame(video.recording, video.snapshot, frame, error))
        return false;
    // Moves on only once sound and picture are both written, so the time that Fail prints covers
    // complete frames.
    ++video.nextFrame;
    return true;
}

// A file that cannot be written ends the run; what was written of it stays.
void Fail(HeadlessVideo& video, const std::string& error)
{
    video.failed = true;
    std::fprintf(stderr, "\nzorv: cannot write %s: %s; it holds the run up to %.2f s\n",
                 video.recording.path.c_str(), error.c_str(),
                 Seconds(FrameStart(VideoFrameRate(video.recording), video.nextFrame)));
}

void ScheduleFrame(HeadlessVideo& video)
{
    // The time comes from the frame's number, not from adding up intervals, so rounding does not
    // build up. The callback refers to video, which must outlive it.
    ScheduleAt(FrameStart(VideoFrameRate(video.recording), video.nextFrame), [&video] {
        if (video.failed)
            return;
        std::string error;
        if (!TakeFrame(video, error)) {
            Fail(video, error);
            RequestExit(2);
            return;
        }
        // Scheduled only after a success, so at most one frame is pending.
        ScheduleFrame(video);
    });
}

} // namespace

HeadlessVideoPointer OpenHeadlessVideo(const std::string& path, int scale, bool keepSound)
{
    HeadlessVideoPointer video(new HeadlessVideo);
    video->keepSound = keepSound;
    std::string error;
    if (!StartVideoRecording(video->recording, path, scale, PlayedSoundRate(), error)) {
        std::fprintf(stderr, "zorv: cannot write %s: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    return video;
}

void StartHeadlessVideo(HeadlessVideo& video)
{
    ScheduleFrame(video);
}

int FinishHeadlessVideo(HeadlessVideo& video, int status, int failureStatus)
{
    // The failure was already printed when it happened.
    if (video.failed)
        return failureStatus;
    const uint64_t now = NowNanoseconds();
    std::string error;
    // Frames whose start has passed but whose callback has not run are taken now, from the display
    // as it stands: with nextFrame 10 and due 12, frames 10 and 11.
    const uint64_t due = FramesBegunBefore(VideoFrameRate(video.recording), now);
    while (video.nextFrame < due)
        if (!TakeFrame(video, error)) {
            Fail(video, error);
            return failureStatus;
        }
    // Adds the sound played since the last picture, which no further frame would pick up.
    if (!TakeSound(video, error) || !FinishVideoRecording(video.recording, error)) {
        Fail(video, error);
        return failureStatus;
    }
    if (status == kInterruptedStatus)
        std::fprintf(stderr, "zorv: interrupted; %s holds the run up to %.2f s\n",
                     video.recording.path.c_str(), Seconds(now));
    return status;
}

} // namespace host
