/*
 * Turns note numbers into periods and back by way of one table of three octaves, from which the
 * other octaves are doubled or halved. The reverse search calls the forward function for its
 * candidates, so both directions share the same rounding.
 */
#include "lib/dsmf/dsmf_pitch.h"

#include <array>
#include <cstdlib>

#include "lib/dsmf/dsmf_song.h"

namespace {

// Notes 37 to 72: the three octaves every tracker of the MOD family knows.
constexpr std::array<uint16_t, 36> kMiddleOctaves = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

constexpr std::array<uint16_t, 16> kFinetuneRates = {
    8363, 8424, 8485, 8546, 8608, 8670, 8733, 8797, 7894, 7951, 8008, 8066, 8125, 8184, 8243, 8303};

} // namespace

uint16_t DsmfBasePeriod(int note)
{
    if (note < 1 || note > kDsmfMaxNote)
        return 0;
    // Note 25 gives index -12, which becomes 0 with octave -1, so 856 doubles to 1712.
    int index = note - 37;
    int octave = 0;
    while (index < 0) {
        index += 12;
        --octave;
    }
    while (index >= 36) {
        index -= 12;
        ++octave;
    }
    unsigned period = kMiddleOctaves[index];
    for (; octave < 0; ++octave)
        period *= 2;
    // Note 96 ends at index 35 with octave 2: 113 halves to 56, then 28.
    for (; octave > 0; --octave)
        period /= 2;
    return static_cast<uint16_t>(period);
}

int DsmfNoteForPeriod(unsigned period)
{
    if (period == 0)
        return 0;
    int best = 1;
    for (int note = 2; note <= kDsmfMaxNote; ++note) {
        if (std::abs(static_cast<int>(DsmfBasePeriod(note)) - static_cast<int>(period)) <
            std::abs(static_cast<int>(DsmfBasePeriod(best)) - static_cast<int>(period)))
            best = note;
    }
    return best;
}

uint16_t DsmfFinetuneRate(int finetune)
{
    // The mask takes signed steps too: -1 becomes 15 and gives 8303.
    return kFinetuneRates[static_cast<unsigned>(finetune) & 15];
}
