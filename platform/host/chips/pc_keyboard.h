// The PC's keyboard as the BIOS reads it: the US 101-key layout, each key with its scan code
// (what the keyboard sends when the key goes down, in scan code set 1; the grey cursor keys
// send E0 first and then their keypad twin's code) and the key values the BIOS gives for it,
// plain and with Shift, Ctrl or Alt. A key value is the console's key code
// (form/key_codes.h): a character code, or 256 + the code that the console reports after a 0.
// The frontends' own names of keys (SDL's, the web page's, the headless script's) each map
// onto these keys.
#pragma once
#include <cstdint>

namespace host {

// Each family runs in order, so that a name with a number can count through it: the letters,
// the digits 1 to 9 and then 0 (as the PC has them), F1 to F12, the keypad's digits 1 to 9
// and then 0.
enum class PcKey : uint8_t {
    kA,
    kB,
    kC,
    kD,
    kE,
    kF,
    kG,
    kH,
    kI,
    kJ,
    kK,
    kL,
    kM,
    kN,
    kO,
    kP,
    kQ,
    kR,
    kS,
    kT,
    kU,
    kV,
    kW,
    kX,
    kY,
    kZ,
    kDigit1,
    kDigit2,
    kDigit3,
    kDigit4,
    kDigit5,
    kDigit6,
    kDigit7,
    kDigit8,
    kDigit9,
    kDigit0,
    kMinus,
    kEquals,
    kBackquote,
    kLeftBracket,
    kRightBracket,
    kBackslash,
    kSemicolon,
    kQuote,
    kComma,
    kPeriod,
    kSlash,
    kSpace,
    kEscape,
    kBackspace,
    kTab,
    kEnter,
    kF1,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kF11,
    kF12,
    kHome,
    kUp,
    kPageUp,
    kLeft,
    kRight,
    kEnd,
    kDown,
    kPageDown,
    kInsert,
    kDelete,
    kKeypad1,
    kKeypad2,
    kKeypad3,
    kKeypad4,
    kKeypad5,
    kKeypad6,
    kKeypad7,
    kKeypad8,
    kKeypad9,
    kKeypad0,
    kKeypadPeriod,
    kKeypadDivide,
    kKeypadMultiply,
    kKeypadMinus,
    kKeypadPlus,
    kKeypadEnter,
    kCount,
};

// What is held down or locked when a key goes down, one bit each.
enum PcModifier : unsigned {
    kPcShift = 1,
    kPcCtrl = 2,
    kPcAlt = 4,
    kPcCapsLock = 8,
    kPcNumLock = 16,
};

// The key's scan code in set 1.
uint8_t PcKeyScanCode(PcKey key);

// The key value the BIOS gives for the key with these modifiers (PcModifier bits); 0 where the
// PC gives nothing.
uint16_t PcKeyValue(PcKey key, unsigned modifiers);

} // namespace host
