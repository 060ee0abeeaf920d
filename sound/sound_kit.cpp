#include "sound/sound_kit.h"

int16_t KitStartDevice(const SoundCardSettings*) { return -1; }
int16_t KitUploadSample(Instrument*) { return -1; }
uint16_t KitSampleMemoryKind() { return 0; }
void KitReleaseSample(Instrument*) {}
void KitSetupVoices(uint16_t, uint16_t) {}
int16_t KitPlaySong(Song*) { return -1; }
void KitStopSong() {}
void KitSetMusicVolume(uint16_t) {}
void KitPoll() {}
void KitStopDevice() {}
