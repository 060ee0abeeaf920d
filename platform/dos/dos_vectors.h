// The interrupt vector table through DOS (functions 35h and 25h), so that DOS sees each change.
#pragma once
#include <stdint.h>

// A far address as the vector table and the far call keep it: offset, then segment.
struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};

FarAddress DosGetVector(uint8_t vector);
void DosSetVector(uint8_t vector, FarAddress address);
