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

// Notes 37 to 72 carry these periods; each octave below doubles them, each octave above
// halves them with the fraction dropped.
TEST(KitTables, EveryBasePeriod)
{
    const uint16_t middle[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    uint16_t expected[97] = {};
    for (int i = 0; i < 36; ++i)
        expected[37 + i] = middle[i];
    for (int note = 36; note >= 1; --note)
        expected[note] = 2 * expected[note + 12];
    for (int note = 73; note <= 96; ++note)
        expected[note] = expected[note - 12] / 2;
    ASSERT_EQ(expected[1], 6848);
    ASSERT_EQ(expected[96], 28);
    for (int note = 1; note <= 96; ++note)
        EXPECT_EQ(KitBasePeriod(static_cast<uint8_t>(note)), expected[note]) << "note " << note;
}

TEST(KitTables, EveryFinetuneRate)
{
    const uint16_t expected[16] = {8363, 8424, 8485, 8546, 8608, 8670, 8733, 8797,
                                   7894, 7951, 8008, 8066, 8125, 8184, 8243, 8303};
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(kKitFinetuneRates[y], expected[y]) << "finetune " << y;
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
