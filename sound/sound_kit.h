// The sound kit: the card driver, the sample mixer and the module player, reached through
// these ten operations. Before a successful KitStartDevice each of them does nothing or
// fails as stated. The operations called from the main flow run with interrupts disabled,
// so that they never interleave with KitPoll in the timer interrupt.
#pragma once
#include "sound/music_records.h"
#include "sound/sound_card_settings.h"
#include <stdint.h>

// The kit mixes no further than this ahead of the card's play position (2.5 polls at 70 a
// second), so a change of the music volume has been heard this long after it was made.
static const uint16_t kKitMixAheadMilliseconds = 35;

// Starts the device the settings describe (copied during the call); output starts at once.
// The Sound Blaster Pro is driven in stereo; kind 0, and any kind above 5, is no card: the
// music then plays on in step with the BIOS tick count, mixed into nothing. 0 on success;
// -1 when the card does not answer, is of a kind not driven, or the device is already started.
int16_t KitStartDevice(const SoundCardSettings* settings);

// Decodes the instrument's samples in place (delta coding undone, then unsigned data made
// signed) and hands them to the device. 0, or -1 when the device is not started or full.
int16_t KitUploadSample(Instrument* instrument);

// 0: device not started; 1: the kit plays from the host copy, which must live as long as
// the instrument; 2: the kit keeps no reference to the host copy after the upload.
uint16_t KitSampleMemoryKind();

// Gives back what the upload took.
void KitReleaseSample(Instrument* instrument);

// One voice a channel, and the mixer's amplification (values below 16 count as 16).
void KitSetupVoices(uint16_t channelCount, uint16_t masterVolume);

// Starts the song at order position 0, row 0, with its header's speed, tempo and panning,
// on the first frame the card plays after the next KitPoll; the kit reads the song, its
// instruments and patterns until KitStopSong.
// 0, or -1 when the device is not started or a song already plays.
int16_t KitPlaySong(Song* song);

// Ends the playback and silences its voices; the song may be freed afterwards.
void KitStopSong();

// Music volume, low byte used: 0 silent to 255 full; a voice sounds at its channel volume
// times this value divided by 256.
void KitSetMusicVolume(uint16_t volume);

// Feeds the output. The music's timing depends on the frames mixed, not on how often this
// comes; the program calls it 70 times a second from the timer interrupt.
void KitPoll();

// Stops the output and gives the card's interrupt back.
void KitStopDevice();
