// 16-bit stereo PCM WAV files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a WAV file holding these interleaved frames at this rate.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& frames, uint32_t rate);

// Writes the bytes to path; on failure removes what was written and says why in error.
bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
