// The BIOS keyboard buffer as DOS reads it: a ring of byte codes, an extended key taking
// two places (0, then its scan code). The real BIOS ring holds 15 keys; this one holds far
// more. The keys of a script that do not fit wait outside it, in the machine (TypeKeys).
#pragma once
#include <cstdint>

namespace host {

enum : uint32_t { kKeyboardBufferCodes = 1024 };

struct KeyboardBuffer {
    uint8_t codes[kKeyboardBufferCodes] = {};
    uint32_t head = 0; // the next code to read
    uint32_t count = 0;
};

// A key code (form/key_codes.h): a character code, or 256 + scan code for an extended key. False
// (and nothing stored) when the key does not fit, as the BIOS drops a key when its buffer is full.
bool KeyboardBufferPush(KeyboardBuffer& buffer, uint16_t keyValue);
bool KeyboardBufferEmpty(const KeyboardBuffer& buffer);
// The next code; the buffer must not be empty.
uint8_t KeyboardBufferPop(KeyboardBuffer& buffer);

} // namespace host
