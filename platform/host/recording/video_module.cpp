/*
 * Loads the recordings' module on first need and passes the video file calls on through its table
 * of functions. LoadVideoModule runs Load once and keeps the outcome, table or error text, for the
 * rest of the process. OpenVideoFile and VideoFormatWritable go through it and cope with failure;
 * the calls that take a VideoFile use the table directly, because such a file can only have come
 * from a loaded module.
 */
#include "platform/host/recording/video_module.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/host/machine/data_directory.h"

namespace host {

namespace {

// Set once by LoadVideoModule; the module stays loaded to the process's end, as FFmpeg's
// libraries expect.
std::once_flag loading;
const VideoModule* loaded = nullptr;
std::string loadError;

// Whether the path lies within the folder, both made whole first.
bool Within(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    std::error_code ignored;
    const std::filesystem::path inner = std::filesystem::weakly_canonical(path, ignored);
    const std::filesystem::path outer = std::filesystem::weakly_canonical(folder, ignored);
    const std::filesystem::path relative = inner.lexically_relative(outer);
    // For the folder /a, the path /a/b gives "b" and lies within, while /c gives "../c" and does
    // not. An empty result means the two could not be related, and is tested first because it has
    // no first part to look at.
    return !relative.empty() && *relative.begin() != "..";
}

void Load()
{
    const std::filesystem::path path = ProgramVideoModule(RunningExecutable());
    // RTLD_NOW resolves the module's functions here, so that a library lacking one fails the load
    // with a message rather than the run in mid-recording. RTLD_LOCAL keeps the module's symbols
    // out of the lookups of libraries loaded later.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        loadError = std::string("the recordings need their module: ") + dlerror();
        return;
    }
    const auto entry = reinterpret_cast<VideoModuleEntry>(dlsym(module, kVideoModuleEntryName));
    if (entry == nullptr) {
        loadError = "the recordings' module " + path.string() + " is of another build of zorv";
        return;
    }
    loaded = entry();
}

// The module, for a file it opened: loaded by then.
const VideoModule& Loaded()
{
    return *loaded;
}

} // namespace

// An executable inside the build tree takes the module from the top of that tree, wherever in it
// the executable lies; any other finds it relative to its own folder, so an installed tree can be
// moved as a whole.
std::filesystem::path ProgramVideoModule(const std::filesystem::path& executable)
{
    if (Within(executable, ZORV_BUILD_DIR))
        return std::filesystem::path(ZORV_BUILD_DIR) / kVideoModuleFile;
    return (executable.parent_path() / ZORV_VIDEO_MODULE_FROM_BIN / kVideoModuleFile)
        .lexically_normal();
}

const VideoModule* LoadVideoModule(std::string& error)
{
    // Threads that arrive together wait here until the one load is done. A failure is kept as
    // well: later calls do not try again but hand out the same loadError.
    std::call_once(loading, Load);
    if (loaded == nullptr)
        error = loadError;
    return loaded;
}

// unique_ptr skips its deleter for a null pointer, so this does not run for an open that failed
// for want of the module.
void VideoFileDeleter::operator()(VideoFile* file) const
{
    Loaded().close(file);
}

VideoFilePointer OpenVideoFile(const std::string& path, const VideoFormat& format,
                               const VideoSettings& settings, std::string& error)
{
    const VideoModule* module = LoadVideoModule(error);
    if (module == nullptr)
        return nullptr;
    return VideoFilePointer(module->open(path, format, settings, error));
}

bool WriteVideoPicture(VideoFile& file, const uint32_t* pixels, uint64_t frame, std::string& error)
{
    return Loaded().writePicture(file, pixels, frame, error);
}

// Answered from the format table alone, without the module: .mp4 takes planes at scale 2 but not
// at scale 3, and .mkv at none, its pixels being bgr0.
bool VideoTakesPlanes(const VideoFormat& format, const VideoSettings& settings)
{
    return !settings.oddScale && std::strcmp(format.evenScalePixels, "yuv420p") == 0;
}

bool OpenVideoPlanes(VideoFile& file, VideoPlanes& planes, std::string& error)
{
    return Loaded().openPlanes(file, planes, error);
}

bool WriteVideoPlanes(VideoFile& file, uint64_t frame, std::string& error)
{
    return Loaded().writePlanes(file, frame, error);
}

bool WriteVideoSound(VideoFile& file, const int16_t* frames, size_t count, std::string& error)
{
    return Loaded().writeSound(file, frames, count, error);
}

bool FinishVideoFile(VideoFile& file, std::string& error)
{
    return Loaded().finish(file, error);
}

uint64_t VideoPicturesWritten(const VideoFile& file)
{
    return Loaded().picturesWritten(file);
}

bool VideoFormatWritable(const VideoFormat& format)
{
    std::string ignored;
    const VideoModule* module = LoadVideoModule(ignored);
    return module != nullptr && module->formatWritable(format);
}

} // namespace host
