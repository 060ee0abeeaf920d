// The key codes that the title screen's main loop and the line input read: an ordinary key
// gives its character code (1 to 255); an extended key, which the console reports as 0 and
// then its scan code, gives 256 + the scan code (256 to 511).
#pragma once
#include <stdint.h>

enum : uint16_t {
    kKeyBackspace = 8,
    kKeyEnter = 13,
    kKeyEsc = 27,
    kExtendedKeyBase = 256,
    kKeyUp = kExtendedKeyBase + 72,
    kKeyLeft = kExtendedKeyBase + 75,
    kKeyRight = kExtendedKeyBase + 77,
    kKeyDown = kExtendedKeyBase + 80,
    kLastExtendedKey = kExtendedKeyBase + 255,
};

// The code of the extended key that the console reports with this scan code.
constexpr uint16_t ExtendedKey(uint8_t scanCode)
{
    return static_cast<uint16_t>(kExtendedKeyBase + scanCode);
}
