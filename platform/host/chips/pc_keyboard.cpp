/*
 * Turns a key, with the modifiers held or locked at that moment, into the scan code and key value
 * a PC's BIOS would report. Both public functions look the key up in one constant table, indexed
 * directly by the key's number, so nothing is searched and no state is kept between calls. That
 * indexing relies on the rows standing in the enum's order, which two compile-time checks enforce.
 * Each row also names the lock that affects its key, so one rule serves letters, keypad and the
 * rest.
 */
#include "platform/host/chips/pc_keyboard.h"

#include "form/key_codes.h"

namespace host {

namespace {

// A key the console reports as 0 followed by this code.
constexpr uint16_t Ext(uint8_t code)
{
    // The offset keeps these values apart from character codes: Ext(30), from Alt with A, differs
    // from the plain 30 that Ctrl with 6 gives.
    return ExtendedKey(code);
}

// Which lock swaps a key's plain and shifted values: Caps Lock for the letters, Num Lock for
// the keypad, whose plain values are the cursor keys and whose shifted ones the digits.
enum class Lock : uint8_t { kNone, kCaps, kNum };

// One key's codes under each modifier. The scan code does not identify a row, since kEnd and
// kKeypad1 both have 79, so lookups go by the key itself.
struct KeyRow {
    PcKey key;
    uint8_t scanCode;
    uint16_t plain, shift, ctrl, alt;
    Lock lock;
};

// Short forms for the table's last column. The digit row takes the lockless one, so Caps Lock
// leaves '1' as '1' while it turns 'a' into 'A'.
constexpr Lock C = Lock::kCaps;
constexpr Lock N = Lock::kNum;
constexpr Lock _ = Lock::kNone;

// Ctrl with a letter gives its control character, Alt gives 0 and the key's scan code; 0
// where the PC gives nothing. One row for each key, in the order of PcKey.
constexpr KeyRow kKeys[] = {
    {PcKey::kA, 30, 'a', 'A', 1, Ext(30), C},
    {PcKey::kB, 48, 'b', 'B', 2, Ext(48), C},
    {PcKey::kC, 46, 'c', 'C', 3, Ext(46), C},
    {PcKey::kD, 32, 'd', 'D', 4, Ext(32), C},
    {PcKey::kE, 18, 'e', 'E', 5, Ext(18), C},
    {PcKey::kF, 33, 'f', 'F', 6, Ext(33), C},
    {PcKey::kG, 34, 'g', 'G', 7, Ext(34), C},
    {PcKey::kH, 35, 'h', 'H', 8, Ext(35), C},
    {PcKey::kI, 23, 'i', 'I', 9, Ext(23), C},
    {PcKey::kJ, 36, 'j', 'J', 10, Ext(36), C},
    {PcKey::kK, 37, 'k', 'K', 11, Ext(37), C},
    {PcKey::kL, 38, 'l', 'L', 12, Ext(38), C},
    {PcKey::kM, 50, 'm', 'M', 13, Ext(50), C},
    {PcKey::kN, 49, 'n', 'N', 14, Ext(49), C},
    {PcKey::kO, 24, 'o', 'O', 15, Ext(24), C},
    {PcKey::kP, 25, 'p', 'P', 16, Ext(25), C},
    {PcKey::kQ, 16, 'q', 'Q', 17, Ext(16), C},
    {PcKey::kR, 19, 'r', 'R', 18, Ext(19), C},
    {PcKey::kS, 31, 's', 'S', 19, Ext(31), C},
    {PcKey::kT, 20, 't', 'T', 20, Ext(20), C},
    {PcKey::kU, 22, 'u', 'U', 21, Ext(22), C},
    {PcKey::kV, 47, 'v', 'V', 22, Ext(47), C},
    {PcKey::kW, 17, 'w', 'W', 23, Ext(17), C},
    {PcKey::kX, 45, 'x', 'X', 24, Ext(45), C},
    {PcKey::kY, 21, 'y', 'Y', 25, Ext(21), C},
    {PcKey::kZ, 44, 'z', 'Z', 26, Ext(44), C},

    {PcKey::kDigit1, 2, '1', '!', 0, Ext(120), _},
    {PcKey::kDigit2, 3, '2', '@', Ext(3), Ext(121), _},
    {PcKey::kDigit3, 4, '3', '#', 0, Ext(122), _},
    {PcKey::kDigit4, 5, '4', '$', 0, Ext(123), _},
    {PcKey::kDigit5, 6, '5', '%', 0, Ext(124), _},
    {PcKey::kDigit6, 7, '6', '^', 30, Ext(125), _},
    {PcKey::kDigit7, 8, '7', '&', 0, Ext(126), _},
    {PcKey::kDigit8, 9, '8', '*', 0, Ext(127), _},
    {PcKey::kDigit9, 10, '9', '(', 0, Ext(128), _},
    {PcKey::kDigit0, 11, '0', ')', 0, Ext(129), _},
    {PcKey::kMinus, 12, '-', '_', 31, Ext(130), _},
    {PcKey::kEquals, 13, '=', '+', 0, Ext(131), _},

    {PcKey::kBackquote, 41, '`', '~', 0, Ext(41), _},
    {PcKey::kLeftBracket, 26, '[', '{', 27, Ext(26), _},
    {PcKey::kRightBracket, 27, ']', '}', 29, Ext(27), _},
    {PcKey::kBackslash, 43, '\\', '|', 28, Ext(43), _},
    {PcKey::kSemicolon, 39, ';', ':', 0, Ext(39), _},
    {PcKey::kQuote, 40, '\'', '"', 0, Ext(40), _},
    {PcKey::kComma, 51, ',', '<', 0, Ext(51), _},
    {PcKey::kPeriod, 52, '.', '>', 0, Ext(52), _},
    {PcKey::kSlash, 53, '/', '?', 0, Ext(53), _},
    {PcKey::kSpace, 57, ' ', ' ', ' ', ' ', _},

    {PcKey::kEscape, 1, 27, 27, 27, Ext(1), _},
    {PcKey::kBackspace, 14, 8, 8, 127, Ext(14), _},
    {PcKey::kTab, 15, 9, Ext(15), Ext(148), Ext(165), _},
    {PcKey::kEnter, 28, 13, 13, 10, Ext(28), _},

    {PcKey::kF1, 59, Ext(59), Ext(84), Ext(94), Ext(104), _},
    {PcKey::kF2, 60, Ext(60), Ext(85), Ext(95), Ext(105), _},
    {PcKey::kF3, 61, Ext(61), Ext(86), Ext(96), Ext(106), _},
    {PcKey::kF4, 62, Ext(62), Ext(87), Ext(97), Ext(107), _},
    {PcKey::kF5, 63, Ext(63), Ext(88), Ext(98), Ext(108), _},
    {PcKey::kF6, 64, Ext(64), Ext(89), Ext(99), Ext(109), _},
    {PcKey::kF7, 65, Ext(65), Ext(90), Ext(100), Ext(110), _},
    {PcKey::kF8, 66, Ext(66), Ext(91), Ext(101), Ext(111), _},
    {PcKey::kF9, 67, Ext(67), Ext(92), Ext(102), Ext(112), _},
    {PcKey::kF10, 68, Ext(68), Ext(93), Ext(103), Ext(113), _},
    {PcKey::kF11, 87, Ext(133), Ext(135), Ext(137), Ext(139), _},
    {PcKey::kF12, 88, Ext(134), Ext(136), Ext(138), Ext(140), _},

    {PcKey::kHome, 71, Ext(71), Ext(71), Ext(119), Ext(151), _},
    {PcKey::kUp, 72, Ext(72), Ext(72), Ext(141), Ext(152), _},
    {PcKey::kPageUp, 73, Ext(73), Ext(73), Ext(132), Ext(153), _},
    {PcKey::kLeft, 75, Ext(75), Ext(75), Ext(115), Ext(155), _},
    {PcKey::kRight, 77, Ext(77), Ext(77), Ext(116), Ext(157), _},
    {PcKey::kEnd, 79, Ext(79), Ext(79), Ext(117), Ext(159), _},
    {PcKey::kDown, 80, Ext(80), Ext(80), Ext(145), Ext(154), _},
    {PcKey::kPageDown, 81, Ext(81), Ext(81), Ext(118), Ext(161), _},
    {PcKey::kInsert, 82, Ext(82), Ext(82), Ext(146), Ext(162), _},
    {PcKey::kDelete, 83, Ext(83), Ext(83), Ext(147), Ext(163), _},

    // Alt with the keypad's digits composes a character code on the PC, which is not built.
    {PcKey::kKeypad1, 79, Ext(79), '1', Ext(117), 0, N},
    {PcKey::kKeypad2, 80, Ext(80), '2', Ext(145), 0, N},
    {PcKey::kKeypad3, 81, Ext(81), '3', Ext(118), 0, N},
    {PcKey::kKeypad4, 75, Ext(75), '4', Ext(115), 0, N},
    {PcKey::kKeypad5, 76, 0, '5', Ext(143), 0, N},
    {PcKey::kKeypad6, 77, Ext(77), '6', Ext(116), 0, N},
    {PcKey::kKeypad7, 71, Ext(71), '7', Ext(119), 0, N},
    {PcKey::kKeypad8, 72, Ext(72), '8', Ext(141), 0, N},
    {PcKey::kKeypad9, 73, Ext(73), '9', Ext(132), 0, N},
    {PcKey::kKeypad0, 82, Ext(82), '0', Ext(146), 0, N},
    {PcKey::kKeypadPeriod, 83, Ext(83), '.', Ext(147), 0, N},
    {PcKey::kKeypadDivide, 53, '/', '/', Ext(149), Ext(164), _},
    {PcKey::kKeypadMultiply, 55, '*', '*', Ext(150), Ext(55), _},
    {PcKey::kKeypadMinus, 74, '-', '-', Ext(142), Ext(74), _},
    {PcKey::kKeypadPlus, 78, '+', '+', Ext(144), Ext(78), _},
    {PcKey::kKeypadEnter, 28, 13, 13, 10, Ext(166), _},
};

// Compares each row's key with the row's own index, so two swapped rows or a repeated one fail the
// build instead of quietly giving one key another's codes.
constexpr bool RowsFollowTheKeys()
{
    for (uint8_t i = 0; i < static_cast<uint8_t>(PcKey::kCount); ++i) {
        if (kKeys[i].key != static_cast<PcKey>(i))
            return false;
    }
    return true;
}

// The order check stops at kCount and would not notice a surplus row; comparing the sizes catches
// that as well as a missing one.
static_assert(sizeof kKeys / sizeof kKeys[0] == static_cast<uint8_t>(PcKey::kCount),
              "one row for each key");
static_assert(RowsFollowTheKeys(), "the rows stand in the order of PcKey");

// The key must be below kCount: the index is not checked, and kCount itself would read one row
// past the table's end.
const KeyRow& RowOf(PcKey key)
{
    return kKeys[static_cast<uint8_t>(key)];
}

// Tells whether the lock that matters to this key is on. A lock of the other kind is ignored, so
// Num Lock does not affect letters nor Caps Lock the keypad.
bool LockEngaged(Lock lock, unsigned modifiers)
{
    switch (lock) {
    case Lock::kCaps:
        return (modifiers & kPcCapsLock) != 0;
    case Lock::kNum:
        return (modifiers & kPcNumLock) != 0;
    case Lock::kNone:
        // With no default label, a compiler that warns about unhandled enumerators can point here
        // when a Lock is added.
        break;
    }
    return false;
}

} // namespace

// Modifiers play no part here. Twin keys give the same code, as kHome and kKeypad7 both give 71,
// so a caller that must tell them apart needs the PcKey as well.
uint8_t PcKeyScanCode(PcKey key)
{
    return RowOf(key).scanCode;
}

// Picks one of the row's four values by testing the modifiers in order of precedence. Ctrl, Shift
// and A together give 1, the same as Ctrl and A; adding Alt gives Ext(30).
uint16_t PcKeyValue(PcKey key, unsigned modifiers)
{
    const KeyRow& row = RowOf(key);
    // As on the PC, Alt wins over Ctrl, and Ctrl over Shift.
    if (modifiers & kPcAlt)
        return row.alt;
    // The column is returned as it stands, even when it is 0: Ctrl with kDigit1 gives nothing and
    // does not fall back to '1'. The locks have no effect under Alt or Ctrl either.
    if (modifiers & kPcCtrl)
        return row.ctrl;
    const bool shifted = (modifiers & kPcShift) != 0;
    // The inequality acts as an exclusive or, so Shift and an engaged lock cancel out. With Caps
    // Lock alone kA gives 'A', and with Shift added 'a' again; with Num Lock kKeypad7 gives '7',
    // and with Shift added Ext(71).
    return shifted != LockEngaged(row.lock, modifiers) ? row.shift : row.plain;
}

} // namespace host
