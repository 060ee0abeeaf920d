// Tiny modules, each converted, written and loaded, then stepped through by the sound kit's
// player without mixing: the rows it plays, in order and with their length in ticks, are the
// rows a tracker plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"
#include "lib/module_conversion/module_conversion.h"
#include "sound/kit_player.h"
#include "tests/music_tools/module_builder.h"
#include "tools/zorv_render/kit_session.h"

namespace {

// Every row of a timeline module names itself in channel 4 with a panning of its block's
// number times 64 plus its row, which the player keeps as the channel's panning.
constexpr int kMarkerChannel = 3;
constexpr int kPanning = 0x8;
constexpr int kBreak = 0xD;
constexpr int kJump = 0xB;
constexpr int kExtended = 0xE;
constexpr int kSpeed = 0xF;
constexpr int kDefaultTicks = 6;

// Gives every row of every block a marker in the fourth channel, which leaves channels 0 to 2 to
// the commands of the cases. A marker has to fit the one-byte parameter of a module command: two
// blocks reach 127, and four would reach 255, the limit. A block plays all its 64 rows unless a
// case adds a break or a jump.
ModuleBuilder TimelineModule(const char* tag, size_t blocks)
{
    ModuleBuilder builder(tag, 4);
    builder.Sample(1, std::vector<int8_t>(64, 20), 0, 64, 0, 32);
    for (size_t block = 0; block < blocks; ++block)
        for (int row = 0; row < 64; ++row)
            builder.Cell(block, row, kMarkerChannel, 0, 0, kPanning,
                         static_cast<int>(block * 64 + row));
    return builder;
}

// One play of a row: a row that is played twice gives two entries with the same marker.
struct TimelineRow {
    int marker;
    int ticks;
};

// "0-3 1-3x3 | 0": rows 0 to 3 of six ticks, rows 1 to 3 of three, and then the song goes on
// with row 0; a run is rows one after the other of the same length.
std::string TimelineText(const std::vector<TimelineRow>& rows, int again)
{
    std::string text;
    // Rows 0, 1, 1 and 2 of 6, 3, 3 and 3 ticks give "0 1x3 1-2x3": the change of length ends the
    // first run, and a marker that does not rise by one ends the second.
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        // Markers count on from one block to the next, so row 63 of block 0 and row 0 of block 1
        // join in one run, as in "0-66".
        while (end < rows.size() && rows[end].marker == rows[end - 1].marker + 1 &&
               rows[end].ticks == rows[i].ticks)
            ++end;
        text += std::to_string(rows[i].marker);
        if (end - i > 1)
            text += "-" + std::to_string(rows[end - 1].marker);
        if (rows[i].ticks != kDefaultTicks)
            text += "x" + std::to_string(rows[i].ticks);
        text += " ";
        i = end;
    }
    return text + "| " + std::to_string(again);
}

// One pass as zORV's player plays the loaded song.
std::string PlayedTimeline(const Song* song, int& ticks)
{
    // The loop below relies on the tick counter being 0 after the start: the first tick then adds
    // a row before rows.back() is used.
    KitPlayer player;
    KitPlayerStart(&player, song);
    std::vector<TimelineRow> rows;
    ticks = 0;
    // The limit turns a pass that does not end into the text "no end", which no case expects,
    // instead of a test that hangs.
    while (ticks < 100000) {
        // Read before the tick, which moves the counter on. The marker is read after it, once the
        // row's panning command has been carried out.
        const bool rowStarts = player.tick == 0;
        KitPlayerTick(&player, nullptr, kRenderRate);
        const int marker = player.channels[kMarkerChannel].pan;
        // The pass count changes in the tick that already plays the first row of the next pass.
        // That tick is neither recorded nor counted, and its marker tells where the song goes on.
        if (player.passes != 0)
            return TimelineText(rows, marker);
        if (rowStarts)
            rows.push_back({marker, 0});
        ++rows.back().ticks;
        ++ticks;
    }
    return "no end";
}

