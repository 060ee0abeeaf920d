/*
 * Answers the kit's calls from one shared KitDouble, which tests set up beforehand and inspect
 * afterwards. Calls that change something or make sound go into the call log, failed ones
 * included; the memory kind query does not. Uploads enter an instrument into the held set and
 * releases must take it out again, so an unmatched release fails the test.
 */
#include "doubles/kit_double.h"

#include <gtest/gtest.h>

#include <string>

#include "doubles/call_log.h"
#include "sound/sound_kit.h"

namespace doubles {

// Handles that point nowhere the heap knows, so freeing one is caught.
static int8_t sampleHandles[kSongInstrumentSlots * 2];

KitDouble& Kit()
{
    static KitDouble kit;
    return kit;
}

void ResetKit()
{
    Kit() = KitDouble{};
}

static bool IsHandle(const int8_t* data)
{
    return data >= sampleHandles && data < sampleHandles + sizeof sampleHandles;
}

} // namespace doubles

using doubles::Kit;
using doubles::Record;

int16_t KitStartDevice(const SoundCardSettings* settings)
{
    Record("KitStartDevice");
    if (Kit().started || Kit().startAnswer != 0) {
        return -1;
    }
    Kit().settings = *settings;
    Kit().started = true;
    return 0;
}

int16_t KitUploadSample(Instrument* instrument)
{
    Record("KitUploadSample");
    // Uploads count only while the device is started. The count is raised before the comparison,
    // so it is at least 1 and a refusedUpload of 0 never matches.
    if (!Kit().started || ++Kit().uploads == Kit().refusedUpload) {
        return -1;
    }
    Kit().held.insert(instrument);
    if (Kit().memoryKind == 2) {
        instrument->data = &doubles::sampleHandles[Kit().uploads % sizeof doubles::sampleHandles];
    }
    return 0;
}

uint16_t KitSampleMemoryKind()
{
    return Kit().started ? Kit().memoryKind : 0;
}

void KitReleaseSample(Instrument* instrument)
{
    Record("KitReleaseSample");
    // The erase gives 0 for a sample that was refused or already released.
    EXPECT_EQ(Kit().held.erase(instrument), 1u) << "a sample the kit never took";
    EXPECT_EQ(doubles::IsHandle(instrument->data), Kit().memoryKind == 2)
        << "data must hold the kit's handle exactly when the kit keeps its own copy";
}

void KitSetupVoices(uint16_t channelCount, uint16_t masterVolume)
{
    Record("KitSetupVoices " + std::to_string(channelCount) + " " + std::to_string(masterVolume));
}

int16_t KitPlaySong(Song*)
{
    Record("KitPlaySong");
    return Kit().started ? 0 : -1;
}

void KitStopSong()
{
    Record("KitStopSong");
}

void KitSetMusicVolume(uint16_t volume)
{
    Record("KitSetMusicVolume " + std::to_string(volume));
}

void KitPoll()
{
    Record("KitPoll");
}

void KitStopDevice()
{
    Record("KitStopDevice");
    Kit().started = false;
}
