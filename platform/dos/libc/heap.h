// The heap behind malloc and free: one arena (on DOS a block that DOS gave), kept as a row of
// blocks in address order, each behind a header of its size and whether it is in use.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Blocks are handed out on this alignment; the arena's start should have it too.
enum { kHeapAlignment = 8 };

// Makes the arena one free block. Nothing allocated before survives.
void HeapStart(void* arena, size_t size);

// The highest end of an allocated block since the start, in bytes from the arena's start.
size_t HeapHighWater();
