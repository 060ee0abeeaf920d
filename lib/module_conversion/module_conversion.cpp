/*
 * Converts a module in memory into a song for the music file and reports how the two differ.
 * ConvertModule finds the layout, reads the song and walks it as a tracker plays it. If the walk
 * met pattern loops or delays, it tries to unroll them into a new song; otherwise, or when that
 * fails, it keeps the song's own patterns and corrects their cells. Both ways end by measuring the
 * finished song and collecting the tally. ConversionFaithful and ConversionSummary then read the
 * result without changing it.
 */
#include "lib/module_conversion/module_conversion.h"

#include <cstdio>

#include "lib/module_conversion/conversion_findings.h"
#include "lib/module_conversion/module_layout.h"
#include "lib/module_conversion/module_reading.h"
#include "lib/module_conversion/module_walk.h"
#include "lib/module_conversion/song_pass.h"
#include "lib/module_conversion/song_unrolling.h"
#include "sound/music_commands.h"

namespace {

constexpr uint8_t kRetriggerOfNoTicks = 0x90;

// Longer than any pass a music file of 128 positions can take at the slowest speed and tempo.
constexpr uint32_t kMostMilliseconds = 3u * 3600 * 1000;

// The song kept in its own patterns, with what the walk found written into their cells: the
// offsets that 900 reuses, a jump past the order list as the jump to its start that a tracker
// makes of it (zORV's player takes it for no jump), and no retrigger of no ticks.
void WriteIntoPatterns(DsmfSong& song, const ModuleWalk& walk, FindingTally& tally)
{
    // One byte for each pattern cell, 0 while no offset has been written there. Pattern 2, row 5,
    // channel 3 lies at (2 x 64 + 5) x 16 + 3 = 2131.
    std::vector<uint8_t> written(song.patterns.size() * kDsmfRows * kDsmfChannels);
    for (const PlayedRow& played : walk.rows) {
        const int pattern = song.orderList[played.position];
        for (int channel = 0; channel < song.channelCount; ++channel) {
            DsmfEvent& event = song.patterns[pattern].rows[played.row][channel];
            const uint8_t offset = played.reusedOffset[channel];
            uint8_t& earlier =
                written[(pattern * kDsmfRows + played.row) * kDsmfChannels + channel];
            // A pattern that plays at several positions can reach the same cell with different
            // last offsets, but the cell holds one. The first stays and the later one is counted;
            // channels are reported from 1.
            if (offset != 0 && earlier != 0 && earlier != offset)
                tally.Count(Finding::kOffsetReusedTwoWays,
                            {played.position, played.row, channel + 1});
            if (offset != 0 && earlier == 0) {
                earlier = offset;
                // Relies on the walk giving a reused offset just for cells that have an effect, as
                // an empty optional may not be written through.
                event.effect->parameter = offset;
            }
        }
    }
    // This goes over the stored patterns and not the played rows, so cells that never play are
    // changed too.
    for (DsmfPattern& pattern : song.patterns) {
        for (DsmfRow& row : pattern.rows) {
            for (DsmfEvent& event : row) {
                if (event.effect && event.effect->command == kPositionJump &&
                    event.effect->parameter >= kDsmfMaxOrders)
                    event.effect->parameter = 0;
                if (event.effect && event.effect->command == kExtended &&
                    event.effect->parameter == kRetriggerOfNoTicks)
                    event.effect.reset();
            }
        }
    }
}

std::string Duration(uint32_t milliseconds)
{
    // Rounds before splitting so that the carry reaches the minutes: 59996 ms becomes 6000
    // centiseconds and prints as 1:00.00.
    const uint32_t centiseconds = (milliseconds + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%02u", centiseconds / 6000, centiseconds / 100 % 60,
                  centiseconds % 100);
    return text;
}

std::string PlaceText(const ModulePlace& place)
{
    return "position " + std::to_string(place.position) + " row " + std::to_string(place.row) +
           " channel " + std::to_string(place.channel);
}

} // namespace

bool ConvertModule(const std::vector<uint8_t>& module, ModuleConversion& conversion,
                   std::string& error)
{
    // Clears what an earlier call left, so a failure does not leave an old result behind.
    conversion = ModuleConversion{};
    ModuleLayout layout;
    FindingTally tally;
    DsmfSong read;
    if (!FindModuleLayout(module, layout, error) || !ReadModule(module, layout, read, error, tally))
        return false;

    const ModuleWalk walk = WalkModule(read, tally);
    conversion.trackerMilliseconds = WalkMilliseconds(walk);
    conversion.trackerEndless = walk.endless;
    // An endless walk has no row to start again from, so the place stays unset and
    // ConversionSummary leaves it out. Channel 0 marks a whole row.
    if (!walk.endless)
        conversion.trackerAgain = {walk.rows[walk.again].position, walk.rows[walk.again].row, 0};

    // These words serve the endless case, where the condition below stops before it calls
    // UnrollSong.
    std::string why = "they never end";
    if (walk.loopsJump || walk.delaysRepeat) {
        if (!walk.endless && UnrollSong(read, walk, conversion.song, why)) {
            tally.Drop(Finding::kJumpPastTheOrderList); // the order list plays the jumps now
            conversion.zorvMilliseconds =
                MeasureSongPass(conversion.song, kMostMilliseconds).milliseconds;
            conversion.findings = tally.Findings();
            return true;
        }
        // The walk counted loops as unrolled and delays as written, which no longer holds, so the
        // counts move to the kinds that say they are not played. The remark on delays under slides
        // goes, since those delays are not written either.
        tally.Move(Finding::kLoopUnrolled, Finding::kLoopNotPlayed);
        tally.Explain(Finding::kLoopNotPlayed, ": " + why);
        tally.Move(Finding::kDelayWritten, Finding::kDelayNotPlayed);
        tally.Drop(Finding::kDelayUnderSlide);
    }
    // Changes the song that was read, so it must come after the walk and the try at unrolling,
    // which take it as read, and before the copy and the measuring. It can still add findings, so
    // the tally is collected after it.
    WriteIntoPatterns(read, walk, tally);
    conversion.song = read;
    conversion.zorvMilliseconds = MeasureSongPass(conversion.song, kMostMilliseconds).milliseconds;
    conversion.findings = tally.Findings();
    return true;
}

bool ConversionFaithful(const ModuleConversion& conversion)
{
    for (const ConversionFinding& finding : conversion.findings)
        if (!finding.faithful)
            return false;
    // An endless song counts as unfaithful even when no finding says so.
    return !conversion.trackerEndless;
}

std::vector<std::string> ConversionSummary(const ModuleConversion& conversion)
{
    std::string length =
        conversion.trackerEndless
            ? "endless as a tracker plays it, its pattern loops never ending; "
            : Duration(conversion.trackerMilliseconds) + " as a tracker plays it, ";
    length += Duration(conversion.zorvMilliseconds) + " in zORV";
    if (!conversion.trackerEndless)
        length += "; then it starts again at position " +
                  std::to_string(conversion.trackerAgain.position) + " row " +
                  std::to_string(conversion.trackerAgain.row);
    std::vector<std::string> lines = {length};
    for (const ConversionFinding& finding : conversion.findings) {
        // Notes on the whole file have no place to name. Other findings read like "E0x filter at 3
        // places, first at position 0 row 4 channel 2: not played".
        if (finding.places == 0) {
            lines.push_back(finding.what);
            continue;
        }
        lines.push_back(finding.what + " at " + std::to_string(finding.places) +
                        (finding.places == 1 ? " place" : " places") + ", first at " +
                        PlaceText(finding.first) + ": " + finding.outcome);
    }
    return lines;
}
