// The music loader on any bytes, then a few seconds of the song through the kit's player
// and mixer: a load either fails with a loader code or gives a song that plays, and either
// way every block goes back and the kit keeps nothing. A file that loads is loaded once more
// with one of its allocations failing, which must fail as out of memory and leave nothing.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/music_scratch_file.h"
#include "platform/host/machine/fault_controls.h"
#include "platform/host/machine/machine.h"
#include "sound/kit_render.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"

namespace {

constexpr SoundCardSettings kCard = {kCardSoundBlasterPro, 0, 0x220, 5, 1, 22050};
constexpr uint32_t kPlayFrames = 3 * 22050;
constexpr uint32_t kChunkFrames = 2048;

int16_t* Frames()
{
    static std::vector<int16_t> frames(2 * kChunkFrames);
    return frames.data();
}

void PlayBriefly(Song* song)
{
    KitSetupVoices(song->header.channelCount, song->header.masterVolume);
    KitSetMusicVolume(255);
    FuzzRequire(KitPlaySong(song) == 0, "a loaded song starts playing");
    for (uint32_t done = 0; done < kPlayFrames; done += kChunkFrames)
        KitRender(Frames(), kChunkFrames);
    KitStopSong();
}

// Which of the load's allocations fails, chosen by the file's bytes so that a run repeats.
uint32_t AllocationToFail(const uint8_t* data, size_t size, uint32_t allocations)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; i += 61)
        hash = (hash ^ data[i]) * 16777619u;
    return 1 + hash % allocations;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ResetQuietMachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MusicScratchFile scratch("zorv_fuzz_music");
    const char* path = scratch.Write(data, size);

    const uint32_t blocksBefore = host::LiveBlocks();
    FuzzRequire(KitStartDevice(&kCard) == 0, "the kit starts");
    LoadError = 0;
    Song* song = LoadSong(path, 0);
    if (song == nullptr) {
        FuzzRequire(LoadError >= kLoadOutOfMemory && LoadError <= kLoadReadFailed,
                    "a failed load leaves a loader code");
        FuzzRequire(host::LiveBlocks() == blocksBefore, "a failed load leaves nothing allocated");
        KitStopDevice();
        return 0;
    }
    FuzzRequire(LoadError == 0, "a load that succeeds leaves the code alone");
    // The song itself and every instrument, sample buffer and pattern it holds.
    const uint32_t allocations = host::LiveBlocks() - blocksBefore;
    PlayBriefly(song);
    FreeSong(song);
    // A voice still holding the song's samples would read freed memory here.
    KitRender(Frames(), kChunkFrames);
    FuzzRequire(host::LiveBlocks() == blocksBefore, "every block of the song goes back");

    host::FailAllocation(AllocationToFail(data, size, allocations));
    song = LoadSong(path, 0);
    host::FailAllocation(0);
    FuzzRequire(song == nullptr && LoadError == kLoadOutOfMemory,
                "a load that runs out of memory fails as such");
    FuzzRequire(host::LiveBlocks() == blocksBefore, "a load out of memory leaves nothing");
    KitStopDevice();
    return 0;
}
