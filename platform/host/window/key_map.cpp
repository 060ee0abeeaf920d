#include "platform/host/window/key_map.h"

#include <iterator>

namespace {

// A key the console reports as 0 followed by its scan code.
constexpr uint16_t Ext(uint16_t scanCode)
{
    return static_cast<uint16_t>(256 + scanCode);
}

// Which lock swaps a key's plain and shifted codes: Caps Lock for the letters, Num Lock for
// the keypad, whose plain codes are the cursor keys and whose shifted ones the digits.
enum class Lock : uint8_t { kNone, kCaps, kNum };

struct KeyRow {
    SDL_Scancode scancode;
    uint16_t plain, shift, ctrl, alt;
    Lock lock;
};

constexpr Lock C = Lock::kCaps;
constexpr Lock N = Lock::kNum;
constexpr Lock _ = Lock::kNone;

// The BIOS's codes for every key of the US 101-key keyboard. Ctrl with a letter gives its
// control character, Alt gives 0 and the key's scan code; 0 where the PC gives nothing.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_A, 'a', 'A', 1, Ext(30), C},
    {SDL_SCANCODE_B, 'b', 'B', 2, Ext(48), C},
    {SDL_SCANCODE_C, 'c', 'C', 3, Ext(46), C},
    {SDL_SCANCODE_D, 'd', 'D', 4, Ext(32), C},
    {SDL_SCANCODE_E, 'e', 'E', 5, Ext(18), C},
    {SDL_SCANCODE_F, 'f', 'F', 6, Ext(33), C},
    {SDL_SCANCODE_G, 'g', 'G', 7, Ext(34), C},
    {SDL_SCANCODE_H, 'h', 'H', 8, Ext(35), C},
    {SDL_SCANCODE_I, 'i', 'I', 9, Ext(23), C},
    {SDL_SCANCODE_J, 'j', 'J', 10, Ext(36), C},
    {SDL_SCANCODE_K, 'k', 'K', 11, Ext(37), C},
    {SDL_SCANCODE_L, 'l', 'L', 12, Ext(38), C},
    {SDL_SCANCODE_M, 'm', 'M', 13, Ext(50), C},
    {SDL_SCANCODE_N, 'n', 'N', 14, Ext(49), C},
    {SDL_SCANCODE_O, 'o', 'O', 15, Ext(24), C},
    {SDL_SCANCODE_P, 'p', 'P', 16, Ext(25), C},
    {SDL_SCANCODE_Q, 'q', 'Q', 17, Ext(16), C},
    {SDL_SCANCODE_R, 'r', 'R', 18, Ext(19), C},
    {SDL_SCANCODE_S, 's', 'S', 19, Ext(31), C},
    {SDL_SCANCODE_T, 't', 'T', 20, Ext(20), C},
    {SDL_SCANCODE_U, 'u', 'U', 21, Ext(22), C},
    {SDL_SCANCODE_V, 'v', 'V', 22, Ext(47), C},
    {SDL_SCANCODE_W, 'w', 'W', 23, Ext(17), C},
    {SDL_SCANCODE_X, 'x', 'X', 24, Ext(45), C},
    {SDL_SCANCODE_Y, 'y', 'Y', 25, Ext(21), C},
    {SDL_SCANCODE_Z, 'z', 'Z', 26, Ext(44), C},

    {SDL_SCANCODE_1, '1', '!', 0, Ext(120), _},
    {SDL_SCANCODE_2, '2', '@', Ext(3), Ext(121), _},
    {SDL_SCANCODE_3, '3', '#', 0, Ext(122), _},
    {SDL_SCANCODE_4, '4', '$', 0, Ext(123), _},
    {SDL_SCANCODE_5, '5', '%', 0, Ext(124), _},
    {SDL_SCANCODE_6, '6', '^', 30, Ext(125), _},
    {SDL_SCANCODE_7, '7', '&', 0, Ext(126), _},
    {SDL_SCANCODE_8, '8', '*', 0, Ext(127), _},
    {SDL_SCANCODE_9, '9', '(', 0, Ext(128), _},
    {SDL_SCANCODE_0, '0', ')', 0, Ext(129), _},
    {SDL_SCANCODE_MINUS, '-', '_', 31, Ext(130), _},
    {SDL_SCANCODE_EQUALS, '=', '+', 0, Ext(131), _},

