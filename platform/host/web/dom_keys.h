// The page's keys on the PC keyboard (chips/pc_keyboard.h): a key event's `code` (the key's
// place on the keyboard, whatever the layout) and its modifiers, to BIOS codes.
#pragma once
#include <stdint.h>

#include <optional>

#include "platform/host/chips/pc_keyboard.h"

// The modifiers as the page passes them, one bit each.
enum PageModifier : unsigned {
    kPageShift = 1,
    kPageCtrl = 2,
    kPageAlt = 4,
    kPageCapsLock = 8,
    kPageNumLock = 16,
};

// The key at this place, by the event's `code` ("KeyA", "ArrowUp", "Numpad7", ...); none
// for a code the PC keyboard has no key for.
std::optional<host::PcKey> PcKeyForDomCode(const char* code);

// The key value the BIOS buffer receives for the key with these modifiers (PageModifier
// bits); 0 when it gives nothing.
uint16_t PageKeyCode(const char* code, unsigned pageModifiers);
