// Where a module of the MOD family keeps its parts: the 31-instrument layouts that a tag at
// byte 1080 names, and the 15-instrument layout of the first trackers, which has no tag.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every layout's instrument headers follow the song's 20-byte name, 30 bytes each.
constexpr size_t kSampleHeadersAt = 20;
constexpr size_t kSampleHeaderSize = 30;

struct ModuleLayout {
    int channels = 4;
    int sampleCount = 31;
    bool halves = false; // patterns stored as pairs of 4-channel blocks (FLT8)
    size_t songLengthAt = 950;
    size_t orderTableAt = 952;
    size_t patternDataAt = 1084;
};

// The layout of the module's bytes. Answers false with `error` set when they hold no module
// of the family, or one of more channels than a music file plays.
bool FindModuleLayout(const std::vector<uint8_t>& module, ModuleLayout& layout, std::string& error);
