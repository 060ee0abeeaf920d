/*
 * Converts between program pointers, linear addresses and real-mode pairs through the program
 * segment's base, and prepares registers for DOS calls.
 */
#include "platform/dos/real_mode.h"

RealModeRegisters DosRegisters(uint16_t ax)
{
    RealModeRegisters registers{};
    registers.eax = ax;
    registers.ds = gProgramSegment;
    registers.es = gProgramSegment;
    return registers;
}

RealModeAddress RealModeAddressOf(const void* pointer)
{
    // In segment 0x1000, pointer 0x1234 is linear 0x11234, so 0x1123:0x0004.
    const uint32_t linear = LinearOf(gProgramSegment, 0) + reinterpret_cast<uint32_t>(pointer);
    return RealModeAddress{uint16_t(linear >> 4), uint16_t(linear & 15)};
}

void* PointerToLinear(uint32_t linear)
{
    return reinterpret_cast<void*>(linear - LinearOf(gProgramSegment, 0));
}

uint8_t PeekLinear(uint32_t linear)
{
    uint8_t value;
    // FS takes the linear address as it is, with no base subtracted.
    __asm__ volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(linear));
    return value;
}
