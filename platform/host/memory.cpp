/*
 * Hands out and takes back heap blocks, keeping a count of those still live. The allocating calls
 * share Allocate, which counts a block once it exists; MemoryRelease takes it off again, both
 * under the machine's lock.
 */
#include "platform/memory.h"

#include <cstdlib>

#include "platform/host/machine/machine_state.h"

// Counts the allocation; false when the test hook makes this one fail.
static bool AllocationAllowed(host::Machine& machine)
{
    if (machine.allocationsUntilFailure == 0)
        return true;
    // Starting from 3, two allocations succeed and the third fails; the counter is then 0, so
    // later ones succeed again.
    return --machine.allocationsUntilFailure != 0;
}

static void* Allocate(uint32_t size, bool zeroed)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    if (!AllocationAllowed(machine))
        return nullptr;
    const std::size_t bytes = size != 0 ? size : 1; // every block is a distinct block
    void* block = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (block != nullptr)
        ++machine.liveBlocks;
    return block;
}

void* MemoryAllocate(uint32_t size)
{
    return Allocate(size, false);
}

void* MemoryAllocateZeroed(uint32_t size)
{
    return Allocate(size, true);
}

void MemoryRelease(void* block)
{
    if (block == nullptr)
        return;
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    std::free(block);
    --machine.liveBlocks;
}