struct TimelineCase {
    const char* name;
    // A function, so that a module is built inside the test that needs it and not while the table
    // is set up.
    std::function<std::vector<uint8_t>()> module;
    const char* timeline;
    // What ConversionFaithful has to answer. When it is false, the length in a tracker is not
    // compared with the length in the player.
    bool faithful;
    const char* summaryEnd = nullptr; // how a line of the summary ends, when one must
};

// In the parameters of kExtended, 0x60 sets the loop start of its channel, 0x6n goes back there n
// times, and 0xEn plays its row n more times. A break after the rows that matter keeps the text
// short.
const TimelineCase kTimelineCases[] = {
    {"BreakEndsThePatternEarly",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         b.Cell(0, 5, 0, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0-5 | 0", true},
    {"LoopPlaysItsRowsAgainAsOftenAsItSays",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         b.Cell(0, 0, 0, 1, 428, 0, 0);
         b.Cell(0, 1, 0, 0, 0, kExtended, 0x60);
         // Goes back twice, so rows 1 to 3 are heard three times: at the end of 0-3, on their own,
         // and at the start of 1-5.
         b.Cell(0, 3, 0, 0, 0, kExtended, 0x62);
         b.Cell(0, 5, 1, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0-3 1-3 1-5 | 0", true, "unrolled into the order list"},
    {"LoopWithoutAStartGoesBackToRowZero",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         b.Cell(0, 2, 0, 0, 0, kExtended, 0x61);
         b.Cell(0, 4, 1, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0-2 0-4 | 0", true},
    {"LoopStartDoesNotCarryIntoTheNextPattern",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 2);
         b.Orders({0, 1});
         b.Cell(0, 1, 0, 0, 0, kExtended, 0x60);
         b.Cell(0, 2, 1, 0, 0, kBreak, 0);
         // Goes back to row 0 of this pattern, marker 64. A start carried over from row 1 of the
         // pattern before would make the last run 65-67.
         b.Cell(1, 2, 0, 0, 0, kExtended, 0x61);
         b.Cell(1, 3, 1, 0, 0, kBreak, 0);
         return b.Build(2);
     },
     "0-2 64-66 64-67 | 0", true},
    {"LoopsOfTwoChannelsInOneRowCountEachOnItsOwn",
     [] {
         // Once and twice more: the row goes back as long as either channel's count runs.
         ModuleBuilder b = TimelineModule("M.K.", 1);
         // Row 2 is played six times and leaves the counts of the two channels at 1 and 2, 0 and
         // 1, 1 and 0, 0 and 2, 1 and 1, then 0 and 0. A count that has run out is started afresh
         // while the other still sends the row back, so the loop takes more rounds than either
         // channel asks for.
         b.Cell(0, 2, 0, 0, 0, kExtended, 0x61);
         b.Cell(0, 2, 1, 0, 0, kExtended, 0x62);
         b.Cell(0, 3, 2, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0-2 0-2 0-2 0-2 0-2 0-3 | 0", true},
    {"LoopsOfTwoChannelsGoBackToTheStartOfTheLast",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         b.Cell(0, 1, 0, 0, 0, kExtended, 0x60);
         // Channel 0 has its start at row 1, channel 1 still at row 0. The later channel decides,
         // so the second round begins at row 0.
         b.Cell(0, 3, 0, 0, 0, kExtended, 0x61);
         b.Cell(0, 3, 1, 0, 0, kExtended, 0x61);
         b.Cell(0, 4, 2, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0-3 0-4 | 0", true},
    {"LoopLongerThanAPatternFillsTwo",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         b.Cell(0, 63, 0, 0, 0, kExtended, 0x61);
         return b.Build(1);
     },
     "0-63 0-63 | 0", true},
    {"LoopAndDelayOverAPatternEndWithAJumpBack",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         // The repeat makes a round 65 rows long, and two rounds 130: two full patterns of 64 and
         // two rows of a third.
         b.Cell(0, 10, 1, 0, 0, kExtended, 0xE1);
         b.Cell(0, 63, 0, 0, 0, kExtended, 0x61);
         return b.Build(1);
     },
     "0-10 10-63 0-10 10-63 | 0", true},
    {"LoopBeforeAJumpBackPlaysAgainWithTheSong",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 2);
         b.Orders({0, 1});
         b.Cell(0, 1, 0, 0, 0, kBreak, 0);
         b.Cell(1, 1, 0, 0, 0, kExtended, 0x61);
         // Jumps to the position it stands in, which ends the pass. The next pass therefore begins
         // at marker 64, with the loop of row 1 ahead of it again.
         b.Cell(1, 2, 2, 0, 0, kJump, 1);
         return b.Build(2);
     },
     "0-1 64-65 64-66 | 64", true},
    {"JumpBackGoesOnInTheMiddleOfTheSong",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 2);
         b.Orders({0, 1});
         b.Cell(0, 1, 0, 0, 0, kBreak, 0);
         b.Cell(1, 2, 2, 0, 0, kJump, 1);
         return b.Build(2);
     },
     "0-1 64-66 | 64", true},
    {"JumpPastTheOrderListGoesBackToItsStart",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 2);
         b.Orders({0, 1});
         b.Cell(0, 1, 0, 0, 0, kBreak, 0);
         // 0xB2 is position 178, in a list of two.
         b.Cell(1, 2, 2, 0, 0, kJump, 0xB2);
         return b.Build(2);
     },
     "0-1 64-66 | 0", true, "written as B00, as a tracker goes back to position 0"},
    {"LoopNeedingMoreThan128PositionsIsNotPlayed",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         b.Orders({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         // Fifteen times back makes sixteen rounds of the pattern, and ten positions of sixteen
         // make 160. The song is then played without its loops, ten patterns straight through.
         b.Cell(0, 63, 0, 0, 0, kExtended, 0x6F);
         return b.Build(1);
     },
     "0-63 0-63 0-63 0-63 0-63 0-63 0-63 0-63 0-63 0-63 | 0", false,
     "not played: unrolled, the song needs 160 order positions, and a music file holds 128"},
    {"LoopIsNotPlayedWhenAWrittenPatternCannotBreakEarly",
     [] {
         // The song goes on at position 0 row 5, so a written pattern ends after row 4,
         // where every channel has a command and none is free for the break.
         ModuleBuilder b = TimelineModule("M.K.", 2);
         b.Orders({0, 1});
         // With volume commands in channels 0 to 2 and the marker in the last one, row 4 has no
         // channel left.
         for (int channel = 0; channel < 3; ++channel)
             b.Cell(0, 4, channel, 0, 0, 0xC, 0x40);
         b.Cell(1, 1, 0, 0, 0, kExtended, 0x61);
         b.Cell(1, 2, 1, 0, 0, kJump, 0);
         // Works together with the jump in the same row: the jump picks position 0 and the break
         // picks row 5, which is the 5 after the bar.
         b.Cell(1, 2, 2, 0, 0, kBreak, 0x05);
         return b.Build(2);
     },
     "0-66 | 5", false,
     "not played: every channel of a row where a written pattern ends has a command"},
    {"LoopsThatNeverEndAreNotPlayed",
     [] {
         // The second E61 finds the count run out and starts it again, for ever.
         ModuleBuilder b = TimelineModule("M.K.", 1);
         // Once row 1 has used up its count, row 2 starts a new one and goes back; row 1 uses that
         // up too, and row 2 starts another. The timeline expected here is the one without loops.
         b.Cell(0, 1, 0, 0, 0, kExtended, 0x61);
         b.Cell(0, 2, 0, 0, 0, kExtended, 0x61);
         b.Cell(0, 3, 1, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0-3 | 0", false, "not played: they never end"},
    {"DelayRepeatsTheRow",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         // Two repeats give three entries for row 1: the end of 0-1, the 1 alone and the start of
         // 1-2. One long row would show as 1x18 instead.
         b.Cell(0, 1, 1, 0, 0, kExtended, 0xE2);
         b.Cell(0, 2, 2, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0-1 1 1-2 | 0", true, "written as rows"},
    {"DelayRepeatsTheRowAtItsNewSpeed",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         // The speed holds from its own row on, so both plays of row 1 and the row after it last
         // three ticks.
         b.Cell(0, 1, 0, 0, 0, kSpeed, 3);
         b.Cell(0, 1, 1, 0, 0, kExtended, 0xE1);
         b.Cell(0, 2, 2, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0 1x3 1-2x3 | 0", true},
    {"DelayOnARowThatBreaksBreaksAfterTheRepeats",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 2);
         b.Orders({0, 1});
         b.Cell(0, 2, 1, 0, 0, kExtended, 0xE1);
         b.Cell(0, 2, 2, 0, 0, kBreak, 0);
         b.Cell(1, 1, 2, 0, 0, kBreak, 0);
         return b.Build(2);
     },
     "0-2 2 64-65 | 0", true},
    {"DelayInsideALoopRepeatsEachTimeRound",
     [] {
         ModuleBuilder b = TimelineModule("M.K.", 1);
         b.Cell(0, 1, 1, 0, 0, kExtended, 0xE1);
         b.Cell(0, 2, 0, 0, 0, kExtended, 0x61);
         b.Cell(0, 3, 2, 0, 0, kBreak, 0);
         return b.Build(1);
     },
     "0-1 1-2 0-1 1-3 | 0", true},
    {"FifteenInstrumentModuleWithoutATag",
     [] {
         ModuleBuilder b = TimelineModule(nullptr, 2);
         // Plays block 1 first, so that the text tells the order list apart from the plain order
         // of the blocks.
         b.Orders({1, 0});
         b.Cell(0, 2, 2, 0, 0, kBreak, 0);
         b.Cell(1, 1, 2, 0, 0, kBreak, 0);
         return b.Build(2);
     },
     "64-65 0-2 | 64", true},
};

class ModuleTimeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(ModuleTimeline, PlaysTheRowsATrackerPlays)
{
    const TimelineCase& c = GetParam();
    ModuleConversion conversion;
    std::string error;
    ASSERT_TRUE(ConvertModule(c.module(), conversion, error)) << error;
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeDsmf(conversion.song, file, error)) << error;
    const std::filesystem::path dir =
        std::filesystem::path(ZORV_BINARY_DIR) / "music_tools_timeline";
    std::filesystem::create_directories(dir);
    // The case's name keeps the files apart, so cases that run side by side do not overwrite each
    // other's song.
    const std::string path = (dir / (std::string(c.name) + ".dat")).string();
    ASSERT_TRUE(SaveBytes(path, file, error)) << error;

    KitSession session(path);
    ASSERT_NE(session.Song(), nullptr) << session.Error();
    int ticks = 0;
    EXPECT_EQ(PlayedTimeline(session.Song(), ticks), c.timeline);
    EXPECT_EQ(ConversionFaithful(conversion), c.faithful);
    // Just the end of a line is laid down; what it begins with is left open, and it may be any
    // line of the summary.
    if (c.summaryEnd) {
        const std::vector<std::string> summary = ConversionSummary(conversion);
        EXPECT_TRUE(std::any_of(summary.begin(), summary.end(), [&](const std::string& line) {
            return line.ends_with(c.summaryEnd);
        })) << summary.back();
    }
    // A tick lasts 20 ms at tempo 125.
    EXPECT_EQ(conversion.zorvMilliseconds, 20u * ticks);
    // The first case, with 6 rows of 6 ticks, comes to 36 ticks or 720 ms both ways. Where loops
    // were left out, a tracker plays for longer, so the two lengths may differ.
    if (c.faithful) {
        EXPECT_EQ(conversion.trackerMilliseconds, conversion.zorvMilliseconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleTimeline, ::testing::ValuesIn(kTimelineCases),
                         [](const ::testing::TestParamInfo<TimelineCase>& timeline) {
                             // gtest wants these names unique and made of letters, digits and
                             // underscores, which binds the names in the table.
                             return std::string(timeline.param.name);
                         });

} // namespace
