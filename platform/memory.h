// The far heap. Every allocation of the system code goes through here.
#pragma once
#include <stdint.h>

// A block of size bytes; null when there is no memory for it.
void* MemoryAllocate(uint32_t size);

// The same, with every byte 0.
void* MemoryAllocateZeroed(uint32_t size);

// Gives a block back; null is accepted and does nothing.
void MemoryRelease(void* block);
