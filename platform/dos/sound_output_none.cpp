// The sound output of a PC without a card: nothing answers, so the kit's start fails and the
// title screen runs silently. A card's driver is another file in this place, chosen by the
// build's ZORV_DOS_SOUND_DRIVER.
#include "platform/sound_output.h"

#include "platform/dos/sound_report.h"

uint16_t SoundOutputStart(uint16_t, uint8_t, uint8_t, uint16_t)
{
    return 0;
}

void SoundOutputStop() {}

uint32_t SoundOutputPlayedFrames()
{
    return 0;
}

void SoundOutputWrite(const int16_t*, uint16_t) {}

SoundOutputReport SoundOutputLastRun()
{
    return SoundOutputReport{0, 0, 0};
}
