// ReadBlasterSettings on any text of the variable: the scan ends, and the record is either
// left untouched (0) or filled as a Sound Blaster Pro in stereo at 22050 frames a second (1).
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/host/machine/machine.h"
#include "sound/sound_start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ResetQuietMachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An environment string ends at its first NUL.
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    host::SetEnvironment("BLASTER", text);

    SoundCardSettings settings;
    std::memset(&settings, 0xA5, sizeof settings);
    SoundCardSettings untouched = settings;
    const uint16_t filled = ReadBlasterSettings(&settings);
    FuzzRequire(filled == 0 || filled == 1, "the reader answers 0 or 1");
    if (filled == 0) {
        FuzzRequire(std::memcmp(&settings, &untouched, sizeof settings) == 0,
                    "an answer of 0 leaves the record untouched");
    } else {
        FuzzRequire(settings.kind == kCardSoundBlasterPro && settings.reserved == 0 &&
                        settings.mixingRate == 22050,
                    "a filled record names the card in stereo at 22050");
        FuzzRequire(settings.port != 0xFFFF, "a port of all ones counts as missing");
    }
    return 0;
}
