// Sound start-up: the card's settings from BLASTER, the device, and the music file.
#pragma once
#include "sound/music_records.h"
#include "sound/sound_card_settings.h"
#include <stdint.h>

// Fills settings from the BLASTER variable: a Sound Blaster Pro in stereo at 22050 frames a
// second, with the port of its A entry (hexadecimal) and the interrupt line and DMA channel
// of its I and D entries. 1 when filled; 0, with settings untouched, when the variable or
// any of the three entries is missing.
uint16_t ReadBlasterSettings(SoundCardSettings* settings);

// Starts the sound card and, when loadMusic is not 0, loads "zorv.dat". The song, or null
// when there is no card, no device or no music; nothing is reported. A device that started
// for no song is stopped again before null is returned.
Song* StartSound(uint16_t loadMusic);
