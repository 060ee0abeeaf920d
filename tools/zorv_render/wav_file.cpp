/*
 * Builds a complete WAV file in memory and writes byte buffers to disk. EncodeWav appends a
 * 44-byte header and then the samples through the Put helpers, which shift values out low byte
 * first, so the result is the same on any host. SaveFile takes such a buffer and leaves no partial
 * file when a write fails.
 */
#include "tools/zorv_render/wav_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void Put16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutText(std::vector<uint8_t>& bytes, const char* text)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(text[i]));
}

} // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& frames, uint32_t rate)
{
    constexpr uint16_t kChannels = 2, kBits = 16;
    // Counts samples, not frames: ten stereo frames are 20 samples and 40 bytes.
    const uint32_t dataSize = static_cast<uint32_t>(frames.size() * sizeof(int16_t));
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataSize);
    PutText(bytes, "RIFF");
    // The RIFF length leaves out the first 8 bytes of the file: with 40 data bytes it is 76, and
    // the file is 84 bytes long.
    Put32(bytes, 36 + dataSize);
    PutText(bytes, "WAVE");
    PutText(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1); // PCM
    Put16(bytes, kChannels);
    Put32(bytes, rate);
    Put32(bytes, rate * kChannels * kBits / 8);
    Put16(bytes, kChannels * kBits / 8);
    Put16(bytes, kBits);
    PutText(bytes, "data");
    Put32(bytes, dataSize);
    for (int16_t sample : frames)
        Put16(bytes, static_cast<uint16_t>(sample));
    return bytes;
}

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Kept now because fclose may change errno.
    int savedErrno = errno;
    // fclose comes first in the condition so that the file is closed even after a failed write. It
    // also flushes buffered bytes, so its failure counts as a failed write.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        error = "cannot write " + path + ": " + std::strerror(savedErrno != 0 ? savedErrno : errno);
        std::remove(path.c_str());
    }
    return written;
}
