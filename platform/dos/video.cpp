#include "platform/video.h"

#include "platform/dos/real_mode.h"

enum : uint32_t { kDisplayMemory = 0xA0000 };

void BiosSetVideoMode(uint8_t mode)
{
    RealModeRegisters registers = DosRegisters(mode);
    BiosVideoInterrupt(&registers);
}

uint8_t BiosGetVideoMode()
{
    RealModeRegisters registers = DosRegisters(0x0F00);
    BiosVideoInterrupt(&registers);
    // Bit 7 only says whether the last mode set kept the display memory.
    return uint8_t(registers.eax & 0x7F);
}

uint8_t* FrameBuffer()
{
    return static_cast<uint8_t*>(PointerToLinear(kDisplayMemory));
}