    {SDL_SCANCODE_GRAVE, '`', '~', 0, Ext(41), _},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{', 27, Ext(26), _},
    {SDL_SCANCODE_RIGHTBRACKET, ']', '}', 29, Ext(27), _},
    {SDL_SCANCODE_BACKSLASH, '\\', '|', 28, Ext(43), _},
    {SDL_SCANCODE_SEMICOLON, ';', ':', 0, Ext(39), _},
    {SDL_SCANCODE_APOSTROPHE, '\'', '"', 0, Ext(40), _},
    {SDL_SCANCODE_COMMA, ',', '<', 0, Ext(51), _},
    {SDL_SCANCODE_PERIOD, '.', '>', 0, Ext(52), _},
    {SDL_SCANCODE_SLASH, '/', '?', 0, Ext(53), _},
    {SDL_SCANCODE_SPACE, ' ', ' ', ' ', ' ', _},

    {SDL_SCANCODE_ESCAPE, 27, 27, 27, Ext(1), _},
    {SDL_SCANCODE_BACKSPACE, 8, 8, 127, Ext(14), _},
    {SDL_SCANCODE_TAB, 9, Ext(15), Ext(148), Ext(165), _},
    {SDL_SCANCODE_RETURN, 13, 13, 10, Ext(28), _},

    {SDL_SCANCODE_F1, Ext(59), Ext(84), Ext(94), Ext(104), _},
    {SDL_SCANCODE_F2, Ext(60), Ext(85), Ext(95), Ext(105), _},
    {SDL_SCANCODE_F3, Ext(61), Ext(86), Ext(96), Ext(106), _},
    {SDL_SCANCODE_F4, Ext(62), Ext(87), Ext(97), Ext(107), _},
    {SDL_SCANCODE_F5, Ext(63), Ext(88), Ext(98), Ext(108), _},
    {SDL_SCANCODE_F6, Ext(64), Ext(89), Ext(99), Ext(109), _},
    {SDL_SCANCODE_F7, Ext(65), Ext(90), Ext(100), Ext(110), _},
    {SDL_SCANCODE_F8, Ext(66), Ext(91), Ext(101), Ext(111), _},
    {SDL_SCANCODE_F9, Ext(67), Ext(92), Ext(102), Ext(112), _},
    {SDL_SCANCODE_F10, Ext(68), Ext(93), Ext(103), Ext(113), _},
    {SDL_SCANCODE_F11, Ext(133), Ext(135), Ext(137), Ext(139), _},
    {SDL_SCANCODE_F12, Ext(134), Ext(136), Ext(138), Ext(140), _},

    {SDL_SCANCODE_HOME, Ext(71), Ext(71), Ext(119), Ext(151), _},
    {SDL_SCANCODE_UP, Ext(72), Ext(72), Ext(141), Ext(152), _},
    {SDL_SCANCODE_PAGEUP, Ext(73), Ext(73), Ext(132), Ext(153), _},
    {SDL_SCANCODE_LEFT, Ext(75), Ext(75), Ext(115), Ext(155), _},
    {SDL_SCANCODE_RIGHT, Ext(77), Ext(77), Ext(116), Ext(157), _},
    {SDL_SCANCODE_END, Ext(79), Ext(79), Ext(117), Ext(159), _},
    {SDL_SCANCODE_DOWN, Ext(80), Ext(80), Ext(145), Ext(154), _},
    {SDL_SCANCODE_PAGEDOWN, Ext(81), Ext(81), Ext(118), Ext(161), _},
    {SDL_SCANCODE_INSERT, Ext(82), Ext(82), Ext(146), Ext(162), _},
    {SDL_SCANCODE_DELETE, Ext(83), Ext(83), Ext(147), Ext(163), _},

    // Alt with the keypad's digits composes a character code on the PC, which is not built.
    {SDL_SCANCODE_KP_7, Ext(71), '7', Ext(119), 0, N},
    {SDL_SCANCODE_KP_8, Ext(72), '8', Ext(141), 0, N},
    {SDL_SCANCODE_KP_9, Ext(73), '9', Ext(132), 0, N},
    {SDL_SCANCODE_KP_4, Ext(75), '4', Ext(115), 0, N},
    {SDL_SCANCODE_KP_5, 0, '5', Ext(143), 0, N},
    {SDL_SCANCODE_KP_6, Ext(77), '6', Ext(116), 0, N},
    {SDL_SCANCODE_KP_1, Ext(79), '1', Ext(117), 0, N},
    {SDL_SCANCODE_KP_2, Ext(80), '2', Ext(145), 0, N},
    {SDL_SCANCODE_KP_3, Ext(81), '3', Ext(118), 0, N},
    {SDL_SCANCODE_KP_0, Ext(82), '0', Ext(146), 0, N},
    {SDL_SCANCODE_KP_PERIOD, Ext(83), '.', Ext(147), 0, N},
    {SDL_SCANCODE_KP_DIVIDE, '/', '/', Ext(149), Ext(164), _},
    {SDL_SCANCODE_KP_MULTIPLY, '*', '*', Ext(150), Ext(55), _},
    {SDL_SCANCODE_KP_MINUS, '-', '-', Ext(142), Ext(74), _},
    {SDL_SCANCODE_KP_PLUS, '+', '+', Ext(144), Ext(78), _},
    {SDL_SCANCODE_KP_ENTER, 13, 13, 10, Ext(166), _},
};

const KeyRow* FindKey(SDL_Scancode scancode)
{
    for (const KeyRow& row : kKeys) {
        if (row.scancode == scancode) {
            return &row;
        }
    }
    return nullptr;
}

bool LockEngaged(Lock lock, uint16_t modifiers)
{
    switch (lock) {
    case Lock::kCaps:
        return (modifiers & KMOD_CAPS) != 0;
    case Lock::kNum:
        return (modifiers & KMOD_NUM) != 0;
    case Lock::kNone:
        break;
    }
    return false;
}

} // namespace

uint16_t ConsoleKeyFor(SDL_Scancode scancode, uint16_t modifiers)
{
    const KeyRow* row = FindKey(scancode);
    if (row == nullptr) {
        return 0;
    }
    // As on the PC, Alt wins over Ctrl, and Ctrl over Shift.
    if (modifiers & KMOD_ALT) {
        return row->alt;
    }
    if (modifiers & KMOD_CTRL) {
        return row->ctrl;
    }
    const bool shifted = (modifiers & KMOD_SHIFT) != 0;
    return shifted != LockEngaged(row->lock, modifiers) ? row->shift : row->plain;
}
