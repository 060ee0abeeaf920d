// malloc and free over one arena, as the DOS build runs them over the block DOS gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dos/libc/heap.h"
#include "platform/dos/libc/libc.h"

namespace {

// Runs the heap over a fixed array and checks where blocks land, which requests get null and how
// high the heap has reached. The heap keeps its state outside the fixture, so each test calls
// Start before its first doslibc_malloc, and a second Start begins afresh with the earlier blocks
// unfreed. Offset gives a block's distance from the arena's start, which the layout checks
// compare.
class HeapTest : public ::testing::Test {
  protected:
    void Start(size_t size) { HeapStart(arena_, size); }
    size_t Offset(const void* block) const
    {
        return static_cast<size_t>(static_cast<const unsigned char*>(block) - arena_);
    }
    alignas(16) unsigned char arena_[4096];
};

TEST_F(HeapTest, BlocksAreAlignedApartAndWithinTheArena)
{
    Start(sizeof arena_);
    std::vector<unsigned char*> blocks;
    for (size_t size : {1u, 3u, 8u, 13u, 100u, 0u, 250u}) {
        unsigned char* block = static_cast<unsigned char*>(doslibc_malloc(size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHeapAlignment, 0u);
        EXPECT_LE(Offset(block) + size, sizeof arena_);
        // The fill is the block's index, so an overlap shows as a wrong byte when all blocks are
        // read back below.
        std::memset(block, int(blocks.size()), size);
        blocks.push_back(block);
    }
    // Writing every block whole left the others as they were.
    size_t sizes[] = {1, 3, 8, 13, 100, 0, 250};
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = 0; j < sizes[i]; ++j)
            ASSERT_EQ(blocks[i][j], i) << "block " << i << " byte " << j;
}

TEST_F(HeapTest, FreedNeighboursJoinSoALargerBlockFitsAgain)
{
    Start(1024);
    void* a = doslibc_malloc(300);
    void* b = doslibc_malloc(300);
    void* c = doslibc_malloc(300);
    ASSERT_NE(c, nullptr);
    // Three blocks of 300 leave at most 124 of the 1024 bytes, so 600 must wait for freed space.
    EXPECT_EQ(doslibc_malloc(600), nullptr);
    // b is already free when a, just before it, is freed: a has to join forward for 600 to fit at
    // its address.
    doslibc_free(b);
    doslibc_free(a);
    void* joined = doslibc_malloc(600);
    EXPECT_EQ(joined, a);
    doslibc_free(c);
    doslibc_free(joined);
    EXPECT_NE(doslibc_malloc(1000), nullptr);
}

TEST_F(HeapTest, TooLargeAndExhaustedAnswerNull)
{
    Start(256);
    EXPECT_EQ(doslibc_malloc(257), nullptr);
    // Adding a header to a size this near SIZE_MAX, or rounding it up, would wrap round to a small
    // request that seems to fit.
    EXPECT_EQ(doslibc_malloc(SIZE_MAX), nullptr);
    EXPECT_EQ(doslibc_malloc(SIZE_MAX - 4), nullptr);
    void* whole = doslibc_malloc(256 - kHeapAlignment);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(doslibc_malloc(1), nullptr);
    doslibc_free(nullptr);
    doslibc_free(whole);
    EXPECT_NE(doslibc_malloc(1), nullptr);
}

// What a block leaves over is split off as soon as a header and one unit fit in it, and a
// remainder smaller than that goes with the block.
TEST_F(HeapTest, ARemainderJustLargeEnoughForABlockIsKept)
{
    Start(256);
    // With its header this leaves two units, a header and one unit, which last then takes at the
    // arena's very end.
    void* first = doslibc_malloc(256 - 3 * kHeapAlignment);
    ASSERT_NE(first, nullptr);
    void* last = doslibc_malloc(kHeapAlignment);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Offset(last), 256 - kHeapAlignment);
    EXPECT_EQ(doslibc_malloc(0), nullptr);

    Start(256);
    ASSERT_NE(doslibc_malloc(256 - 2 * kHeapAlignment - 1), nullptr);
    EXPECT_EQ(doslibc_malloc(0), nullptr) << "one unit left over is no block";
}

TEST_F(HeapTest, ArenaTooSmallForABlockGivesNothing)
{
    Start(8);
    EXPECT_EQ(doslibc_malloc(0), nullptr);
}

TEST_F(HeapTest, HighWaterKeepsTheHighestEndEvenAfterFrees)
{
    Start(sizeof arena_);
    EXPECT_EQ(HeapHighWater(), 0u);
    void* a = doslibc_malloc(100);
    void* b = doslibc_malloc(200);
    const size_t end = Offset(b) + 200;
    EXPECT_GE(HeapHighWater(), end);
    EXPECT_LT(HeapHighWater(), end + 2 * kHeapAlignment);
    const size_t high = HeapHighWater();
    doslibc_free(b);
    doslibc_free(a);
    // This fits in the freed space below the mark, so it neither raises nor lowers it.
    doslibc_malloc(16);
    EXPECT_EQ(HeapHighWater(), high);
}

} // namespace
