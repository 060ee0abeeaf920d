// The raw display state: mode 19's 64,000 bytes of display memory, or text mode's 4,000
// bytes of character/attribute pairs, followed by the DAC's 256 entries of r, g, b
// (768 bytes of 6-bit values).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

std::vector<uint8_t> DisplayDumpBytes();

// False with the reason in error when the file cannot be written.
bool WriteDisplayDump(const std::string& path, std::string& error);

} // namespace host
