// A module's song as its bytes store it: the order list, every stored pattern cell by cell
// with the module's own commands, and the samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dsmf/dsmf_song.h"
#include "lib/module_conversion/conversion_findings.h"
#include "lib/module_conversion/module_layout.h"

// Answers false with `error` set when the order list names a pattern the module cannot have
// or the file ends inside its patterns; what had to give way in the samples goes to `tally`.
bool ReadModule(const std::vector<uint8_t>& module, const ModuleLayout& layout, DsmfSong& song,
                std::string& error, FindingTally& tally);
