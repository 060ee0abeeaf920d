// The millisecond pause that paces the palette sweeps, the volume fades and the scroller.
#pragma once
#include <stdint.h>

// Returns after ms milliseconds; the timer interrupt keeps running meanwhile.
void DelayMilliseconds(uint16_t ms);
