/*
 * Measures a pass by stepping the real player with no output until it reports a finished pass or
 * the limit is reached. A song not yet written is first packed into a loaded song in memory, so
 * that both kinds are timed by the same loop.
 */
#include "lib/module_conversion/song_pass.h"

#include <vector>

#include "lib/dsmf/dsmf_writer.h"
#include "sound/kit_player.h"

namespace {

// At 1000 frames a second the player counts the ticks' frames in milliseconds, carrying the
// fractions, as it does at a card's rate.
constexpr uint16_t kMillisecondRate = 1000;

} // namespace

SongPass MeasureSongPass(const Song& song, uint32_t mostMilliseconds)
{
    KitPlayer player;
    KitPlayerStart(&player, &song);
    SongPass pass;
    uint8_t position = 0;
    uint8_t row = 0;
    while (player.passes == 0 && pass.milliseconds < mostMilliseconds) {
        // Noted before the tick is played, as the call may move the player on.
        if (player.tick == 0) {
            position = player.position;
            row = player.row;
        }
        const uint32_t tick = KitPlayerTick(&player, nullptr, kMillisecondRate);
        // The tick on which the pass count rises is left out of the length.
        if (player.passes == 0)
            pass.milliseconds += tick;
    }
    if (player.passes == 0) {
        pass.cut = true;
        pass.milliseconds = mostMilliseconds;
    }
    pass.end.ends = player.stalled;
    pass.end.again = {position, row, 0};
    return pass;
}

SongPass MeasureSongPass(const DsmfSong& song, uint32_t mostMilliseconds)
{
    Song loaded{};
    loaded.header = DsmfSongHeader(song);
    std::vector<std::vector<uint8_t>> blocks;
    // The loaded song only points into these blocks, so they must live until the measuring is
    // done.
    blocks.reserve(song.patterns.size());
    for (size_t i = 0; i < song.patterns.size() && i < kSongPatternSlots; ++i) {
        blocks.push_back(PackPattern(song.patterns[i]));
        loaded.patterns[i] = reinterpret_cast<Pattern*>(blocks.back().data());
    }
    return MeasureSongPass(loaded, mostMilliseconds);
}
