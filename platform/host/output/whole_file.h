// The frontends' output files (shots, dumps, captures), written in one go.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Creates or replaces the file with these bytes; false with the reason in error.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace host
