// The mixer's innermost loop: one voice's run of frames onto the sums of a chunk, the loop a
// 386 spends most of the music's time in. It is written in C++ here; the DOS build puts its
// own in its place, in assembly (platform/dos/kit_mix_run.S), where the compiler's loop takes
// half again as many instructions a frame. Both give the same sums.
#pragma once
#include <stdint.h>

// A chunk's sums: its left ones, then its right ones this many after.
const uint32_t kKitMixRunRightSums = 512;

struct KitMixRun {
    const int8_t* base; // the run's first sample; the one after its last frame's is read too
    uint32_t position;  // from base, in samples with 16 bits of fraction
    uint32_t step;      // a frame, with 16 bits of fraction
    int32_t leftGain;
    int32_t rightGain;
};

// Puts frameCount frames (at least 1) of the run onto the sums from sums on: added to them,
// or in place of them when write. Frame i takes the sample at base[p >> 16], p = position +
// i x step, drawn toward the next one by p's fraction, first x 256 + ((next - first) x
// fraction >> 8), times each side's gain. Gives the position after the last frame.
extern "C" uint32_t KitMixRunFrames(const KitMixRun* run, int32_t* sums, uint32_t frameCount,
                                    bool write);
