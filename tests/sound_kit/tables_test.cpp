// The pitch and the sine tables.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/kit_tables.h"

namespace {

struct PeriodCase {
    uint8_t note;
    uint16_t rate;
    uint16_t period;
};

const PeriodCase kPeriodCases[] = {
    {1, 8363, 6848},                   // the lowest note
    {49, 8363, 428},                   // the note at which an instrument plays at its rate
    {96, 8363, 28},                    // the highest note
    {37, 8363, 856},                   // the first of the classic octaves
    {72, 8363, 113},                   // and the last
    {61, 8363, 214},  {65, 8363, 170}, // a classic period that is not half of the octave below
    {77, 8363, 85},                    // an octave above 65: halved, the fraction dropped
    {85, 8363, 53},                    // two octaves above 61: 214 / 2 / 2
    {25, 8363, 1712}, {13, 8363, 3424}, {48, 8363, 453},
    {36, 8363, 906},  {49, 16726, 214}, // twice the rate, an octave up
    {49, 44100, 81},                    // 428 x 8363 / 44100
    {1, 4000, 6848},                    // past the lowest pitch: held
    {96, 65535, 28},                    // past the highest: held
    {49, 0, 428},                       // no rate: the standard one
};

TEST(KitTables, NotePeriods)
{
    for (const PeriodCase& c : kPeriodCases)
        EXPECT_EQ(KitNotePeriod(c.note, c.rate), c.period)
            << "note " << int(c.note) << " rate " << c.rate;
}

TEST(KitTables, EachOctaveDownDoublesThePeriod)
{
    for (uint8_t note = 1; note + 12 <= 48; ++note)
        EXPECT_EQ(KitBasePeriod(note), 2 * KitBasePeriod(note + 12)) << "note " << int(note);
}

TEST(KitTables, VibratoTableIsTheRoundedSine)
{
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(kKitVibratoTable[i], std::lround(255 * std::sin(M_PI * i / 32))) << i;
}

} // namespace
