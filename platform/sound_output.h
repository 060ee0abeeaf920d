// The sound card's output as the kit's driver sees it: a stereo stream of 16-bit frames
// that the card plays at a fixed rate from a ring the driver fills ahead of it.
#pragma once
#include <stdint.h>

enum { kSoundOutputRingFrames = 8192 };

// Resets and starts the card at this port, interrupt line and DMA channel, playing stereo
// as near rate frames a second as its clock allows. The rate it really plays, which every
// frame written must be mixed for; 0 when no card answers there.
uint16_t SoundOutputStart(uint16_t port, uint8_t irq, uint8_t dma, uint16_t rate);

// Stops the card; what was written and not yet played is dropped.
void SoundOutputStop();

// The number of frames the card has played since it was started (wraps at 2^32).
// A frame played before the driver wrote it plays as silence.
uint32_t SoundOutputPlayedFrames();

// Appends frames (interleaved left, right) after those written before. The driver keeps
// its writes ahead of the play position by less than kSoundOutputRingFrames.
void SoundOutputWrite(const int16_t* frames, uint16_t frameCount);
