// The sound of a run as a WAV file: 16-bit PCM, stereo.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

constexpr uint32_t kWavHeaderBytes = 44;

// The RIFF header of a file whose interleaved frames take dataBytes after it.
std::array<uint8_t, kWavHeaderBytes> WavHeader(uint32_t dataBytes, uint32_t rate);

// The file's bytes: the RIFF header and the interleaved frames, little-endian.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& frames, uint32_t rate);

// False with the reason in error when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<int16_t>& frames, uint32_t rate,
              std::string& error);

} // namespace host
