// The order sequence and the timing: which rows play in which order, and how many frames
// each tick lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "song_fixture.h"
#include "sound/kit_player.h"

using fixture::Event;
using fixture::RowEvents;

namespace {

using Row = std::pair<int, int>; // order position, row

struct Stretch {
    int position, firstRow, lastRow;
};

std::vector<Row> Expand(const std::vector<Stretch>& stretches)
{
    std::vector<Row> rows;
    for (const Stretch& s : stretches)
        for (int row = s.firstRow; row <= s.lastRow; ++row)
            rows.push_back({s.position, row});
    return rows;
}

// The rows as they play, one tick a row.
std::vector<Row> PlayedRows(const Song* song, size_t count)
{
    KitPlayer player;
    KitPlayerStart(&player, song);
    player.speed = 1;
    std::vector<Row> rows;
    while (rows.size() < count) {
        rows.push_back({player.position, player.row});
        KitPlayerTick(&player, nullptr, 22050);
    }
    return rows;
}

Event Jump(uint8_t channel, int command, uint8_t parameter)
{
    return Event{channel, 0, 0, -1, command, parameter};
}

struct SequenceCase {
    const char* name;
    std::vector<uint8_t> orders;
    std::vector<RowEvents> patternZero; // patterns 1 and 2 are empty
    std::vector<Stretch> expected;
};

const SequenceCase kSequenceCases[] = {
    {"WrapsAfterTheLastPosition", {0, 1}, {}, {{0, 0, 63}, {1, 0, 63}, {0, 0, 3}}},
    {"PassesOverEntriesOf128AndMore", {0, 200, 1}, {}, {{0, 0, 63}, {2, 0, 63}, {0, 0, 3}}},
    {"PassesOverTrailingEntry255", {0, 1, 255}, {}, {{0, 0, 63}, {1, 0, 63}, {0, 0, 3}}},
    {"PassesOverAFirstEntry", {128, 0}, {}, {{1, 0, 63}, {1, 0, 3}}},
    {"PositionJump", {0, 1, 2}, {{2, {Jump(0, 0xB, 2)}}}, {{0, 0, 2}, {2, 0, 63}, {0, 0, 2}}},
    {"PositionJumpBackToItself", {0, 1}, {{3, {Jump(0, 0xB, 0)}}}, {{0, 0, 3}, {0, 0, 3}}},
    {"PositionJumpPastTheOrderCountWraps",
     {0, 1, 2},
     {{1, {Jump(0, 0xB, 9)}}},
     {{0, 0, 1}, {0, 0, 1}}},
    {"PositionJumpOf128IsNoJump", {0, 1}, {{1, {Jump(0, 0xB, 0x80)}}}, {{0, 0, 63}, {1, 0, 3}}},
    {"PatternBreakIsDecimal", {0, 1}, {{1, {Jump(0, 0xD, 0x12)}}}, {{0, 0, 1}, {1, 12, 63}}},
    {"PatternBreakPastRow63GoesToRow0",
     {0, 1},
     {{1, {Jump(0, 0xD, 0x64)}}},
     {{0, 0, 1}, {1, 0, 3}}},
    {"PatternBreakFromTheLastPositionWraps",
     {1, 0},
     {{4, {Jump(0, 0xD, 0x30)}}},
     {{0, 0, 63}, {1, 0, 4}, {0, 30, 63}}},
    {"JumpAndBreakTogether",
     {0, 1, 2},
     {{1, {Jump(0, 0xB, 2), Jump(1, 0xD, 0x05)}}},
     {{0, 0, 1}, {2, 5, 63}, {0, 0, 1}}},
    // An entry that names no loaded pattern plays as 64 empty rows.
    {"EntryNamingNoPatternPlaysEmpty", {0, 9, 1}, {}, {{0, 0, 63}, {1, 0, 63}, {2, 0, 1}}},
};

class PlayerSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(PlayerSequence, RowsPlayInOrder)
{
    const SequenceCase& c = GetParam();
    fixture::SongBuilder builder;
    builder.Orders(c.orders).AddPattern(0, c.patternZero).AddPattern(1, {}).AddPattern(2, {});
    std::vector<Row> expected = Expand(c.expected);
    EXPECT_EQ(PlayedRows(builder.Get(), expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerSequence, testing::ValuesIn(kSequenceCases),
                         fixture::CaseName());

// Which row's events play after a jump: every row of patterns 1 and 2 starts a note of its
// own (row r of pattern 1 note r + 1, of pattern 2 note r + 33, held below 97), so the notes
// that sound tell the rows read.
struct LandingCase {
    const char* name;
    std::vector<uint8_t> orders;
    std::vector<RowEvents> patternZero;
    int rowsBefore; // rows played before the ones compared
    std::vector<int> notes;
};

std::vector<RowEvents> NumberedRows(int firstNote)
{
    std::vector<RowEvents> rows;
    for (int row = 0; row < 64; ++row)
        rows.push_back({static_cast<uint8_t>(row),
                        {Event{0, static_cast<uint8_t>(std::min(firstNote + row, 96)), 1}}});
    return rows;
}

const LandingCase kLandingCases[] = {
    {"BreakPlaysTheRowItLandsOn", {0, 1}, {{1, {Jump(1, 0xD, 0x12)}}}, 2, {13, 14, 15}},
    {"JumpPlaysRowZero", {0, 1, 2}, {{1, {Jump(1, 0xB, 2)}}}, 2, {33, 34}},
    {"JumpAndBreakPlayTheBreaksRow",
     {0, 1, 2},
     {{1, {Jump(1, 0xB, 2), Jump(2, 0xD, 0x05)}}},
     2,
     {38, 39}},
    {"BreakToTheLastRow", {0, 1, 1}, {{0, {Jump(1, 0xD, 0x63)}}}, 1, {64, 1}},
};

class PlayerLanding : public testing::TestWithParam<LandingCase> {};

TEST_P(PlayerLanding, TheRowLandedOnPlaysItsOwnEvents)
{
    const LandingCase& c = GetParam();
    fixture::SongBuilder builder;
    builder.AddInstrument(1, std::vector<int8_t>(16, 10))
        .Orders(c.orders)
        .AddPattern(0, c.patternZero)
        .AddPattern(1, NumberedRows(1))
        .AddPattern(2, NumberedRows(33));
    KitPlayer player;
    KitPlayerStart(&player, builder.Get());
    player.speed = 1;
    for (int row = 0; row < c.rowsBefore; ++row)
        KitPlayerTick(&player, nullptr, 22050);
    std::vector<int> notes;
    for (size_t row = 0; row < c.notes.size(); ++row) {
        KitPlayerTick(&player, nullptr, 22050);
        notes.push_back(player.channels[0].note);
    }
    EXPECT_EQ(notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerLanding, testing::ValuesIn(kLandingCases),
                         fixture::CaseName());

// F: 0 does nothing, 1 to 31 set the speed, 32 to 255 the tempo. What shows: the frames of
// each tick, and the tick on which the second row begins.
struct SpeedCommandCase {
    const char* name;
    uint8_t parameter;
    std::vector<uint32_t> tickFrames; // of the first ticks
    int ticksInTheRow;
};

const SpeedCommandCase kSpeedCommandCases[] = {
    {"ZeroDoesNothing", 0x00, {441, 441, 441, 441}, 6},
    {"OneIsTheShortestSpeed", 0x01, {441, 441}, 1},
    {"ThirtyOneIsTheLongestSpeed", 0x1F, {441, 441}, 31},
    // 22050 x 5 / 64 = 1722.66 frames a tick at tempo 32.
    {"ThirtyTwoIsATempo", 0x20, {1722, 1723, 1722, 1723}, 6},
    {"TwoHundredFiftyFiveIsATempo", 0xFF, {216, 216, 216, 216}, 6},
};

class PlayerSpeedCommand : public testing::TestWithParam<SpeedCommandCase> {};

TEST_P(PlayerSpeedCommand, SetsSpeedOrTempo)
{
    const SpeedCommandCase& c = GetParam();
    fixture::SongBuilder builder;
    builder.Orders({0}).AddPattern(0, {{0, {Jump(0, 0xF, c.parameter)}}});
    KitPlayer player;
    KitPlayerStart(&player, builder.Get());
    std::vector<uint32_t> frames;
    int ticksInTheRow = 0;
    while (player.row == 0 && ticksInTheRow < 64) {
        frames.push_back(KitPlayerTick(&player, nullptr, 22050));
        ++ticksInTheRow;
    }
    while (frames.size() < c.tickFrames.size())
        frames.push_back(KitPlayerTick(&player, nullptr, 22050));
    frames.resize(c.tickFrames.size());
    EXPECT_EQ(frames, c.tickFrames);
    EXPECT_EQ(ticksInTheRow, c.ticksInTheRow);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerSpeedCommand, testing::ValuesIn(kSpeedCommandCases),
                         fixture::CaseName());

TEST(PlayerTiming, OnePatternAtSpeed6Tempo125LastsExactly768Seconds)
{
    fixture::SongBuilder builder;
    builder.Orders({0}).AddPattern(0, {});
    EXPECT_EQ(KitSongFrames(builder.Get(), 22050, 0xFFFFFFFF), 169344u);
}

TEST(PlayerTiming, SongFramesEndAtTheFirstRowThatComesRoundAgain)
{
    fixture::SongBuilder builder;
    // Position 1 jumps back after its row 0: 65 rows of 6 ticks of 441 frames.
    builder.Orders({0, 1, 2}).AddPattern(0, {}).AddPattern(1, {{0, {Jump(0, 0xB, 0)}}});
    EXPECT_EQ(KitSongFrames(builder.Get(), 22050, 0xFFFFFFFF), 65u * 6 * 441);
    EXPECT_EQ(KitSongFrames(builder.Get(), 22050, 1000), 1000u);
}

TEST(PlayerTiming, TickFractionsAddUpWithoutDriftOverAnHour)
{
    // At tempo 131 a tick is 420.80... frames; an hour is 188,640 ticks and exactly
    // 3600 x 22050 frames.
    fixture::SongBuilder builder;
    builder.Header().initialTempo = 131;
    builder.Orders({0}).AddPattern(0, {});
    KitPlayer player;
    KitPlayerStart(&player, builder.Get());
    uint64_t frames = 0;
    uint32_t shortest = 0xFFFFFFFF, longest = 0;
    for (int tick = 0; tick < 188640; ++tick) {
        uint32_t f = KitPlayerTick(&player, nullptr, 22050);
        frames += f;
        shortest = std::min(shortest, f);
        longest = std::max(longest, f);
    }
    EXPECT_EQ(frames, 3600u * 22050);
    EXPECT_EQ(shortest, 420u);
    EXPECT_EQ(longest, 421u);
}

TEST(PlayerTiming, TempoCommandChangesTheTickLengthOnItsOwnTick)
{
    // Tempo 150: 367.5 frames a tick, from the row's first tick on.
    fixture::SongBuilder builder;
    builder.Orders({0}).AddPattern(0, {{1, {Jump(0, 0xF, 150)}}});
    KitPlayer player;
    KitPlayerStart(&player, builder.Get());
    std::vector<uint32_t> frames;
    for (int tick = 0; tick < 10; ++tick)
        frames.push_back(KitPlayerTick(&player, nullptr, 22050));
    EXPECT_EQ(frames, (std::vector<uint32_t>{441, 441, 441, 441, 441, 441, 367, 368, 367, 368}));
}

TEST(PlayerTiming, SpeedAndTempoFromTheHeader)
{
    fixture::SongBuilder builder;
    builder.Header().initialSpeed = 3;
    builder.Header().initialTempo = 250; // 220.5 frames a tick
    builder.Orders({0}).AddPattern(0, {});
    EXPECT_EQ(KitSongFrames(builder.Get(), 22050, 0xFFFFFFFF), 64u * 3 * 2205 / 10);
}

} // namespace
