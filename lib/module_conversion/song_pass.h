// One pass through a song as zORV's player plays it, stepped tick by tick without a sound:
// how long it lasts and where it goes on.
#pragma once
#include <cstdint>

#include "lib/dsmf/dsmf_song.h"
#include "lib/module_conversion/module_conversion.h"
#include "sound/music_records.h"

// Where one pass through a song goes on: it starts again at a row it played before, or
// it ends, and nothing plays any more.
struct SongPassEnd {
    bool ends = false;
    ModulePlace again; // position and row; channel unused
};

struct SongPass {
    uint32_t milliseconds = 0;
    SongPassEnd end;
    bool cut = false; // longer than the limit; milliseconds is the limit
};

// The loaded song, up to the first row that comes round again, at most mostMilliseconds.
SongPass MeasureSongPass(const Song& song, uint32_t mostMilliseconds);

// The same for a song about to be written, as the file will load: its instruments play no
// part in the timing.
SongPass MeasureSongPass(const DsmfSong& song, uint32_t mostMilliseconds);
