// Songs that break the format's rules play on without a crash, a hang or a read outside
// their blocks (the fixture's blocks are exactly their size, so the sanitizer sees any).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "song_fixture.h"
#include "sound/kit_player.h"
#include "sound/kit_render.h"

using fixture::Event;
using fixture::RowEvents;
using fixture::SongBuilder;

namespace {

// Renders two seconds and answers the loudest sample.
int Loudest(const Song* song, KitRenderer* renderer)
{
    // The random test hands the same renderer to 150 songs, so each call begins by initialising it
    // again. The voices are then set from the song's own header, however odd its values, before
    // the song starts.
    KitRendererInit(renderer, 22050);
    KitMixerSetup(&renderer->mixer, song->header.channelCount, song->header.masterVolume);
    KitRendererPlay(renderer, song);
    // A frame is a left and a right sample: 44100 frames at 22050 a second are two seconds, held
    // in 88200 samples.
    std::vector<int16_t> frames(2 * 44100);
    KitRendererMix(renderer, frames.data(), 44100);
    int loudest = 0;
    for (int16_t s : frames)
        loudest = std::max(loudest, std::abs(int(s)));
    return loudest;
}

using Row = std::pair<int, int>; // order position, row

// One broken song and what must be heard of it. The build function gets a fresh builder, and
// `sounds` says whether Loudest has to come out above zero.
struct BrokenCase {
    const char* name;
    std::function<void(SongBuilder&)> build;
    bool sounds;
    int silentFromRow = -1;  // from this row's first frame on nothing sounds; -1: not checked
    std::vector<Row> rows{}; // the first rows as they play; empty: not checked
};

// A row at speed 6 and tempo 125, at 22050 frames a second.
constexpr int kRowFrames = 6 * 441;

// Renders the song a second time, in a renderer of its own, and looks only at what follows
// firstFrame. Frames hold two samples, so row 1, at frame 2646, is checked from sample 5292 on.
bool SilentFrom(const Song* song, int firstFrame)
{
    KitRenderer renderer;
    KitRendererInit(&renderer, 22050);
    KitMixerSetup(&renderer.mixer, song->header.channelCount, song->header.masterVolume);
    KitRendererPlay(&renderer, song);
    std::vector<int16_t> frames(2 * 44100);
    KitRendererMix(&renderer, frames.data(), 44100);
    return std::all_of(frames.begin() + 2 * firstFrame, frames.end(),
                       [](int16_t s) { return s == 0; });
}

// Steps a bare player, with no mixer behind it, and notes position and row each time either one
// changes. The first entry is where KitPlayerStart leaves the player, before any tick.
std::vector<Row> FirstRows(const Song* song, size_t count)
{
    KitPlayer player;
    KitPlayerStart(&player, song);
    std::vector<Row> rows;
    while (rows.size() < count) {
        rows.push_back({player.position, player.row});
        const uint8_t row = player.row, position = player.position;
        // The limit of 64 ticks ends the wait when a row leads back to itself. Position and row
        // then look unchanged for good, and without the limit this loop would not end.
        for (int tick = 0; tick < 64 && player.row == row && player.position == position; ++tick)
            KitPlayerTick(&player, nullptr, 22050);
    }
    return rows;
}

// A constant level rather than a wave: while a voice plays this at an audible volume its output is
// not zero, so silence means that no voice is sounding.
const std::vector<int8_t> kLoopedSamples(100, 60);

// The sound part of most cases: instrument 1 loops over all its 100 samples and pattern 0 is the
// only order entry. The loop keeps a note from running out, so that silence later in a song has
// another cause.
void Plain(SongBuilder& b, const std::vector<RowEvents>& rows)
{
    b.AddInstrument(1, kLoopedSamples, 64, 8363, true, 0, 100).Orders({0}).AddPattern(0, rows);
}

const BrokenCase kBrokenCases[] = {
    {"NoteAbove96IsNoNote",
     [](SongBuilder& b) {
         // Instrument 1 is real and at full volume, so the silence expected here can come only
         // from the note, one above the highest.
         Plain(b, {{0, {Event{0, 97, 1}}}});
     },
     false},
    {"Note255IsNoNote",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 255, 1}}}});
     },
     false},
    {"InstrumentInAnEmptySlot",
     [](SongBuilder& b) {
         // Plain fills slot 1 alone, so instrument 7 lies in the permitted range but has nothing
         // in it.
         Plain(b, {{0, {Event{0, 49, 7}}}});
     },
     false},
    {"InstrumentAbove100",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 101}}}});
     },
     false},
    {"Instrument255",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 255}}}});
     },
     false},
    {"NoteBeforeAnyInstrument",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 0}}}});
     },
     false},
    // Naming nothing takes the instrument away: the next note sounds nothing.
    {"InstrumentNamingNothingAfterARealOne",
     [](SongBuilder& b) {
         // Row 0 must sound and everything from frame 2646 on must be zero. A player that kept
         // instrument 1 for the second note would fail the second check, though not the first.
         Plain(b, {{0, {Event{0, 49, 1}}}, {1, {Event{0, 49, 9}}}});
     },
     true, 1},
    {"OrderEntryNamingNoPattern",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 1}}}});
         // Orders comes after Plain because it replaces the list Plain has set. Patterns 40 and 41
         // were never added, and position 0 still has to sound.
         b.Orders({0, 40, 41});
     },
     true},
    {"AllOrderEntriesPassedOver",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 1}}}});
         b.Orders({200, 255, 128});
     },
     false},
    {"NoOrderEntries",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 1}}}});
         b.Header().orderCount = 0;
     },
     false},
    {"OrderCountAbove128UsesAll128",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 1}}}});
         b.Header().orderCount = 0x1C8; // the low byte, 200
     },
     true},
    {"PatternOfFiveRows",
     [](SongBuilder& b) {
         b.AddInstrument(1, kLoopedSamples, 64, 8363, true, 0, 100).Orders({0, 1});
         b.AddPattern(0, {{0, {Event{0, 49, 1}}}}, 5).AddPattern(1, {}, 1);
     },
     true},
    {"PatternEndingInsideAnEvent",
     [](SongBuilder& b) {
         b.AddInstrument(1, kLoopedSamples, 64, 8363, true, 0, 100).Orders({0});
         b.AddPatternBytes(0, {0xC0, 49, 1, 0, 0xF0, 0x31});
     },
     true},
    {"PatternWithoutRows",
     [](SongBuilder& b) {
         b.AddInstrument(1, kLoopedSamples).Orders({0});
         b.AddPatternBytes(0, {});
     },
     false},
    // A break past the last row lands on row 0 of the next position.
    {"PatternBreakToRow99",
     [](SongBuilder& b) {
         // Two order entries make the jump visible: position goes 0, 1 and then back to 0 at the
         // end of the list, with the row at 0 each time.
         Plain(b, {{0, {Event{0, 49, 1, -1, 0xD, 0x99}}}});
         b.Orders({0, 0});
     },
     true,
     -1,
     {{0, 0}, {1, 0}, {0, 0}, {1, 0}}},
    {"PatternBreakToRowFF",
     [](SongBuilder& b) {
         // With a single order entry the break returns to position 0, row 0, where it started.
         // FirstRows sees no change and records the row again after each 64 ticks.
         Plain(b, {{0, {Event{0, 49, 1, -1, 0xD, 0xFF}}}});
     },
     true,
     -1,
     {{0, 0}, {0, 0}, {0, 0}}},
    {"ChannelCountAbove16",
     [](SongBuilder& b) {
         // Channel 15 is the last of the sixteen. It has to sound even though the header claims
         // 40.
         Plain(b, {{0, {Event{15, 49, 1}}}});
         b.Header().channelCount = 40;
     },
     true},
    {"ChannelCountZero",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 1}}}});
         b.Header().channelCount = 0;
     },
     false},
    {"VolumeFieldAbove64",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 1, 200}}}});
     },
     true},
    {"InstrumentVolumeAbove64",
     [](SongBuilder& b) {
         b.AddInstrument(1, kLoopedSamples, 250, 8363, true, 0, 100).Orders({0});
         b.AddPattern(0, {{0, {Event{0, 49, 1}}}});
     },
     true},
    {"SpeedAndTempoZero",
     [](SongBuilder& b) {
         Plain(b, {{0, {Event{0, 49, 1}}}});
         // Zero speed or tempo must neither hang the player nor divide by zero, and the note has
         // to be heard all the same.
         b.Header().initialSpeed = 0;
         b.Header().initialTempo = 0;
     },
     true},
    {"InstrumentRateZero",
     [](SongBuilder& b) {
         b.AddInstrument(1, kLoopedSamples, 64, 0, true, 0, 100).Orders({0});
         b.AddPattern(0, {{0, {Event{0, 49, 1, -1, 0xE, 0x57}}}});
     },
     true},
    {"LoopPastTheSample",
     [](SongBuilder& b) {
         // The loop starts inside the 100 samples but ends far beyond them. Note 96, the highest,
         // runs through the sample quickest and so reaches the end many times within the two
         // seconds.
         b.AddInstrument(1, kLoopedSamples, 64, 8363, true, 90, 5000).Orders({0});
         b.AddPattern(0, {{0, {Event{0, 96, 1}}}});
     },
     true},
    {"LoopStartAfterLoopEndPlaysOnce",
     [](SongBuilder& b) {
         b.AddInstrument(1, kLoopedSamples, 64, 8363, true, 80, 20).Orders({0});
         b.AddPattern(0, {{0, {Event{0, 96, 1}}}});
     },
     true},
    {"SampleOffsetPastTheEnd",
     [](SongBuilder& b) {
         // The offset 0xFF counts in steps of 256 samples, 65280 in all, far past the 300 there
         // are.
         b.AddInstrument(1, std::vector<int8_t>(300, 60)).Orders({0});
         b.AddPattern(0, {{0, {Event{0, 49, 1, -1, 0x9, 0xFF}}}});
     },
     false},
    {"InstrumentWithoutSamples",
     [](SongBuilder& b) {
         b.AddInstrument(1, {}).Orders({0});
         b.AddPattern(0, {{0, {Event{0, 49, 1, -1, 0xE, 0x91}}}});
     },
     false},
};

