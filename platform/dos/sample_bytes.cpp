#include "platform/dos/sample_bytes.h"

void SampleBytesFromFrames(uint8_t* bytes, const int16_t* frames, uint16_t count)
{
    // A frame at a time: both samples' high bytes, made unsigned, in one 16-bit store
    // (the machine is little-endian, left first).
    uint32_t packed;
    uint16_t pair;
    for (uint16_t i = 0; i < count; ++i) {
        __builtin_memcpy(&packed, frames + 2 * i, sizeof packed);
        pair = uint16_t(((packed >> 8) & 0xFF) | ((packed >> 16) & 0xFF00)) ^ 0x8080;
        __builtin_memcpy(bytes + 2 * i, &pair, sizeof pair);
    }
}
