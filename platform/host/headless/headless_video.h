// A headless run recorded as a video: each frame's picture is taken as the virtual clock
// reaches its start, with the sound played up to it, and the file is finished when the run
// ends, however it ends.
#pragma once
#include <memory>
#include <string>

namespace host {

struct HeadlessVideo;

struct HeadlessVideoEnd {
    void operator()(HeadlessVideo* video) const;
};
using HeadlessVideoPointer = std::unique_ptr<HeadlessVideo, HeadlessVideoEnd>;

// Opens the file, before the program starts; nullptr after a line on standard error. With
// keepSound the machine's capture of the sound is left whole (for a WAV of the run), else
// each part is dropped once it is in the file.
HeadlessVideoPointer OpenHeadlessVideo(const std::string& path, int scale, bool keepSound);

// Schedules the frames on the machine, from its reset on.
void StartHeadlessVideo(HeadlessVideo& video);

// Writes what is due up to now and finishes the file; a run cut off by a signal says so.
// Answers the run's status, or the failure status when the file could not be written.
int FinishHeadlessVideo(HeadlessVideo& video, int status, int failureStatus);

} // namespace host
