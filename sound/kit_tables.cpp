#include "sound/kit_tables.h"

// Notes 37 to 72, the three octaves whose periods come straight from the classic trackers;
// the octaves below double them, the octaves above halve them.
static const uint16_t kMiddlePeriods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
};
enum { kFirstMiddleNote = 37, kLastMiddleNote = 72 };

const uint16_t kKitFinetuneRates[16] = {
    8363, 8424, 8485, 8546, 8608, 8670, 8733, 8797, 7894, 7951, 8008, 8066, 8125, 8184, 8243, 8303,
};

const uint8_t kKitVibratoTable[32] = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
    255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25,
};

uint16_t KitBasePeriod(uint8_t note)
{
    if (note < kKitLowestNote)
        note = kKitLowestNote;
    if (note > kKitHighestNote)
        note = kKitHighestNote;
    if (note < kFirstMiddleNote) {
        uint8_t octavesDown = (kFirstMiddleNote + 11 - note) / 12;
        return kMiddlePeriods[note + octavesDown * 12 - kFirstMiddleNote] << octavesDown;
    }
    if (note > kLastMiddleNote) {
        uint8_t octavesUp = (note - kLastMiddleNote + 11) / 12;
        return kMiddlePeriods[note - octavesUp * 12 - kFirstMiddleNote] >> octavesUp;
    }
    return kMiddlePeriods[note - kFirstMiddleNote];
}

uint16_t KitNotePeriod(uint8_t note, uint16_t rate)
{
    // A rate of 0 says nothing about the tuning: such an instrument plays at the standard rate.
    uint32_t divisor = rate != 0 ? rate : kKitStandardRate;
    uint32_t period = static_cast<uint32_t>(KitBasePeriod(note)) * kKitStandardRate / divisor;
    if (period < kKitMinPeriod)
        return kKitMinPeriod;
    if (period > kKitMaxPeriod)
        return kKitMaxPeriod;
    return static_cast<uint16_t>(period);
}
