// The pitch figures of the music file: base periods of the 96 notes, the note nearest to a
// period, and the rates that the 16 finetune steps give.
#pragma once
#include <cstdint>

inline constexpr uint16_t kDsmfBaseRate = 8363;

// P(n) for notes 1 to 96: 856 ... 113 for notes 37 to 72; an octave lower doubles, an
// octave higher halves with the fraction dropped.
uint16_t DsmfBasePeriod(int note);

// The note whose base period lies nearest to period (ties go to the lower note); 0 for 0.
int DsmfNoteForPeriod(unsigned period);

// The rate of an instrument at 8363 Hz after finetune 0 to 15 (-8 to +7 eighths of a semitone).
uint16_t DsmfFinetuneRate(int finetune);
