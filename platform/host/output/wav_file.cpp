/*
 * Builds a stereo 16-bit WAV image in memory and hands it to WriteWholeFile in one piece. WavBytes
 * sizes the buffer for header and samples together, copies in what WavHeader made, then appends
 * the samples through a ByteWriter, whose pointer moves on with each field.
 */
#include "platform/host/output/wav_file.h"

#include <cstring>

#include "platform/host/output/whole_file.h"

namespace host {

namespace {

// Writes little-endian fields one after another into a buffer of the final size.
struct ByteWriter {
    // Nothing checks the end: the buffer has to hold all that is put into it.
    uint8_t* at;
    void Put16(uint16_t value)
    {
        *at++ = static_cast<uint8_t>(value);
        *at++ = static_cast<uint8_t>(value >> 8);
    }
    void Put32(uint32_t value)
    {
        Put16(static_cast<uint16_t>(value));
        Put16(static_cast<uint16_t>(value >> 16));
    }
    void PutTag(const char (&tag)[5])
    {
        // Four letters go out, without the literal's closing zero.
        std::memcpy(at, tag, 4);
        at += 4;
    }
};

} // namespace

std::array<uint8_t, kWavHeaderBytes> WavHeader(uint32_t dataBytes, uint32_t rate)
{
    constexpr uint16_t kChannels = 2, kBitsPerSample = 16;
    constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
    // Starts uninitialised; the fields below fill exactly 44 bytes.
    std::array<uint8_t, kWavHeaderBytes> header;
    ByteWriter out{header.data()};
    out.PutTag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 1,000 data bytes give 1,036.
    out.Put32(kWavHeaderBytes - 8 + dataBytes);
    out.PutTag("WAVE");
    out.PutTag("fmt ");
    out.Put32(16);
    out.Put16(1); // PCM
    out.Put16(kChannels);
    out.Put32(rate);
    // Bytes a second: 44,100 frames of 4 bytes make 176,400.
    out.Put32(rate * kBlockAlign);
    out.Put16(kBlockAlign);
    out.Put16(kBitsPerSample);
    out.PutTag("data");
    out.Put32(dataBytes);
    return header;
}

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& frames, uint32_t rate)
{
    const uint32_t dataBytes = static_cast<uint32_t>(frames.size() * sizeof(int16_t));
    std::vector<uint8_t> bytes(kWavHeaderBytes + dataBytes);
    const std::array<uint8_t, kWavHeaderBytes> header = WavHeader(dataBytes, rate);
    std::memcpy(bytes.data(), header.data(), kWavHeaderBytes);
    ByteWriter out{bytes.data() + kWavHeaderBytes};
    for (const int16_t sample : frames)
        out.Put16(static_cast<uint16_t>(sample));
    return bytes;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& frames, uint32_t rate,
              std::string& error)
{
    return WriteWholeFile(path, WavBytes(frames, rate), error);
}

} // namespace host
