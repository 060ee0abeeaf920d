// How far each poll mixes ahead of the card: up to the lead, never the frames the card has
// played, and after a poll that found the card dry a rest as long as that poll took.
#include <gtest/gtest.h>

#include "song_fixture.h"
#include "sound/kit_pace.h"

namespace {

const uint16_t kLead = 770;

struct PaceCase {
    const char* name;
    uint32_t written; // frames written before the poll
    uint32_t played;  // the card's play position at the poll
    uint32_t mix;     // frames the poll mixes
    uint32_t passed;  // frames the card played unwritten
};

const PaceCase kPaceCases[] = {
    {"AtTheStart", 0, 0, kLead, 0},
    {"ATickPlayed", 1000 + kLead, 1311, 311, 0},
    {"AheadByTheLead", 1000 + kLead, 1000, 0, 0},
    {"JustWritten", 1000, 1000, kLead, 0},
    {"CardPastTheWrites", 1000, 5000, kLead, 4000},
    {"RoundTheCount", 0xFFFFFF00u, 0x100, kLead, 0x200},
    {"AheadRoundTheCount", 0x10, 0xFFFFFFF0u, kLead - 0x20, 0},
};

class KitPaceCases : public testing::TestWithParam<PaceCase> {};

TEST_P(KitPaceCases, MixesUpToTheLeadAndNeverWhatTheCardPlayed)
{
    const PaceCase& c = GetParam();
    KitPace pace;
    KitPaceStart(&pace, kLead);
    pace.written = c.written;
    uint32_t passed = 1;
    EXPECT_EQ(KitPaceFramesToMix(&pace, c.played, &passed), c.mix);
    EXPECT_EQ(passed, c.passed);
    KitPaceMixed(&pace, c.mix, c.played, c.played);
    EXPECT_EQ(pace.written, c.mix != 0 ? c.played + kLead : c.written)
        << "the writes end the lead ahead of the card";
}

INSTANTIATE_TEST_SUITE_P(Table, KitPaceCases, testing::ValuesIn(kPaceCases), fixture::CaseName());

// A machine too slow for the music: each poll finds the card dry and takes 2,000 frames to
// mix what it mixes. The polls that follow it mix nothing until the card has played as long
// again, so at least half of the time is the main flow's; then mixing starts again.
TEST(KitPace, AfterAPollThatFoundTheCardDryRestsAsLongAsThatPollTook)
{
    KitPace pace;
    KitPaceStart(&pace, kLead);
    uint32_t passed = 0;
    ASSERT_EQ(KitPaceFramesToMix(&pace, 10000, &passed), kLead);
    EXPECT_EQ(passed, 10000u);
    KitPaceMixed(&pace, kLead, 10000, 12000);
    for (uint32_t played = 12000; played < 14000; played += 311) {
        EXPECT_EQ(KitPaceFramesToMix(&pace, played, &passed), 0u) << "at " << played;
        EXPECT_EQ(passed, 0u);
        KitPaceMixed(&pace, 0, played, played);
    }
    EXPECT_EQ(KitPaceFramesToMix(&pace, 14000, &passed), kLead);
    EXPECT_EQ(passed, 14000u - 10000 - kLead);
}

// A poll that keeps ahead of the card rests after none, however long its mixing took.
TEST(KitPace, APollThatKeptAheadRestsAfterNone)
{
    KitPace pace;
    KitPaceStart(&pace, kLead);
    pace.written = 1000 + kLead;
    uint32_t passed = 0;
    ASSERT_EQ(KitPaceFramesToMix(&pace, 1311, &passed), 311u);
    KitPaceMixed(&pace, 311, 1311, 1900);
    EXPECT_EQ(KitPaceFramesToMix(&pace, 1911, &passed), 311u + 289);
    EXPECT_EQ(passed, 0u);
}

} // namespace
