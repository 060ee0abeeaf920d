// The recordings' encoding through FFmpeg's libraries is a module of its own, zorv-video.so,
// loaded only when a run records: a run that does not maps none of those libraries and starts
// without their cost. The module answers one function, named here, with the table of what it
// does; the program reaches it only through video_file.h and VideoFormatWritable. The entry's
// name changes with the table's layout, so that a module left from a build of another layout
// is refused rather than called.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/host/recording/video_file.h"
#include "platform/host/recording/video_formats.h"

namespace host {

struct VideoModule {
    VideoFile* (*open)(const std::string& path, const VideoFormat& format,
                       const VideoSettings& settings, std::string& error);
    bool (*writePicture)(VideoFile& file, const uint32_t* pixels, uint64_t frame,
                         std::string& error);
    bool (*openPlanes)(VideoFile& file, VideoPlanes& planes, std::string& error);
    bool (*writePlanes)(VideoFile& file, uint64_t frame, std::string& error);
    bool (*writeSound)(VideoFile& file, const int16_t* frames, size_t count, std::string& error);
    bool (*finish)(VideoFile& file, std::string& error);
    uint64_t (*picturesWritten)(const VideoFile& file);
    void (*close)(VideoFile* file);
    bool (*formatWritable)(const VideoFormat& format);
};

using VideoModuleEntry = const VideoModule* (*)();
constexpr const char* kVideoModuleEntryName = "zorv_video_module_2";
constexpr const char* kVideoModuleFile = "zorv-video.so";

// The module of the executable at this path: the build tree's for a program or test built
// there, else the one in lib/zorv beside the bin/ it was installed into.
std::filesystem::path ProgramVideoModule(const std::filesystem::path& executable);

// The running program's module, loaded at the first call and kept; nullptr with the reason
// in error when it cannot be.
const VideoModule* LoadVideoModule(std::string& error);

} // namespace host
