// The heap is one block that DOS gives, as large as it has up to kLargestHeap, taken from the
// top of memory so that it lies above the program (a pointer is an offset above its base).
#include "platform/memory.h"

#include <stdlib.h>
#include <string.h>

#include "platform/dos/dos_start.h"
#include "platform/dos/libc/heap.h"
#include "platform/dos/real_mode.h"

extern "C" char __image_end[];

namespace {

enum : uint16_t {
    kLargestHeapParagraphs = 0x6000, // 384 KB
    kLastFitStrategy = 2,
};

uint32_t heapBytes = 0;

uint16_t AllocationStrategy()
{
    RealModeRegisters registers = DosRegisters(0x5800);
    DosInterrupt(&registers);
    return uint16_t(registers.eax);
}

void SetAllocationStrategy(uint16_t strategy)
{
    RealModeRegisters registers = DosRegisters(0x5801);
    registers.ebx = strategy;
    DosInterrupt(&registers);
}

// A block of the given paragraphs; 0 when DOS has none so large.
uint16_t AllocateParagraphs(uint16_t paragraphs, uint16_t* largest)
{
    RealModeRegisters registers = DosRegisters(0x4800);
    registers.ebx = paragraphs;
    DosInterrupt(&registers);
    if (registers.flags & kCarryFlag) {
        *largest = uint16_t(registers.ebx);
        return 0;
    }
    return uint16_t(registers.eax);
}

} // namespace

bool StartMemory()
{
    const uint16_t strategy = AllocationStrategy();
    SetAllocationStrategy(kLastFitStrategy);
    uint16_t largest = 0;
    uint16_t segment = AllocateParagraphs(0xFFFF, &largest);
    const uint16_t paragraphs = largest < kLargestHeapParagraphs ? largest : kLargestHeapParagraphs;
    if (segment == 0 && paragraphs > 0) {
        segment = AllocateParagraphs(paragraphs, &largest);
    }
    SetAllocationStrategy(strategy);
    const uint32_t programEnd =
        LinearOf(gProgramSegment, 0) + reinterpret_cast<uint32_t>(__image_end);
    if (segment == 0 || LinearOf(segment, 0) < programEnd) {
        return false;
    }
    heapBytes = uint32_t(paragraphs) * 16;
    HeapStart(PointerToLinear(LinearOf(segment, 0)), heapBytes);
    return true;
}

uint32_t HeapBytes()
{
    return heapBytes;
}

void* MemoryAllocate(uint32_t size)
{
    return malloc(size);
}

void* MemoryAllocateZeroed(uint32_t size)
{
    void* block = malloc(size);
    if (block != nullptr) {
        memset(block, 0, size);
    }
    return block;
}

void MemoryRelease(void* block)
{
    free(block);
}
