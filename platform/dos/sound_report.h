// What the DOS sound output did in its last run, for the diagnostic line that ZORVDIAG=1
// asks for at the end.
#pragma once
#include <stdint.h>

struct SoundOutputReport {
    uint16_t rate;           // frames a second the card played; 0: no card played
    uint8_t bits;            // 8 or 16 a sample
    uint32_t underrunFrames; // frames the card played before they were written
};

SoundOutputReport SoundOutputLastRun();
