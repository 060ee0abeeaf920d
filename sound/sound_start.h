// Sound start-up: the card's settings from BLASTER, the device, and the music file.
#pragma once
#include <stdint.h>
#include "sound/music_records.h"

// Starts the sound card and, when loadMusic is not 0, loads "zorv.dat". The song, or null
// when there is no card, no device or no music; nothing is reported.
Song* StartSound(uint16_t loadMusic);
