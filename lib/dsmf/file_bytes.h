// Whole files in and out of memory, for the tools that read modules and sources and write
// music files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file; answers false with `error` set when it cannot be read.
bool LoadBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes bytes to path; answers false with `error` set (and no file left behind) on failure.
bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
