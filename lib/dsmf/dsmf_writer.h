// Writes a DsmfSong as a RIFF form of type "DSMF": one SONG chunk, the INST chunks in
// instrument order, then the PATT chunks in pattern order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dsmf/dsmf_song.h"
#include "sound/music_records.h"

// The song header as the SONG chunk holds it.
SongHeader DsmfSongHeader(const DsmfSong& song);

// The first rule of the format that the song breaks, or an empty string when it breaks none.
std::string CheckDsmfSong(const DsmfSong& song);

// The payload of one PATT chunk: its 16-bit length, then the 64 rows, each row the events
// of its non-empty cells in channel order closed by a 0.
std::vector<uint8_t> PackPattern(const DsmfPattern& pattern);

// The whole file. Answers false with `error` set, and leaves `bytes` alone, when the song
// breaks a rule of the format.
bool EncodeDsmf(const DsmfSong& song, std::vector<uint8_t>& bytes, std::string& error);
