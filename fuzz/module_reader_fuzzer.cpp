// mod2dsmf's reader on any bytes: a module it accepts becomes a song that keeps every rule of
// the music file and, where the converter finds nothing it cannot carry, plays as long as the
// module; the file written from it loads.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/music_scratch_file.h"
#include "lib/dsmf/dsmf_writer.h"
#include "lib/module_conversion/module_conversion.h"
#include "platform/host/machine/machine.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"

namespace {

constexpr SoundCardSettings kCard = {kCardSoundBlasterPro, 0, 0x220, 5, 1, 22050};

void RequireLoads(const std::vector<uint8_t>& bytes)
{
    static MusicScratchFile scratch("zorv_fuzz_module");
    const char* path = scratch.Write(bytes.data(), bytes.size());

    const uint32_t blocksBefore = host::LiveBlocks();
    FuzzRequire(KitStartDevice(&kCard) == 0, "the kit starts");
    Song* song = LoadSong(path, 0);
    FuzzRequire(song != nullptr, "the converted module loads");
    FreeSong(song);
    KitStopDevice();
    FuzzRequire(host::LiveBlocks() == blocksBefore, "the converted module is given back whole");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ResetQuietMachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> module(data, data + size);
    ModuleConversion conversion;
    std::string error;
    if (!ConvertModule(module, conversion, error)) {
        FuzzRequire(!error.empty(), "a refused module has a reason");
        return 0;
    }
    // Where the converter says nothing stands in the way, the music file's pass lasts as long
    // as the module's does in a tracker (to the millisecond each counts in).
    const uint32_t tracker = conversion.trackerMilliseconds;
    const uint32_t zorv = conversion.zorvMilliseconds;
    if (ConversionFaithful(conversion) && (tracker > zorv + 1 || zorv > tracker + 1))
        std::fprintf(stderr, "%u ms in a tracker, %u ms in zORV\n", tracker, zorv);
    FuzzRequire(!ConversionFaithful(conversion) || (tracker <= zorv + 1 && zorv <= tracker + 1),
                "a faithful conversion plays as long as the module");
    FuzzRequire(!ConversionSummary(conversion).empty(), "a conversion has its summary");
    std::vector<uint8_t> bytes;
    const bool encoded = EncodeDsmf(conversion.song, bytes, error);
    if (!encoded)
        std::fprintf(stderr, "the converted song breaks a rule: %s\n", error.c_str());
    FuzzRequire(encoded, "a converted module keeps the rules of the music file");
    RequireLoads(bytes);
    return 0;
}
