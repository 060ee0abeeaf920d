// Little-endian reads from a byte vector, for looking into written music files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline uint32_t Read16(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes.at(at) | bytes.at(at + 1) << 8;
}

inline uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

inline std::string ReadId(const std::vector<uint8_t>& bytes, size_t at)
{
    return std::string(bytes.begin() + at, bytes.begin() + at + 4);
}

struct ChunkView {
    std::string id;
    size_t payload; // offset of the payload in the file
    uint32_t length;
};

// The chunks of a RIFF "DSMF" form at offset 0, in file order.
inline std::vector<ChunkView> Chunks(const std::vector<uint8_t>& bytes)
{
    std::vector<ChunkView> chunks;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        ChunkView chunk{ReadId(bytes, at), at + 8, Read32(bytes, at + 4)};
        chunks.push_back(chunk);
        at = chunk.payload + chunk.length;
    }
    return chunks;
}
