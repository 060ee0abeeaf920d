/*
 * Checks how SDL keys and typed characters become console key codes. Two tables drive
 * parameterised tests, one for the code a key gives by its place and its modifiers, the other for
 * whether a key is left to the layout's text. Plain tests add a sweep over the letters and digits
 * and the limits of the typed characters. The cases share no state, so they can run in any order.
 */
#include "platform/host/window/key_map.h"

#include <gtest/gtest.h>

namespace {

// The expected value is 0 for a key that gives nothing, the character code itself for a plain key,
// or an Ext value above 255 for an extended one.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    uint16_t modifiers;
    uint16_t expected;
};

// Adding 256 keeps extended keys apart from characters in one number: up is 256 + 72 = 328, while
// a plain 72 is the letter H.
constexpr uint16_t Ext(uint16_t scanCode)
{
    return static_cast<uint16_t>(256 + scanCode);
}

// Rows with two modifiers fix which one wins: Alt beats Ctrl, and Ctrl beats Shift. Shift cancels
// Caps Lock on letters and Num Lock on keypad digits, so either pair gives the unmodified result.
// The function keys do not run on evenly: F10 is Ext(68) but F11 is Ext(133). Names must stay
// distinct after CaseName has rewritten them, as GoogleTest refuses duplicate test names.
const KeyCase kCases[] = {
    // printable keys, with Shift and Caps Lock
    {"letter", SDL_SCANCODE_A, KMOD_NONE, 'a'},
    {"letter with left shift", SDL_SCANCODE_Z, KMOD_LSHIFT, 'Z'},
    {"letter with right shift", SDL_SCANCODE_Q, KMOD_RSHIFT, 'Q'},
    {"letter with caps lock", SDL_SCANCODE_M, KMOD_CAPS, 'M'},
    {"caps lock undone by shift", SDL_SCANCODE_M, KMOD_CAPS | KMOD_LSHIFT, 'm'},
    {"digit", SDL_SCANCODE_1, KMOD_NONE, '1'},
    {"zero", SDL_SCANCODE_0, KMOD_NONE, '0'},
    {"shifted digit", SDL_SCANCODE_2, KMOD_LSHIFT, '@'},
    {"caps lock leaves digits alone", SDL_SCANCODE_9, KMOD_CAPS, '9'},
    {"caps lock leaves punctuation alone", SDL_SCANCODE_SEMICOLON, KMOD_CAPS, ';'},
    {"shifted punctuation", SDL_SCANCODE_APOSTROPHE, KMOD_RSHIFT, '"'},
    {"shifted backslash", SDL_SCANCODE_BACKSLASH, KMOD_LSHIFT, '|'},
    {"grave", SDL_SCANCODE_GRAVE, KMOD_NONE, '`'},
    {"space", SDL_SCANCODE_SPACE, KMOD_NONE, ' '},
    // the control keys
    {"enter", SDL_SCANCODE_RETURN, KMOD_NONE, 13},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 13},
    {"escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, 27},
    {"backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 8},
    {"tab", SDL_SCANCODE_TAB, KMOD_NONE, 9},
    {"shift tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, Ext(15)},
    // extended keys: 0 and the scan code
    {"up", SDL_SCANCODE_UP, KMOD_NONE, Ext(72)},
    {"down", SDL_SCANCODE_DOWN, KMOD_NONE, Ext(80)},
    {"left", SDL_SCANCODE_LEFT, KMOD_NONE, Ext(75)},
    {"right", SDL_SCANCODE_RIGHT, KMOD_NONE, Ext(77)},
    {"home", SDL_SCANCODE_HOME, KMOD_NONE, Ext(71)},
    {"end", SDL_SCANCODE_END, KMOD_NONE, Ext(79)},
    {"page up", SDL_SCANCODE_PAGEUP, KMOD_NONE, Ext(73)},
    {"page down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, Ext(81)},
    {"insert", SDL_SCANCODE_INSERT, KMOD_NONE, Ext(82)},
    {"delete", SDL_SCANCODE_DELETE, KMOD_NONE, Ext(83)},
    {"shift leaves the arrows alone", SDL_SCANCODE_UP, KMOD_LSHIFT, Ext(72)},
    {"caps lock leaves the arrows alone", SDL_SCANCODE_LEFT, KMOD_CAPS, Ext(75)},
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, Ext(59)},
    {"F10", SDL_SCANCODE_F10, KMOD_NONE, Ext(68)},
    {"F11", SDL_SCANCODE_F11, KMOD_NONE, Ext(133)},
    {"F12", SDL_SCANCODE_F12, KMOD_NONE, Ext(134)},
    {"shift F1", SDL_SCANCODE_F1, KMOD_LSHIFT, Ext(84)},
    {"ctrl F12", SDL_SCANCODE_F12, KMOD_RCTRL, Ext(138)},
    {"alt F4", SDL_SCANCODE_F4, KMOD_LALT, Ext(107)},
    // Ctrl and Alt
    {"ctrl letter", SDL_SCANCODE_C, KMOD_LCTRL, 3},
    {"ctrl wins over shift", SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_LSHIFT, 26},
    {"ctrl enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, 10},
    {"ctrl backspace", SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 127},
    {"ctrl left", SDL_SCANCODE_LEFT, KMOD_LCTRL, Ext(115)},
    {"ctrl digit without a code", SDL_SCANCODE_1, KMOD_LCTRL, 0},
    {"alt letter", SDL_SCANCODE_X, KMOD_LALT, Ext(45)},
    {"right alt letter", SDL_SCANCODE_A, KMOD_RALT, Ext(30)},
    {"alt wins over ctrl", SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, Ext(30)},
    {"alt digit", SDL_SCANCODE_1, KMOD_LALT, Ext(120)},
    {"alt escape", SDL_SCANCODE_ESCAPE, KMOD_LALT, Ext(1)},
    // the keypad: cursor keys, digits with Num Lock or Shift
    {"keypad 8 is up", SDL_SCANCODE_KP_8, KMOD_NONE, Ext(72)},
    {"keypad 8 with num lock", SDL_SCANCODE_KP_8, KMOD_NUM, '8'},
    {"keypad 8 with shift", SDL_SCANCODE_KP_8, KMOD_LSHIFT, '8'},
    {"num lock undone by shift", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, Ext(72)},
    {"keypad 0 is insert", SDL_SCANCODE_KP_0, KMOD_NONE, Ext(82)},
    {"keypad period with num lock", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, '.'},
    {"keypad 5 without num lock", SDL_SCANCODE_KP_5, KMOD_NONE, 0},
    {"num lock leaves letters alone", SDL_SCANCODE_A, KMOD_NUM, 'a'},
    {"caps lock leaves the keypad alone", SDL_SCANCODE_KP_1, KMOD_CAPS, Ext(79)},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, KMOD_NONE, '-'},
    // keys a PC keyboard does not have
    {"modifier alone", SDL_SCANCODE_LSHIFT, KMOD_NONE, 0},
    {"media key", SDL_SCANCODE_AUDIONEXT, KMOD_NONE, 0},
    {"unknown", SDL_SCANCODE_UNKNOWN, KMOD_NONE, 0},
};

class ConsoleKeyForTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyForTest, GivesTheConsoleCode)
{
    const KeyCase& key = GetParam();
    EXPECT_EQ(ConsoleKeyFor(key.scancode, key.modifiers), key.expected);
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so every other
// character becomes an underscore: "shift F1" turns into "shift_F1".
std::string CaseName(const testing::TestParamInfo<KeyCase>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        // The cast is needed because isalnum is undefined for a negative char.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(UsLayout, ConsoleKeyForTest, testing::ValuesIn(kCases), CaseName);

// Every letter and digit of the main block is mapped, so none was left out of the table.
TEST(ConsoleKeyFor, MapsEveryLetterAndDigit)
{
    // SDL numbers the letter scancodes in a row from A, so an offset reaches each one: i = 2 is C,
    // expected as 'c', then 'C' with Shift, then 3 with Ctrl.
    for (int i = 0; i < 26; ++i) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
        EXPECT_EQ(ConsoleKeyFor(scancode, KMOD_NONE), 'a' + i);
        EXPECT_EQ(ConsoleKeyFor(scancode, KMOD_LSHIFT), 'A' + i);
        EXPECT_EQ(ConsoleKeyFor(scancode, KMOD_LCTRL), 1 + i);
    }
    // The loop stops at 9 because SDL puts the 0 key after 9, not before 1; zero has its own row
    // in kCases.
    for (int i = 0; i < 9; ++i) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i);
        EXPECT_EQ(ConsoleKeyFor(scancode, KMOD_NONE), '1' + i);
    }
}

} // namespace

