// A recording's progress on standard error, when that is a terminal and the recording has
// taken more than 2 s of wall time: the run's seconds done, the frames written, and the speed
// against real time, on one line that is written over.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace host {

struct RecordingProgress {
    std::string path;
    bool terminal = false;
    bool shown = false;
    std::chrono::steady_clock::time_point start, lastShown;
};

void StartRecordingProgress(RecordingProgress& progress, const std::string& path);
// Shows where the run stands, at most four times a second.
void ShowRecordingProgress(RecordingProgress& progress, uint64_t runNanoseconds, uint64_t frames);
// Ends the line, when one was shown.
void EndRecordingProgress(RecordingProgress& progress);

} // namespace host
