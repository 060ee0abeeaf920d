// The DOS build's mix loop (platform/dos/kit_mix_run_loop.inc), run on the host in 64-bit code,
// against the host's own KitMixRunFrames: the same sums from every kind of run.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/kit_mix_run.h"

namespace {

// KitMixRun as the DOS build lays it out, its pointer 32 bits wide.
struct MixRun32 {
    uint32_t base;
    uint32_t position;
    uint32_t step;
    int32_t leftGain;
    int32_t rightGain;
};

extern "C" uint32_t KitMixRunFramesCode64(const MixRun32* run, int32_t* sums, uint32_t frameCount,
                                          bool write);

// Memory below 2 GB, which the 32-bit addresses of the loop reach.
class LowMemory {
  public:
    explicit LowMemory(size_t bytes) : bytes_(bytes)
    {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        at_ = at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
    }
    ~LowMemory()
    {
        if (at_ != nullptr)
            munmap(at_, bytes_);
    }
    LowMemory(const LowMemory&) = delete;
    LowMemory& operator=(const LowMemory&) = delete;
    uint8_t* at() const { return at_; }

  private:
    size_t bytes_;
    uint8_t* at_;
};

uint32_t Low32(const void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

struct RunCase {
    const char* name;
    uint32_t frameCount;
    uint32_t position;
    uint32_t step;
    int32_t leftGain;
    int32_t rightGain;
};

// Gains as the mixer makes them: up to 4064, negative on a phase-inverted side, the same on
// both sides at the centre; runs short of a pass of eight, a pass, and many, at pitches low
// and high.
const RunCase kRunCases[] = {
    {"OneFrame", 1, 0x0000'8000, 0x0000'6262, 4064, 1000},
    {"SevenFrames", 7, 0x0003'FFFF, 0x0000'FFFF, -4064, 4064},
    {"OnePass", 8, 0x0000'0001, 0x0001'0000, 17, 3000},
    {"PassAndFrames", 13, 0x0010'1234, 0x0002'8001, 4064, 0},
    {"ManyLowPitch", 512, 0x0000'0000, 0x0000'0100, 2500, 2500},
    {"ManyHighPitch", 300, 0x0007'C000, 0x0005'E9A1, 4064, 4064},
    {"CentreSurround", 77, 0x0000'FFFF, 0x0000'6262, 1234, -1234},
    {"Silent", 40, 0x0001'0000, 0x0000'8000, 0, 0},
};

class MixRunCode16 : public testing::TestWithParam<RunCase> {};

TEST_P(MixRunCode16, GivesTheHostsSumsAndPosition)
{
    const RunCase& c = GetParam();
    const size_t sampleCount = 2048 * 6 + 16;
    const size_t sumCount = 2 * kKitMixRunRightSums;
    LowMemory memory(sampleCount + sizeof(MixRun32) + 2 * sumCount * sizeof(int32_t) + 64);
    ASSERT_NE(memory.at(), nullptr) << "no memory below 2 GB";
    int8_t* samples = reinterpret_cast<int8_t*>(memory.at());
    // Samples of every value, the extremes side by side too, in an order that jumps about.
    uint32_t seed = 2024;
    for (size_t i = 0; i < sampleCount; ++i) {
        seed = seed * 1103515245 + 12345;
        samples[i] = static_cast<int8_t>(i % 7 == 0 ? (i % 2 ? 127 : -128) : seed >> 24);
    }
    auto* run = reinterpret_cast<MixRun32*>(memory.at() + sampleCount);
    auto* sums = reinterpret_cast<int32_t*>(memory.at() + sampleCount + sizeof(MixRun32) + 12);
    *run = MixRun32{Low32(samples), c.position, c.step, c.leftGain, c.rightGain};
    const KitMixRun hostRun = {samples, c.position, c.step, c.leftGain, c.rightGain};
    std::vector<int32_t> prior(sumCount);
    for (size_t i = 0; i < sumCount; ++i)
        prior[i] = static_cast<int32_t>(i * 7919) - 2'000'000;

    for (bool write : {false, true}) {
        std::vector<int32_t> expected = prior;
        const uint32_t position = KitMixRunFrames(&hostRun, expected.data(), c.frameCount, write);
        std::memcpy(sums, prior.data(), sumCount * sizeof(int32_t));
        EXPECT_EQ(KitMixRunFramesCode64(run, sums, c.frameCount, write), position)
            << (write ? "write" : "add");
        EXPECT_EQ(std::vector<int32_t>(sums, sums + sumCount), expected)
            << (write ? "write" : "add");
    }
}

std::string RunCaseName(const testing::TestParamInfo<RunCase>& run)
{
    return run.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, MixRunCode16, testing::ValuesIn(kRunCases), RunCaseName);

} // namespace
