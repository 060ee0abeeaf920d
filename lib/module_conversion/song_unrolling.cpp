#include "lib/module_conversion/song_unrolling.h"

#include <map>
#include <vector>

#include "lib/dsmf/dsmf_writer.h"
#include "sound/music_commands.h"

namespace {

// Commands that go on in a repeat of a delayed row, as a tracker repeats the row: the
// slides, vibrato, tremolo and arpeggio on its later ticks, the fine slides once more.
constexpr bool kGoesOn[16] = {true,  true,  true, true,  true,  true,  true,  true,
                              false, false, true, false, false, false, false, false};

bool FlowCommand(const DsmfEffect& effect)
{
    const uint8_t x = effect.parameter >> 4;
    return effect.command == kPositionJump || effect.command == kPatternBreak ||
           (effect.command == kExtended && (x == kPatternLoop || x == kPatternDelay));
}

bool GoesOnInRepeat(const DsmfEffect& effect, bool rowHasNote)
{
    if (effect.command != kExtended)
        return kGoesOn[effect.command];
    const uint8_t x = effect.parameter >> 4;
    // A tracker's retrigger counts the repeat's ticks too, but not its first when the row
    // began with a note.
    return x == kFineSlideUp || x == kFineSlideDown || x == kFineVolumeUp || x == kFineVolumeDown ||
           (x == kRetrigger && !rowHasNote);
}

struct Chunk {
    DsmfPattern pattern;
    int rows = 0;
};

// A channel of the row whose cell has no command, for the break or jump that ends a chunk.
DsmfEvent* FreeCell(DsmfRow& row, int channels)
{
    for (int channel = 0; channel < channels; ++channel)
        if (!row[channel].effect)
            return &row[channel];
    return nullptr;
}

} // namespace

DsmfRow PlayedCells(const DsmfSong& song, const PlayedRow& played)
{
    DsmfRow cells = song.patterns[song.orderList[played.position]].rows[played.row];
    for (int channel = 0; channel < kDsmfChannels; ++channel) {
        DsmfEvent& event = cells[channel];
        const bool hadNote = event.note != 0;
        if (event.effect && FlowCommand(*event.effect))
            event.effect.reset();
        if (event.effect && event.effect->command == kSampleOffset &&
            event.effect->parameter == 0 && played.reusedOffset[channel] != 0)
            event.effect->parameter = played.reusedOffset[channel];
        if (event.effect && event.effect->command == kExtended && event.effect->parameter == 0x90)
            event.effect.reset(); // a retrigger of no ticks retriggers nothing
        if (played.copy == 0)
            continue;
        event.note = 0;
        event.instrument = 0;
        if (event.effect && !GoesOnInRepeat(*event.effect, hadNote))
            event.effect.reset();
    }
    return cells;
}

bool UnrollSong(const DsmfSong& song, const ModuleWalk& walk, DsmfSong& unrolled, std::string& why)
{
    std::vector<Chunk> chunks;
    size_t againChunk = 0;
    for (size_t i = 0; i < walk.rows.size(); ++i) {
        if (chunks.empty() || walk.rows[i].entered || i == walk.again || chunks.back().rows == 64)
            chunks.emplace_back();
        if (i == walk.again)
            againChunk = chunks.size() - 1;
        Chunk& chunk = chunks.back();
        chunk.pattern.rows[chunk.rows++] = PlayedCells(song, walk.rows[i]);
    }
    // No more patterns than positions: a music file that holds the positions holds them.
    if (chunks.size() > kDsmfMaxOrders) {
        why = "unrolled, the song needs " + std::to_string(chunks.size()) +
              " order positions, and a music file holds 128";
        return false;
    }
    // A chunk shorter than a pattern breaks to the next; the last goes back to where the
    // song goes on, unless that is where the player goes anyway.
    for (size_t k = 0; k < chunks.size(); ++k) {
        Chunk& chunk = chunks[k];
        const bool last = k + 1 == chunks.size();
        if (last && againChunk == 0 && chunk.rows == kDsmfRows)
            continue;
        if (!last && chunk.rows == kDsmfRows)
            continue;
        DsmfEvent* cell = FreeCell(chunk.pattern.rows[chunk.rows - 1], song.channelCount);
        if (cell == nullptr) {
            why = "every channel of a row where a written pattern ends has a command";
            return false;
        }
        cell->effect = last ? DsmfEffect{kPositionJump, static_cast<uint8_t>(againChunk)}
                            : DsmfEffect{kPatternBreak, 0};
    }

    unrolled = song;
    unrolled.orderList.clear();
    unrolled.patterns.clear();
    std::map<std::string, uint8_t> known; // a pattern's packed bytes, and its number
    for (const Chunk& chunk : chunks) {
        const std::vector<uint8_t> packed = PackPattern(chunk.pattern);
        auto [at, added] = known.try_emplace(std::string(packed.begin(), packed.end()),
                                             static_cast<uint8_t>(unrolled.patterns.size()));
        if (added)
            unrolled.patterns.push_back(chunk.pattern);
        unrolled.orderList.push_back(at->second);
    }
    return true;
}
