/*
 * Serves allocations first-fit from a single arena by walking its blocks from the start, each
 * header's size leading to the next. HeapStart must run first; until then the arena is empty and
 * malloc answers null. Freeing joins a block only with free ones after it; free blocks before it
 * are joined when a later malloc walks over them.
 */
#include "platform/dos/libc/heap.h"

#include "platform/dos/libc/libc.h"

namespace {

struct BlockHeader {
    uint32_t size; // header included, a multiple of kHeapAlignment
    uint32_t inUse;
};
static_assert(sizeof(BlockHeader) == kHeapAlignment, "blocks keep the alignment of the arena");

// The smallest block worth splitting off: a header and one aligned unit.
enum : uint32_t { kSmallestBlock = 2 * sizeof(BlockHeader) };

unsigned char* arenaStart = nullptr;
unsigned char* arenaEnd = nullptr;
size_t highWater = 0;

BlockHeader* HeaderAt(unsigned char* place)
{
    return reinterpret_cast<BlockHeader*>(place);
}

BlockHeader* NextBlock(BlockHeader* block)
{
    return HeaderAt(reinterpret_cast<unsigned char*>(block) + block->size);
}

bool IsLast(BlockHeader* block)
{
    return reinterpret_cast<unsigned char*>(NextBlock(block)) >= arenaEnd;
}

// Joins the free blocks that follow a free block into it.
void MergeFollowingFree(BlockHeader* block)
{
    // IsLast is asked first, because at the arena's end there is no next header to read.
    while (!IsLast(block) && !NextBlock(block)->inUse) {
        block->size += NextBlock(block)->size;
    }
}

} // namespace

void HeapStart(void* arena, size_t size)
{
    arenaStart = static_cast<unsigned char*>(arena);
    arenaEnd = arenaStart + (size & ~size_t(kHeapAlignment - 1));
    highWater = 0;
    if (arenaEnd - arenaStart < static_cast<ptrdiff_t>(kSmallestBlock)) {
        arenaEnd = arenaStart;
        return;
    }
    *HeaderAt(arenaStart) = BlockHeader{static_cast<uint32_t>(arenaEnd - arenaStart), 0};
}

size_t HeapHighWater()
{
    return highWater;
}

void* LIBC_NAME(malloc)(size_t size)
{
    // Also keeps the rounding below from wrapping on a huge size.
    if (size > static_cast<size_t>(arenaEnd - arenaStart)) {
        return nullptr;
    }
    // Room for the header, rounded up: 13 bytes need 24, and 0 bytes still take a block of 8.
    const uint32_t needed = static_cast<uint32_t>(
        (size + sizeof(BlockHeader) + kHeapAlignment - 1) & ~size_t(kHeapAlignment - 1));
    for (unsigned char* place = arenaStart; place < arenaEnd; place += HeaderAt(place)->size) {
        BlockHeader* block = HeaderAt(place);
        if (block->inUse) {
            continue;
        }
        MergeFollowingFree(block);
        if (block->size < needed) {
            continue;
        }
        // A smaller remainder stays with the block: 24 needed from 32 hands out all 32, as the
        // last 8 would hold a header and nothing else.
        if (block->size - needed >= kSmallestBlock) {
            *HeaderAt(place + needed) = BlockHeader{block->size - needed, 0};
            block->size = needed;
        }
        block->inUse = 1;
        const size_t end = static_cast<size_t>(place + block->size - arenaStart);
        if (end > highWater) {
            highWater = end;
        }
        return block + 1;
    }
    return nullptr;
}

void LIBC_NAME(free)(void* memory)
{
    if (memory == nullptr) {
        return;
    }
    // The header lies just before the memory, so only a pointer that malloc gave may come here.
    BlockHeader* block = static_cast<BlockHeader*>(memory) - 1;
    block->inUse = 0;
    MergeFollowingFree(block);
}
