// A module played as a tracker plays it, row by row without a sound: the rows of one pass in
// playing order with their speed and tempo, and the tally of what the music file cannot
// carry as it plays.
//
// Where trackers disagree, the walk chooses so. A pattern loop's start (E60) and its count
// belong to the channel; a pattern starts with the start at row 0, and a loop that has played
// out leaves its start where it was, so that a second E6x goes back there, as the MOD
// trackers do (Impulse Tracker moves it past the loop instead). Loops in several channels of
// one row each count on their own, and the row goes back to the start of the last channel
// that jumps. A pattern delay repeats its row, the last EEx of the row counting; a row's loop
// jump, break or position jump comes after its repeats.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/dsmf/dsmf_song.h"
#include "lib/module_conversion/conversion_findings.h"

struct PlayedRow {
    uint8_t position = 0;
    uint8_t row = 0;
    uint8_t copy = 0;     // 0 the row as written, from 1 the repeats of a pattern delay
    bool entered = false; // playback came to the position here, not by a loop going back
    uint8_t speed = 6;
    uint8_t tempo = 125;
    std::array<uint8_t, kDsmfChannels> reusedOffset{}; // what a 900 stands for, 0 nothing
};

struct ModuleWalk {
    std::vector<PlayedRow> rows; // one pass
    size_t again = 0;            // the row of rows that the song goes on with after the pass
    bool endless = false;        // cut off: loops that never end
    bool loopsJump = false;
    bool delaysRepeat = false;
};

// The song as read from the module: its order list names its patterns, cells hold the
// module's commands.
ModuleWalk WalkModule(const DsmfSong& song, FindingTally& tally);

// How long one pass lasts.
uint32_t WalkMilliseconds(const ModuleWalk& walk);
