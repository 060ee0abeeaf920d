// A recording of a run in real time, as the window makes it. The program's thread hands the
// display over each time it halts, for the frames that begin before it wakes: the display
// stands still until then, and a copy costs it a few microseconds. A thread of its own
// presents, scales and encodes those frames with the sound the card played, through a
// bounded queue, so that the recording never holds the program back. When the queue is full
// the frames are lost rather than the program's time: the first loss is said on standard
// error and the closing line counts them, and the file holds the frame before for each.
#pragma once
#include <memory>
#include <string>

namespace host {

struct RealTimeRecording;

struct RealTimeRecordingEnd {
    void operator()(RealTimeRecording* recording) const;
};
using RealTimeRecordingPointer = std::unique_ptr<RealTimeRecording, RealTimeRecordingEnd>;

// Opens the file and starts the recording's thread, on a machine just reset in real time with
// its sound captured (MachineConfig::captureSound); nullptr after a line on standard error.
RealTimeRecordingPointer StartRealTimeRecording(const std::string& path, int scale);

// The program's thread halts until the moment wake of the machine's clock.
void RecordHalt(RealTimeRecording& recording, uint64_t wakeNanoseconds);

// What ended the run from outside, for the closing line (the window closed, Ctrl+C).
void NoteRecordingCut(RealTimeRecording& recording, const char* why);

// Once the program has ended, or from another thread while it still runs (the display lost):
// the frames up to now and the sound, then the file finished and the closing line; the
// program's later halts hand over nothing. False when the file could not be written whole.
bool FinishRealTimeRecording(RealTimeRecording& recording);

} // namespace host
