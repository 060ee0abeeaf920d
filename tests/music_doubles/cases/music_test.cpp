// The music's start and finish: the fades and the fixed order of their calls to the kit, the
// timer service and the platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/call_log.h"
#include "doubles/kit_double.h"
#include "doubles/music_fixture.h"
#include "doubles/platform_double.h"
#include "platform/memory.h"
#include "sound/music.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"

using namespace doubles;
using ::testing::ElementsAreArray;

namespace {

std::vector<std::string> Fade(int from, int to)
{
    std::vector<std::string> calls;
    for (int volume = from;; volume += from < to ? 1 : -1) {
        calls.push_back("KitSetMusicVolume " + std::to_string(volume));
        calls.push_back("Delay 5");
        if (volume == to) {
            return calls;
        }
    }
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class MusicTest : public MusicFixture {
  protected:
    // A song of four channels at master volume 64 with two instruments holding samples.
    Song* TwoInstrumentSong()
    {
        Song* song = static_cast<Song*>(MemoryAllocateZeroed(sizeof(Song)));
        song->header.channelCount = 4;
        song->header.masterVolume = 64;
        for (int slot : {0, 2}) {
            Instrument* instrument = static_cast<Instrument*>(MemoryAllocate(sizeof(Instrument)));
            instrument->header.length = 8;
            instrument->data = static_cast<int8_t*>(MemoryAllocate(8));
            EXPECT_EQ(KitUploadSample(instrument), 0);
            song->instruments[slot] = instrument;
        }
        CallLog().clear();
        return song;
    }
};

TEST_F(MusicTest, StartSetsUpPlaysHooksTheTimerAndFadesIn)
{
    Song* song = TwoInstrumentSong();
    StartMusic(song);
    EXPECT_THAT(CallLog(), ElementsAreArray(Concat(
                               {{"KitSetupVoices 4 64", "KitPlaySong", "AddExitCleanup",
                                 "TimerInstall", "TimerSetRate 70", "TimerSetCallback KitPoll"},
                                Fade(0, 255)})));
    EXPECT_EQ(ExitCleanups().size(), 1u);
    FreeSong(song);
}

TEST_F(MusicTest, FinishFadesOutThenGivesEverythingBackInOrder)
{
    Song* song = TwoInstrumentSong();
    StartMusic(song);
    CallLog().clear();
    FinishMusic(song);
    EXPECT_THAT(CallLog(), ElementsAreArray(Concat(
                               {Fade(255, 0),
                                {"Delay " + std::to_string(kKitMixAheadMilliseconds), "KitStopSong",
                                 "KitReleaseSample", "KitReleaseSample", "TimerRemove",
                                 "RestoreClockFromRtc", "KitStopDevice", "RemoveExitCleanup"}})));
    EXPECT_EQ(LiveBlocks(), 0u);
    EXPECT_TRUE(ExitCleanups().empty());
}

// The program ended some other way while the music played: the cleanup gives the timer, the
// clock and the card back as the finish would.
TEST_F(MusicTest, ExitCleanupGivesTheTimerClockAndCardBack)
{
    Song* song = TwoInstrumentSong();
    StartMusic(song);
    ASSERT_EQ(ExitCleanups().size(), 1u);
    CallLog().clear();
    ExitCleanups().back()();
    EXPECT_THAT(CallLog(), ElementsAreArray(std::vector<std::string>{
                               "TimerRemove", "RestoreClockFromRtc", "KitStopDevice"}));
    FreeSong(song);
}

} // namespace
