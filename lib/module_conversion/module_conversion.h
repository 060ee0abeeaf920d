// Reading a module of the MOD family (31 samples, a 4-byte tag at byte 1080 that names 4, 6
// or 8 channels) into the song of a music file that sounds the same.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dsmf/dsmf_song.h"

// Converts the module's bytes. Answers false with the reason in `error` when they are not
// such a module; `notes` collects what had to give way (a sample cut to the format's
// longest, sample data missing at the end of the file).
bool ConvertModule(const std::vector<uint8_t>& module, DsmfSong& song, std::string& error,
                   std::vector<std::string>& notes);
