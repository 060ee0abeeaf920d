// The host's default audio device, playing what the virtual Sound Blaster plays.
#pragma once
#include <SDL_audio.h>

// Opens the default device for the card's stereo 16-bit frames with a short buffer and
// leaves it paused; once running, its callback pulls the card's next frames. 0 when no
// device can be opened: the machine then has no card.
SDL_AudioDeviceID OpenWindowAudio();

// Waits until the device has taken what the card has played, the last of a fade-out among
// it, for as long as the device keeps taking: a device that has stopped pulling keeps the
// close waiting eight of its pulls' time, and a close waits a second at most.
void DrainWindowAudio();

// Drains the device, stops it (its callback has returned for good when this returns) and
// closes it; 0 is ignored.
void CloseWindowAudio(SDL_AudioDeviceID device);
