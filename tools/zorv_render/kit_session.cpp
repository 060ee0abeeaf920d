/*
 * Sets up the emulated machine, the sound card and one loaded song in the constructor, then draws
 * mixed frames from the kit on demand. Play sets up the voices and starts the song, so it must
 * come before the first Mix; Render does both. The kit calls take no session handle, so sessions
 * share the kit's state.
 */
#include "tools/zorv_render/kit_session.h"

#include "platform/host/machine/machine.h"
#include "sound/kit_player.h"
#include "sound/kit_render.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"

const char* LoadErrorText(uint16_t code)
{
    switch (code) {
    case kLoadOutOfMemory:
        return "out of memory";
    case kLoadSampleRefused:
        return "the sound kit refused a sample";
    case kLoadCannotOpen:
        return "the file cannot be opened";
    case kLoadNotDsmf:
        return "not a RIFF form of type DSMF";
    case kLoadReadFailed:
        return "a read failed or came up short, or a sample is too large";
    default:
        return "unknown failure";
    }
}

KitSession::KitSession(const std::string& path, uint16_t rate) : rate_(rate)
{
    host::ResetMachine();
    const SoundCardSettings card = {kCardSoundBlasterPro, 0, 0x220, 5, 1, rate};
    if (KitStartDevice(&card) != 0) {
        error_ = "the sound kit did not start";
        return;
    }
    started_ = true;
    // Cleared so that a code in the message below belongs to this load.
    LoadError = 0;
    song_ = LoadSong(path.c_str(), 0);
    if (song_ == nullptr)
        error_ = "cannot load " + path + " (loader code " + std::to_string(LoadError) + ": " +
                 LoadErrorText(LoadError) + ")";
}

KitSession::~KitSession()
{
    // The song stops before it is freed, because KitPlaySong handed the kit this pointer.
    KitStopSong();
    FreeSong(song_);
    if (started_)
        KitStopDevice();
}

uint32_t KitSession::PassFrames(uint32_t limit) const
{
    return KitSongFrames(song_, rate_, limit);
}

void KitSession::Play()
{
    KitStopSong();
    KitSetupVoices(song_->header.channelCount, song_->header.masterVolume);
    KitSetMusicVolume(255);
    KitPlaySong(song_);
}

void KitSession::Mix(int16_t* frames, uint32_t frameCount)
{
    KitRender(frames, frameCount);
}

std::vector<int16_t> KitSession::Render(uint32_t frameCount)
{
    Play();
    // Two samples a frame, multiplied as size_t so that a large frame count does not wrap at 32
    // bits.
    std::vector<int16_t> frames(2 * static_cast<size_t>(frameCount));
    Mix(frames.data(), frameCount);
    return frames;
}