class BrokenSongs : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSongs, PlayWithoutHarm)
{
    SongBuilder builder;
    GetParam().build(builder);
    KitRenderer renderer;
    const BrokenCase& c = GetParam();
    // Only sound or silence is compared, not the level, so a change in mixing volume does not
    // disturb the table.
    EXPECT_EQ(Loudest(builder.Get(), &renderer) > 0, c.sounds);
    if (c.silentFromRow >= 0) {
        EXPECT_TRUE(SilentFrom(builder.Get(), c.silentFromRow * kRowFrames));
    }
    if (!c.rows.empty()) {
        EXPECT_EQ(FirstRows(builder.Get(), c.rows.size()), c.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenSongs, testing::ValuesIn(kBrokenCases), fixture::CaseName());

// Random headers and pattern bytes, from a fixed seed: whatever they say, the song plays.
TEST(BrokenSongs, RandomPatternsPlayWithoutHarm)
{
    // The standard fixes the sequence this generator gives for a seed, so a failing song comes up
    // again on the next run of the same build.
    std::mt19937 random(1996);
    auto byte = [&] { return static_cast<uint8_t>(random()); };
    KitRenderer renderer;
    for (int song = 0; song < 150; ++song) {
        SongBuilder builder;
        SongHeader& h = builder.Header();
        h.orderCount = byte();
        // The remainders keep the draws near the limits: channel counts run from 0 to 19, on both
        // sides of 16, and speeds from 0 to 7.
        h.channelCount = byte() % 20;
        h.masterVolume = byte();
        h.initialSpeed = byte() % 8;
        h.initialTempo = byte();
        for (uint8_t& pan : h.channelPan)
            pan = byte();
        // Entries run from 0 to 5 while only patterns 0 to 3 are added below, so some positions
        // name no pattern.
        for (uint8_t& entry : h.orderList)
            entry = byte() % 6;
        for (int i = 1; i <= 3; ++i) {
            std::vector<int8_t> samples(byte() + 1);
            for (int8_t& s : samples)
                s = static_cast<int8_t>(byte());
            // Volume, rate and loop bounds are drawn without regard to the sample's length of 1 to
            // 256, so a loop may end before it starts or reach past the data.
            builder.AddInstrument(i, samples, byte(), static_cast<uint16_t>(byte() * 97),
                                  byte() & 1, byte(), byte());
        }
        for (int p = 0; p < 4; ++p) {
            std::vector<uint8_t> rows(byte() * 4);
            for (uint8_t& b : rows)
                b = byte() % 8 == 0 ? 0 : byte();
            builder.AddPatternBytes(p, rows);
        }
        // The loudest sample is ignored, since a random song may well be silent. Coming back from
        // the call without a sanitizer report is the whole check.
        Loudest(builder.Get(), &renderer);
    }
}

} // namespace
