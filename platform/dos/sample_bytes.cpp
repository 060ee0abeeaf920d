#include "platform/dos/sample_bytes.h"

namespace {

// Each sample's byte by its half step, sample >> 7 from -256 on: the half steps either side
// of a step's level take that step, so every sample goes to its nearest and the music keeps
// its mean (cut to the step below, it stood half a step low). The top half step has no step
// above it and keeps the top one. The table costs a 386 no more instructions than the cut.
struct NearestBytes {
    uint8_t byte[512];
};

constexpr NearestBytes MakeNearestBytes()
{
    NearestBytes table{};
    for (int i = 0; i < 512; ++i) {
        const int nearest = (i + 1) >> 1;
        table.byte[i] = uint8_t(nearest > 0xFF ? 0xFF : nearest);
    }
    return table;
}

constexpr NearestBytes kNearestBytes = MakeNearestBytes();

} // namespace

void SampleBytesFromFrames(uint8_t* bytes, const int16_t* frames, uint16_t count)
{
    if (count == 0) {
        return;
    }
    const uint8_t* nearest = kNearestBytes.byte + 256;
    // A frame in one load, left in the low half (the machine is little-endian); the loop
    // tests at its foot, one jump a frame.
    int32_t packed;
    uint32_t i = 0;
    do {
        __builtin_memcpy(&packed, frames + 2 * i, sizeof packed);
        bytes[2 * i] = nearest[int16_t(packed) >> 7];
        bytes[2 * i + 1] = nearest[packed >> 23];
    } while (++i != count);
}
