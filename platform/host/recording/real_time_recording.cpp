#include "platform/host/recording/real_time_recording.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/chips/nanoseconds.h"
#include "platform/host/machine/machine.h"
#include "platform/host/output/vga_cadence.h"
#include "platform/host/recording/recording_faults.h"
#include "platform/host/recording/video_recording.h"

namespace host {

namespace {

// Two seconds of frames, 65 KB each.
constexpr size_t kQueuedFramesMost = 140;

std::mutex holdLock;
std::condition_variable holdChanged;
bool holdingTheRecording = false;

void WaitWhileHeld()
{
    std::unique_lock hold(holdLock);
    holdChanged.wait(hold, [] { return !holdingTheRecording; });
}

// The display for count frames from first on.
struct QueuedFrames {
    DisplaySnapshot snapshot;
    uint64_t first = 0, count = 0;
};

} // namespace

struct RealTimeRecording {
    VideoRecording video;
    std::unique_ptr<QueuedFrames[]> queue{new QueuedFrames[kQueuedFramesMost]};
    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock.
    size_t oldest = 0, queued = 0;
    bool stopping = false;
    uint64_t lost = 0;
    std::string cut;
    // The sound frames a second, and where the sound ends once the run has (guarded by lock).
    uint32_t soundRate = 0;
    uint64_t soundEnd = UINT64_MAX;
    // The next frame to hand over, and whether the recording takes no more (guarded by lock):
    // the program's thread hands frames over, and the thread that finishes the recording the
    // last of them, which may be another while the program still runs (the display lost).
    uint64_t nextFrame = 0;
    bool closed = false;
    // The recording thread's until it has been joined.
    bool failed = false;
    std::vector<int16_t> sound;
    uint64_t soundTaken = 0;
    std::thread encoder;
};

void RealTimeRecordingEnd::operator()(RealTimeRecording* recording) const
{
    if (recording->encoder.joinable()) {
        {
            std::lock_guard hold(recording->lock);
            recording->stopping = true;
        }
        recording->changed.notify_all();
        recording->encoder.join();
    }
    delete recording;
}

namespace {

double Seconds(uint64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e9;
}

double SecondsOfFrames(const RealTimeRecording& recording, uint64_t frames)
{
    return Seconds(FrameStart(VideoFrameRate(recording.video), frames));
}

// Puts the display in the queue for count frames from first on; with wait, waits for room,
// else a full queue loses them.
void HandOverOneBlink(RealTimeRecording& recording, std::unique_lock<std::mutex>& hold,
                      uint64_t first, uint64_t count, bool wait)
{
    if (wait)
        recording.changed.wait(hold, [&recording] { return recording.queued < kQueuedFramesMost; });
    if (recording.queued == kQueuedFramesMost) {
        if (recording.lost == 0)
            std::fprintf(stderr,
                         "zorv: %s: the recording falls behind the program; frames are lost, "
                         "each held from the one before\n",
                         recording.video.path.c_str());
        recording.lost += count;
        return;
    }
    QueuedFrames& slot = recording.queue[(recording.oldest + recording.queued) % kQueuedFramesMost];
    TakeDisplaySnapshot(slot.snapshot, CursorShownInFrame(first));
    slot.first = first;
    slot.count = count;
    ++recording.queued;
    recording.changed.notify_all();
}

// The frames [nextFrame, due), in runs that the cursor's blink does not cross. The last hand-over
// waits for room in the queue, and the recording takes no more after it.
void HandOver(RealTimeRecording& recording, uint64_t due, bool last)
{
    std::unique_lock hold(recording.lock);
    if (recording.closed)
        return;
    while (recording.nextFrame < due) {
        const uint64_t first = recording.nextFrame;
        const uint64_t blinkEnd = (first / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
        const uint64_t count = (due < blinkEnd ? due : blinkEnd) - first;
        HandOverOneBlink(recording, hold, first, count, last);
        recording.nextFrame += count;
    }
    recording.closed = last;
}

// The sound played since the last take, up to the run's end.
bool TakeSound(RealTimeRecording& recording, std::string& error)
{
    TakePlayedSound(recording.sound);
    uint64_t count = recording.sound.size() / 2;
    {
        std::lock_guard hold(recording.lock);
        count = std::min(count,
                         recording.soundEnd - std::min(recording.soundEnd, recording.soundTaken));
    }
    recording.soundTaken += count;
    return RecordVideoSound(recording.video, recording.sound.data(), count, error);
}

bool Encode(RealTimeRecording& recording, const QueuedFrames& frames, std::string& error)
{
    if (!TakeSound(recording, error))
        return false;
    for (uint64_t frame = frames.first; frame < frames.first + frames.count; ++frame)
        if (!RecordVideoFrame(recording.video, frames.snapshot, frame, error))
            return false;
    return true;
}

void Fail(RealTimeRecording& recording, const QueuedFrames& frames, const std::string& error)
{
    recording.failed = true;
    std::fprintf(stderr,
                 "zorv: cannot write %s: %s; the recording stops at %.2f s, the program goes "
                 "on\n",
                 recording.video.path.c_str(), error.c_str(),
                 SecondsOfFrames(recording, frames.first));
}

// The recording's thread: encodes what is queued until it is asked to stop and the queue is
// empty. After a failure it only empties the queue.
void EncodeQueued(RealTimeRecording* recordingPointer)
{
    RealTimeRecording& recording = *recordingPointer;
    for (;;) {
        std::unique_lock hold(recording.lock);
        recording.changed.wait(hold,
                               [&recording] { return recording.queued > 0 || recording.stopping; });
        if (recording.queued == 0)
            return;
        const QueuedFrames& frames = recording.queue[recording.oldest];
        hold.unlock();
        WaitWhileHeld();
        std::string error;
        if (!recording.failed && !Encode(recording, frames, error))
            Fail(recording, frames, error);
        hold.lock();
        recording.oldest = (recording.oldest + 1) % kQueuedFramesMost;
        --recording.queued;
        hold.unlock();
        recording.changed.notify_all();
    }
}

} // namespace

void HoldRealTimeRecording(bool held)
{
    {
        std::lock_guard hold(holdLock);
        holdingTheRecording = held;
    }
    holdChanged.notify_all();
}

RealTimeRecordingPointer StartRealTimeRecording(const std::string& path, int scale)
{
    RealTimeRecordingPointer recording(new RealTimeRecording);
    std::string error;
    if (!StartVideoRecording(recording->video, path, scale, PlayedSoundRate(), error)) {
        std::fprintf(stderr, "zorv: cannot write %s: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    recording->soundRate = PlayedSoundRate();
    recording->encoder = std::thread(EncodeQueued, recording.get());
    return recording;
}

void RecordHalt(RealTimeRecording& recording, uint64_t wakeNanoseconds)
{
    HandOver(recording, FramesBegunBefore(VideoFrameRate(recording.video), wakeNanoseconds), false);
}

void NoteRecordingCut(RealTimeRecording& recording, const char* why)
{
    std::lock_guard hold(recording.lock);
    if (recording.cut.empty())
        recording.cut = why;
}

bool FinishRealTimeRecording(RealTimeRecording& recording)
{
    // The run ends now, for the picture and the sound alike, however long the queue takes.
    const uint64_t now = NowNanoseconds();
    {
        std::lock_guard hold(recording.lock);
        recording.soundEnd = static_cast<uint64_t>(static_cast<unsigned __int128>(now) *
                                                   recording.soundRate / kNanosecondsPerSecond);
    }
    HandOver(recording, FramesBegunBefore(VideoFrameRate(recording.video), now), true);
    {
        std::lock_guard hold(recording.lock);
        recording.stopping = true;
    }
    recording.changed.notify_all();
    recording.encoder.join();
    const std::string& path = recording.video.path;
    std::string error;
    if (!recording.failed &&
        !(TakeSound(recording, error) && FinishVideoRecording(recording.video, error))) {
        std::fprintf(stderr, "zorv: cannot write %s: %s\n", path.c_str(), error.c_str());
        recording.failed = true;
    }
    std::lock_guard hold(recording.lock);
    if (recording.lost != 0)
        std::fprintf(stderr,
                     "zorv: %s: %llu of %llu frames were lost while the recording fell behind; "
                     "each holds the frame before\n",
                     path.c_str(), static_cast<unsigned long long>(recording.lost),
                     static_cast<unsigned long long>(recording.nextFrame));
    // The last halt may have handed over frames that begin after now: the file holds the run
    // up to the end of its last frame.
    const uint64_t fileEnd = FrameStart(VideoFrameRate(recording.video), recording.nextFrame);
    if (!recording.cut.empty() && !recording.failed)
        std::fprintf(stderr, "zorv: %s; %s holds the run up to %.2f s\n", recording.cut.c_str(),
                     path.c_str(), Seconds(std::max(now, fileEnd)));
    return !recording.failed;
}

} // namespace host
