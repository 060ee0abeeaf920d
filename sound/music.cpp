#include "sound/music.h"

#include "platform/delay.h"
#include "platform/process.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"
#include "sound/timer_service.h"

enum { kMusicTimerRate = 70, kFadeStepMilliseconds = 5, kFullMusicVolume = 255 };

// When the program ends any other way while the music plays (the window closed, Ctrl+C, a
// signal), the timer, the clock and the card are still given back as FinishMusic would.
static void GiveBackTimerAndCard()
{
    TimerRemove();
    RestoreClockFromRtc();
    KitStopDevice();
}

void StartMusic(Song* song)
{
    KitSetupVoices(song->header.channelCount, song->header.masterVolume);
    KitPlaySong(song);
    AddExitCleanup(GiveBackTimerAndCard);
    TimerInstall();
    TimerSetRate(kMusicTimerRate);
    TimerSetCallback(KitPoll);
    for (uint16_t volume = 0; volume <= kFullMusicVolume; ++volume) {
        KitSetMusicVolume(volume);
        DelayMilliseconds(kFadeStepMilliseconds);
    }
}

void FinishMusic(Song* song)
{
    for (int16_t volume = kFullMusicVolume; volume >= 0; --volume) {
        KitSetMusicVolume(uint16_t(volume));
        DelayMilliseconds(kFadeStepMilliseconds);
    }
    // The card is still playing what the kit mixed ahead at the last few volumes; the music
    // has ended at volume 0 only once it has played that too.
    DelayMilliseconds(kKitMixAheadMilliseconds);
    KitStopSong();
    FreeSong(song);
    TimerRemove();
    RestoreClockFromRtc();
    KitStopDevice();
    RemoveExitCleanup(GiveBackTimerAndCard);
}
