#include "platform/ports.h"

#include "platform/dos/wait_counter.h"

void PortOut(uint16_t port, uint8_t value)
{
    // The waits read channel 0, so they hear of each new load of it first.
    if (port == 0x40 || port == 0x43) {
        NoteTimerPortWrite(port, value);
    }
    __asm__ volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

uint8_t PortIn(uint16_t port)
{
    uint8_t value;
    __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
