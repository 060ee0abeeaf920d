/*
 * Keeps one line of progress on standard error, written over by starting each text with a carriage
 * return. StartRecordingProgress comes first, since the other two calls work from the clock and
 * the terminal test it stores.
 */
#include "platform/host/recording/recording_progress.h"

#include <unistd.h>

#include <cstdio>

namespace host {

static constexpr std::chrono::seconds kQuietStart{2};
static constexpr std::chrono::milliseconds kShowEvery{250};

void StartRecordingProgress(RecordingProgress& progress, const std::string& path)
{
    progress.path = path;
    progress.terminal = isatty(STDERR_FILENO) != 0;
    progress.shown = false;
    progress.start = progress.lastShown = std::chrono::steady_clock::now();
}

void ShowRecordingProgress(RecordingProgress& progress, uint64_t runNanoseconds, uint64_t frames)
{
    if (!progress.terminal)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - progress.start < kQuietStart || now - progress.lastShown < kShowEvery)
        return;
    progress.lastShown = now;
    progress.shown = true;
    const double run = static_cast<double>(runNanoseconds) / 1e9;
    // At least 2 s by now, so the division below cannot meet zero: 10 s of run in 4 s of wall time
    // shows as 2.5x.
    const double wall = std::chrono::duration<double>(now - progress.start).count();
    std::fprintf(stderr, "\rzorv: %s: %.1f s recorded, %llu frames, %.1fx real time ",
                 progress.path.c_str(), run, static_cast<unsigned long long>(frames), run / wall);
    std::fflush(stderr);
}

void EndRecordingProgress(RecordingProgress& progress)
{
    if (progress.shown)
        std::fputc('\n', stderr);
    progress.shown = false;
}

} // namespace host
