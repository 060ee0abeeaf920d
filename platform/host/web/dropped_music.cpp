#include "platform/host/web/dropped_music.h"

#include <cstdint>

#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"
#include "lib/module_conversion/module_conversion.h"
#include "lib/module_conversion/module_layout.h"
#include "platform/host/machine/machine.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"

namespace {

struct LoadRefusal {
    uint16_t code;
    const char* words;
};

// The loader's codes as a visitor reads them. A size field that claims more than the file
// holds reads past its end, or asks for more memory than there is.
constexpr LoadRefusal kLoadRefusals[] = {
    {kLoadNotDsmf, "This is not a music file zORV plays."},
    {kLoadReadFailed, "This music file ends early, or says it holds more than it does."},
    {kLoadOutOfMemory, "This music file asks for more memory than zORV has: it may be damaged."},
    {kLoadSampleRefused, "The sound card cannot take one of this music file's samples."},
    {kLoadCannotOpen, "This file cannot be opened."},
};

// The card the page's program plays on, as far as the loader's samples need one.
constexpr SoundCardSettings kCard = {kCardSoundBlasterPro, 0, 0x220, 5, 1, 22050};

} // namespace

std::string MusicFileRefusal(const char* path)
{
    host::ResetMachine();
    if (KitStartDevice(&kCard) != 0) {
        host::ResetMachine();
        return "";
    }
    LoadError = 0;
    Song* song = LoadSong(path, 0);
    const uint16_t error = LoadError;
    FreeSong(song);
    KitStopDevice();
    host::ResetMachine();
    if (song != nullptr)
        return "";
    for (const LoadRefusal& refusal : kLoadRefusals)
        if (refusal.code == error)
            return refusal.words;
    return "zORV's loader cannot take this music file.";
}

std::string ModuleRefusal(const char* from, const char* to, std::vector<std::string>& summary)
{
    std::vector<uint8_t> module, bytes;
    std::string error;
    if (!LoadBytes(from, module, error))
        return "This file cannot be read.";
    // The layout's one refusal of a module it found is one of too many channels.
    ModuleLayout layout;
    if (!FindModuleLayout(module, layout, error))
        return error.find("channels") == std::string::npos
                   ? "This is neither a music file nor a module zORV plays."
                   : "This module has more channels than a music file plays (16 at most).";
    ModuleConversion conversion;
    if (!ConvertModule(module, conversion, error))
        return "This module is damaged: " + error + ".";
    if (!EncodeDsmf(conversion.song, bytes, error))
        return "This module holds more than a music file can: " + error + ".";
    if (!SaveBytes(to, bytes, error))
        return "The converted music cannot be written.";
    summary = ConversionSummary(conversion);
    return "";
}
