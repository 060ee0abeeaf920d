/*
 * Builds music files from the inside out. A payload goes into Chunk, and chunks joined end to end
 * go into Form. A negative length argument means the true size, while a given one is stored as it
 * stands, so a file can claim a length it does not have.
 */
#include "doubles/dsmf_builder.h"

namespace doubles {

std::string LittleEndian16(uint16_t value)
{
    return {char(value & 0xFF), char(value >> 8)};
}

std::string LittleEndian32(uint32_t value)
{
    return LittleEndian16(uint16_t(value)) + LittleEndian16(uint16_t(value >> 16));
}

std::string Chunk(const std::string& id, const std::string& payload, int64_t length)
{
    return id + LittleEndian32(uint32_t(length < 0 ? int64_t(payload.size()) : length)) + payload;
}

std::string Form(const std::string& chunks, int64_t formLength, const std::string& type)
{
    uint32_t stored = uint32_t(formLength < 0 ? int64_t(4 + chunks.size()) : formLength);
    return "RIFF" + LittleEndian32(stored) + type + chunks;
}

std::string InstrumentPayload(uint32_t length, int64_t storedBytes)
{
    std::string header(64, '\0');
    header.replace(13, 2, LittleEndian16(0));
    header[15] = 64;
    header.replace(16, 4, LittleEndian32(length));
    header.replace(24, 4, LittleEndian32(length));
    header.replace(28, 4, LittleEndian32(0xDEADBEEF));
    header.replace(32, 2, LittleEndian16(8363));
    std::string samples(size_t(storedBytes < 0 ? int64_t(length) : storedBytes), '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = char(i + 1);
    }
    return header + samples;
}

std::string PatternPayload(uint16_t length, int64_t storedBytes)
{
    // The length counts its own two bytes: 6 gives the bytes 6, 0, 2, 3, 4, 5.
    std::string payload = LittleEndian16(length);
    size_t total = size_t(storedBytes < 0 ? int64_t(length) : storedBytes);
    for (size_t i = payload.size(); i < total; ++i) {
        payload += char(i);
    }
    // With fewer than two stored bytes, even the length field is cut short.
    return payload.substr(0, total);
}

} // namespace doubles
