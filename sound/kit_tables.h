// The player's fixed tables: the note periods, the finetune rates and the vibrato sine.
// All integers, so that every machine plays a song alike.
#pragma once
#include <stdint.h>

const uint8_t kKitLowestNote = 1;
const uint8_t kKitHighestNote = 96;
const uint16_t kKitMinPeriod = 28;      // the period of note 96, the highest pitch
const uint16_t kKitMaxPeriod = 6848;    // the period of note 1, the lowest pitch
const uint16_t kKitStandardRate = 8363; // at this rate an instrument plays note n at P(n)

// A period p sounds at this many samples a second divided by p.
const uint32_t kKitPeriodClock = 3579364;

// The base period P(n) of note n, 1 to 96.
uint16_t KitBasePeriod(uint8_t note);

// The period at which a channel of this rate plays note n: P(n) x 8363 / rate, held
// within the lowest and the highest period.
uint16_t KitNotePeriod(uint8_t note, uint16_t rate);

// The rate that finetune y (0 to 15) gives an instrument of rate 8363.
extern const uint16_t kKitFinetuneRates[16];

// Half a sine cycle of 32 steps, 255 at its peak; vibrato and tremolo walk 64 steps,
// the second half negative.
extern const uint8_t kKitVibratoTable[32];
