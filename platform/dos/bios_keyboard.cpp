#include "platform/dos/bios_keyboard.h"

#include <stdint.h>

#include "platform/interrupts.h"

enum : uint32_t {
    kBufferHead = 0x41A, // the next key's offset in segment 40h
    kBufferTail = 0x41C, // where the next typed key goes
    kBufferStart = 0x480,
    kBufferEnd = 0x482,
    kBiosDataSegmentBase = 0x400,
};
enum : uint8_t { kCtrlC = 3 };

static uint16_t PeekBiosWord(uint32_t linear)
{
    uint16_t value;
    __asm__ volatile("movw %%fs:(%1), %0" : "=r"(value) : "r"(linear));
    return value;
}

bool BiosKeyboardHoldsCtrlC()
{
    // The keyboard's interrupt adds keys at the tail: the whole look sees one state.
    DisableInterrupts();
    const uint16_t start = PeekBiosWord(kBufferStart);
    const uint16_t end = PeekBiosWord(kBufferEnd);
    const uint16_t tail = PeekBiosWord(kBufferTail);
    bool found = false;
    // Each key is a word, its character in the low byte; the buffer runs round from end to start.
    for (uint16_t at = PeekBiosWord(kBufferHead); at != tail && !found;) {
        found = (PeekBiosWord(kBiosDataSegmentBase + at) & 0xFF) == kCtrlC;
        at = uint16_t(at + 2 >= end ? start : at + 2);
    }
    EnableInterrupts();
    return found;
}

void EmptyBiosKeyboard()
{
    DisableInterrupts();
    __asm__ volatile("movw %%fs:(%0), %%ax\n\t"
                     "movw %%ax, %%fs:(%1)"
                     :
                     : "r"(uint32_t(kBufferTail)), "r"(uint32_t(kBufferHead))
                     : "ax", "memory");
    EnableInterrupts();
}
