// The video files a recording can write, chosen by the file's extension: the container, the
// codecs and their settings, each named as FFmpeg's libraries name them.
#pragma once
#include <string>
#include <string_view>

#include "platform/host/output/vga_cadence.h"

namespace host {

struct VideoFormat {
    const char* extension; // with its dot, lower case
    const char* muxer;
    const char* videoEncoder;
    // The pixel format at an even scale, and at an odd one: 4:2:0 keeps the pixel edges only
    // where each source pixel covers whole 2 x 2 blocks across.
    const char* evenScalePixels;
    const char* oddScalePixels;
    const char* videoOptions; // key=value pairs separated by colons
    const char* muxerOptions;
    const char* soundEncoder; // nullptr: a picture without sound
    FrameRate frameRate;
};

// The format for a file of this name, by its extension (any case); nullptr for none.
const VideoFormat* VideoFormatOf(std::string_view path);

// The extensions of the formats that the libraries at hand can write, with commas.
std::string WritableVideoExtensions();

// Whether the libraries at hand can write this format: false for all when the recordings'
// module cannot be loaded (video_module.h).
bool VideoFormatWritable(const VideoFormat& format);

} // namespace host
