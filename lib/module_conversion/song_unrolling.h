// The song written out in the order a tracker plays it, so that pattern loops and pattern
// delays need nothing the music file lacks: each entry into an order position becomes
// patterns of its own holding the rows as they play, a loop's rows again for each time round
// and a delayed row followed by its repeats. Identical patterns are kept once.
#pragma once
#include <string>

#include "lib/dsmf/dsmf_song.h"
#include "lib/module_conversion/module_walk.h"

// The cells of a played row as the music file plays them: pattern loops, delays, breaks and
// jumps taken out (the order list plays them now), a 900 with the offset it reuses, and a
// repeat of a delayed row without its note and with only the effects that go on.
DsmfRow PlayedCells(const DsmfSong& song, const PlayedRow& played);

// Answers false with `why` when the song does not fit into a music file that way.
bool UnrollSong(const DsmfSong& song, const ModuleWalk& walk, DsmfSong& unrolled, std::string& why);
