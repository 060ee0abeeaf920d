/*
 * Queues key codes as single bytes in a ring where head and count alone mark the live part.
 */
#include "platform/host/chips/keyboard_buffer.h"

#include "form/key_codes.h"

namespace host {

static void Append(KeyboardBuffer& buffer, uint8_t code)
{
    buffer.codes[(buffer.head + buffer.count) % kKeyboardBufferCodes] = code;
    ++buffer.count;
}

bool KeyboardBufferPush(KeyboardBuffer& buffer, uint16_t keyValue)
{
    const bool extended = keyValue >= kExtendedKeyBase;
    const uint32_t needed = extended ? 2 : 1;
    // Room for both bytes is checked before either is stored, so an extended key never leaves a
    // lone 0 behind.
    if (keyValue > kLastExtendedKey || keyValue == 0 ||
        buffer.count + needed > kKeyboardBufferCodes)
        return false;
    if (extended)
        Append(buffer, 0);
    // The cast drops the 256: key 328 is stored as 0, then 72.
    Append(buffer, static_cast<uint8_t>(keyValue));
    return true;
}

bool KeyboardBufferEmpty(const KeyboardBuffer& buffer)
{
    return buffer.count == 0;
}

uint8_t KeyboardBufferPop(KeyboardBuffer& buffer)
{
    const uint8_t code = buffer.codes[buffer.head];
    buffer.head = (buffer.head + 1) % kKeyboardBufferCodes;
    --buffer.count;
    return code;
}

} // namespace host
