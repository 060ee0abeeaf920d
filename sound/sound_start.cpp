#include "sound/sound_start.h"

Song* StartSound(uint16_t)
{
    return nullptr;
}