namespace {

// Here typesText is true when the key's character should come from the layout's text, and false
// when the key is taken by its place.
struct TypingCase {
    const char* name;
    SDL_Scancode scancode;
    uint16_t modifiers;
    bool typesText;
};

// The same key can fall on either side: keypad 7 types text with Num Lock and none without it.
// Right Alt counts as AltGr here and leaves the key to the text, although ConsoleKeyFor, asked
// directly, gives an Alt code for it. The names serve as test names unchanged, so they must hold
// no spaces.
constexpr TypingCase kTypingCases[] = {
    {"Letter", SDL_SCANCODE_A, KMOD_NONE, true},
    {"ShiftedDigit", SDL_SCANCODE_2, KMOD_LSHIFT, true},
    {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, true},
    {"KeypadDigitWithNumLock", SDL_SCANCODE_KP_7, KMOD_NUM, true},
    // AltGr types the layout's third character of the key
    {"AltGrDigit", SDL_SCANCODE_0, KMOD_RALT, true},
    {"ModeDigit", SDL_SCANCODE_Q, KMOD_MODE, true},
    // by their place: control characters, Alt codes and the keys that type nothing
    {"CtrlLetter", SDL_SCANCODE_A, KMOD_LCTRL, false},
    {"LeftAltLetter", SDL_SCANCODE_A, KMOD_LALT, false},
    {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, false},
    {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, false},
    {"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, false},
    {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, false},
    {"Down", SDL_SCANCODE_DOWN, KMOD_NONE, false},
    {"KeypadDigitWithoutNumLock", SDL_SCANCODE_KP_7, KMOD_NONE, false},
};

class KeyTypesTextTest : public testing::TestWithParam<TypingCase> {};

TEST_P(KeyTypesTextTest, LeavesPrintableKeysToTheLayoutsText)
{
    const TypingCase& key = GetParam();
    EXPECT_EQ(KeyTypesText(key.scancode, key.modifiers), key.typesText);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTypesTextTest, testing::ValuesIn(kTypingCases),
                         [](const testing::TestParamInfo<TypingCase>& key) {
                             return std::string(key.param.name);
                         });

// Checks both ends of printable ASCII: space (0x20) and tilde (0x7E) keep their codes, while 0x7F,
// one past the end, gives 0. Tab gives 0 too, although the Tab key gives 9 through ConsoleKeyFor,
// so control keys come by their place and not as text.
TEST(ConsoleKeyForTyped, TakesTheCharactersThePcSharesAndNoOther)
{
    EXPECT_EQ(ConsoleKeyForTyped(U'a'), 'a');
    EXPECT_EQ(ConsoleKeyForTyped(U'@'), '@');
    EXPECT_EQ(ConsoleKeyForTyped(U' '), ' ');
    EXPECT_EQ(ConsoleKeyForTyped(U'~'), '~');
    EXPECT_EQ(ConsoleKeyForTyped(U'\x7F'), 0);
    EXPECT_EQ(ConsoleKeyForTyped(U'\t'), 0);
    // An accented letter lies beyond ASCII and gives 0, not its Unicode value 0xE9 passed through
    // as a key code.
    EXPECT_EQ(ConsoleKeyForTyped(U'\u00E9'), 0);
}

} // namespace
