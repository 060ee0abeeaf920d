// What the DOS platform needs from the processor in real mode: calls to the BIOS and to DOS
// with a full set of registers, and the translation between the program's pointers and
// real-mode addresses.
//
// The program runs with CS = DS = ES = SS = its load segment; a pointer is a 32-bit offset
// from that segment's base. Start-up switched to unreal mode, so DS and ES reach the whole
// first megabyte (display memory, DOS's blocks) past 64 KB, and FS has base 0 for reading
// linear addresses below the program (the PSP's environment).
#pragma once
#include <stdint.h>

struct RealModeRegisters {
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint16_t ds, es;
    uint16_t flags; // after the call
};
static_assert(sizeof(RealModeRegisters) == 32, "the entries in start.S know these offsets");

enum : uint16_t { kCarryFlag = 0x0001 };

extern "C" {
// int 10h and int 21h with the registers given; the registers as the call left them come back
// in the same record. DS and ES are the program's own again afterwards.
void BiosVideoInterrupt(RealModeRegisters* registers);
void DosInterrupt(RealModeRegisters* registers);

// Set by start-up before anything else runs.
extern uint16_t gProgramSegment;
extern uint16_t gPspSegment;
}

// Registers for a DOS call, with DS and ES the program's own.
RealModeRegisters DosRegisters(uint16_t ax);

// The real-mode address of a program pointer, normalised so that the offset is below 16.
struct RealModeAddress {
    uint16_t segment;
    uint16_t offset;
};
RealModeAddress RealModeAddressOf(const void* pointer);

// A program pointer to a linear address above the program's base.
void* PointerToLinear(uint32_t linear);

uint8_t PeekLinear(uint32_t linear);

inline uint32_t LinearOf(uint16_t segment, uint16_t offset)
{
    return uint32_t(segment) * 16 + offset;
}
