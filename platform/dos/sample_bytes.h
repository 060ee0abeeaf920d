// The samples an 8-bit card plays: unsigned bytes, 0x80 the silent level, each 16-bit
// sample's nearest step of 256 (the top half step, with no step above it, the top one).
#pragma once
#include <stdint.h>

// count stereo frames of 16-bit samples as the card's bytes, left first.
void SampleBytesFromFrames(uint8_t* bytes, const int16_t* frames, uint16_t count);
