#include "platform/host/recording/video_formats.h"

#include <cctype>

namespace host {

// GIF keeps its delays in hundredths of a second, and browsers slow down the shortest ones:
// it shows the display 50 times a second, each time as the last refresh left it.
static constexpr FrameRate kGifRate = {50, 1};

static const VideoFormat kVideoFormats[] = {
    // The archive copy: lossless picture and sound.
    {".mkv", "matroska", "ffv1", "bgr0", "bgr0", "level=3:coder=0:context=0:g=70", "", "flac",
     kVgaRefreshRate},
    // For players and browsers: H.264 and AAC, in fragments, so that a file cut off plays up
    // to its last fragment.
    {".mp4", "mp4", "libx264", "yuv420p", "yuv444p", "preset=ultrafast:crf=12:g=70",
     "movflags=frag_keyframe+empty_moov+default_base_moof", "aac", kVgaRefreshRate},
    {".webm", "webm", "libvpx-vp9", "yuv420p", "yuv444p",
     "deadline=realtime:cpu-used=8:crf=15:b=0:row-mt=1:g=70", "", "libopus", kVgaRefreshRate},
    {".webp", "webp", "libwebp_anim", "bgra", "bgra", "lossless=1:compression_level=1", "loop=0",
     nullptr, kVgaRefreshRate},
    {".gif", "gif", "gif", "pal8", "pal8", "", "loop=0", nullptr, kGifRate},
};

static bool SameExtension(std::string_view path, std::string_view extension)
{
    if (path.size() <= extension.size())
        return false;
    const std::string_view tail = path.substr(path.size() - extension.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != extension[i])
            return false;
    return true;
}

const VideoFormat* VideoFormatOf(std::string_view path)
{
    for (const VideoFormat& format : kVideoFormats)
        if (SameExtension(path, format.extension))
            return &format;
    return nullptr;
}

std::string WritableVideoExtensions()
{
    std::string list;
    for (const VideoFormat& format : kVideoFormats) {
        if (!VideoFormatWritable(format))
            continue;
        if (!list.empty())
            list += ", ";
        list += format.extension;
    }
    return list;
}

} // namespace host
