#include "sound/music.h"

void StartMusic(Song*) {}
void FinishMusic(Song*) {}
