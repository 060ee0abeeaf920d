#include "sound/kit_mix_run.h"

// A run's samples and gains, held apart from the sums, which the compiler must otherwise
// assume a store to a sum may change.
struct RunFrames {
    const int8_t* base;
    int32_t leftGain;
    int32_t rightGain;
};

// One frame of the run at position p onto its sums.
template <bool write> static inline void MixFrame(const RunFrames run, int32_t* sums, uint32_t p)
{
    const int8_t* pair = run.base + (p >> 16);
    const int32_t first = pair[0];
    const int32_t sample =
        first * 256 + (((pair[1] - first) * static_cast<int32_t>(p & 0xFFFF)) >> 8);
    sums[0] = (write ? 0 : sums[0]) + sample * run.leftGain;
    sums[kKitMixRunRightSums] = (write ? 0 : sums[kKitMixRunRightSums]) + sample * run.rightGain;
}

// The frames one at a time up to a multiple of eight, then eight at a pass, each from a
// position of its own, so that the compiler keeps the eight apart.
template <bool write>
static uint32_t MixFrames(const KitMixRun* from, int32_t* sums, uint32_t frameCount)
{
    const RunFrames run = {from->base, from->leftGain, from->rightGain};
    const uint32_t step = from->step;
    uint32_t p = from->position;
    for (uint32_t single = frameCount & 7; single != 0; --single) {
        MixFrame<write>(run, sums++, p);
        p += step;
    }
    for (uint32_t pass = frameCount >> 3; pass != 0; --pass) {
        for (uint32_t k = 0; k < 8; ++k)
            MixFrame<write>(run, sums + k, p + k * step);
        sums += 8;
        p += 8 * step;
    }
    return p;
}

extern "C" uint32_t KitMixRunFrames(const KitMixRun* run, int32_t* sums, uint32_t frameCount,
                                    bool write)
{
    return write ? MixFrames<true>(run, sums, frameCount) : MixFrames<false>(run, sums, frameCount);
}
