#include "platform/dos_clock.h"

#include "platform/dos/real_mode.h"

// Both calls answer AL = 0 when DOS took the value, 0FFh when it refused it.
static bool DosAccepted(const RealModeRegisters& registers)
{
    return (registers.eax & 0xFF) == 0;
}

bool DosSetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths)
{
    RealModeRegisters registers = DosRegisters(0x2D00);
    registers.ecx = uint32_t(hour) << 8 | minute;
    registers.edx = uint32_t(second) << 8 | hundredths;
    DosInterrupt(&registers);
    return DosAccepted(registers);
}

bool DosSetDate(uint16_t year, uint8_t month, uint8_t day)
{
    RealModeRegisters registers = DosRegisters(0x2B00);
    registers.ecx = year;
    registers.edx = uint32_t(month) << 8 | day;
    DosInterrupt(&registers);
    return DosAccepted(registers);
}

uint32_t BiosTickCount()
{
    // One 32-bit read, which the timer's interrupt cannot split.
    uint32_t ticks;
    __asm__ volatile("movl %%fs:0x46C, %0" : "=r"(ticks));
    return ticks;
}
