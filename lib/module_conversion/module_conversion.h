// Reading a module of the MOD family into the song of a music file that sounds the same, as
// far as the music file reaches, and an account of where it does not.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dsmf/dsmf_song.h"

// A place in the module as a tracker shows it: order position and row from 0, channel from 1.
struct ModulePlace {
    int position = 0;
    int row = 0;
    int channel = 0;
};

// One kind of change the converter made, or of effect the music file cannot carry.
struct ConversionFinding {
    std::string what;      // "E3x glissando"
    std::string outcome;   // "not played"
    int places = 0;        // cells where it occurs as the song plays; 0 for a note on the file
    ModulePlace first;     // the first of them in playing order
    bool faithful = false; // the music file still sounds as a tracker plays the module
};

struct ModuleConversion {
    DsmfSong song;
    uint32_t trackerMilliseconds = 0; // one pass as a tracker plays the module
    ModulePlace trackerAgain;         // the row it goes on with after it (channel unused)
    bool trackerEndless = false;      // its pattern loops never let a pass end
    uint32_t zorvMilliseconds = 0;    // one pass as zORV plays the music file
    std::vector<ConversionFinding> findings;
};

// Converts the module's bytes. Answers false with the reason in `error` when they are not
// such a module, or one the music file cannot hold.
bool ConvertModule(const std::vector<uint8_t>& module, ModuleConversion& conversion,
                   std::string& error);

// Whether the music file sounds as a tracker plays the module: no finding says otherwise.
bool ConversionFaithful(const ModuleConversion& conversion);

// The account, a few plain lines: the song's length as a tracker plays it and as zORV
// will, where a pass goes on, then one line for each finding.
std::vector<std::string> ConversionSummary(const ModuleConversion& conversion);
