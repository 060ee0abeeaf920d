// The song source: a tracker-like text that holds the song's settings, its instruments as
// synthesis recipes, its patterns as rows of cells, and the order list.
//
//   song NAME...                    channels N    speed N    tempo N    master N
//   pan HH HH ...                   (hex, one a channel)    order NN NN ... (pattern numbers)
//   instrument NN NAME ... end      (settings and layers, see instrument_recipe.h)
//   pattern NN ... end              rows "RR | cell | cell ...", one cell a channel
//
// A cell is four fields: note (C-4, C#4; ... for none), instrument (01; ..), volume
// (00 to 64; ..) and effect (command and parameter in hex, A0F; ...). Rows left out are
// empty, and so are cells left out at the end of a row. A "#" that begins a word starts a
// comment.
#pragma once
#include <string>
#include <string_view>

#include "lib/dsmf/dsmf_song.h"

// Compiles the source into a song with synthesised instruments. Answers false with a
// message naming the line in `error` when the source breaks a rule.
bool CompileSong(std::string_view source, DsmfSong& song, std::string& error);
