// The music's life on the title screen: start with a fade-in, and a fade-out at the end
// that also gives the timer, the clock and the card back.
#pragma once
#include "sound/music_records.h"

// Plays the song with the timer at 70 Hz polling the kit; returns after the fade-in.
void StartMusic(Song* song);

// Fades out until the card has played the music at volume 0, stops and releases the song,
// removes the timer, sets the DOS clock from the real-time clock and stops the device. The
// song must not be used afterwards.
void FinishMusic(Song* song);
