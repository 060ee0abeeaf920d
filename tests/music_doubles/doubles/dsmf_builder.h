// Small music files made byte by byte, for the loader's tests.
#pragma once
#include <cstdint>
#include <string>

namespace doubles {

std::string LittleEndian16(uint16_t value);
std::string LittleEndian32(uint32_t value);

// A chunk: its id, its payload length (by default the payload's size) and the payload.
std::string Chunk(const std::string& id, const std::string& payload, int64_t length = -1);

// "RIFF", the form length (by default 4 plus the chunks' size), the form type, the chunks.
std::string Form(const std::string& chunks, int64_t formLength = -1,
                 const std::string& type = "DSMF");

// An INST payload: the 64-byte header with this sample length, volume and rate, then the
// sample bytes that follow it (by default `length` bytes counting up from 1).
std::string InstrumentPayload(uint32_t length, int64_t storedBytes = -1);

// A PATT payload whose length field says `length` and which holds `storedBytes` bytes in all
// (by default `length`): the length field, then row bytes counting up.
std::string PatternPayload(uint16_t length, int64_t storedBytes = -1);

} // namespace doubles
