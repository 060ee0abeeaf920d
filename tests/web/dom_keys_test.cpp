#include "platform/host/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CodeCase {
    const char* code;
    SDL_Scancode scancode;
};

// Every family's ends, the zeros that come after the nines, and names of each kind.
const CodeCase kCodes[] = {
    {"KeyA", SDL_SCANCODE_A},
    {"KeyZ", SDL_SCANCODE_Z},
    {"Digit1", SDL_SCANCODE_1},
    {"Digit9", SDL_SCANCODE_9},
    {"Digit0", SDL_SCANCODE_0},
    {"Numpad1", SDL_SCANCODE_KP_1},
    {"Numpad9", SDL_SCANCODE_KP_9},
    {"Numpad0", SDL_SCANCODE_KP_0},
    {"F1", SDL_SCANCODE_F1},
    {"F9", SDL_SCANCODE_F9},
    {"F10", SDL_SCANCODE_F10},
    {"F12", SDL_SCANCODE_F12},
    {"Minus", SDL_SCANCODE_MINUS},
    {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"Backquote", SDL_SCANCODE_GRAVE},
    {"Space", SDL_SCANCODE_SPACE},
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Enter", SDL_SCANCODE_RETURN},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB},
    {"ArrowUp", SDL_SCANCODE_UP},
    {"ArrowDown", SDL_SCANCODE_DOWN},
    {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Delete", SDL_SCANCODE_DELETE},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
    // codes of keys the PC has not, and codes that only look like a family's
    {"MetaLeft", SDL_SCANCODE_UNKNOWN},
    {"ShiftLeft", SDL_SCANCODE_UNKNOWN},
    {"F13", SDL_SCANCODE_UNKNOWN},
    {"F0", SDL_SCANCODE_UNKNOWN},
    {"F01", SDL_SCANCODE_UNKNOWN},
    {"Digit10", SDL_SCANCODE_UNKNOWN},
    {"Digit", SDL_SCANCODE_UNKNOWN},
    {"KeyAB", SDL_SCANCODE_UNKNOWN},
    {"Key", SDL_SCANCODE_UNKNOWN},
    {"keya", SDL_SCANCODE_UNKNOWN},
    {"Numpad1x", SDL_SCANCODE_UNKNOWN},
    {"", SDL_SCANCODE_UNKNOWN},
};

class DomCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(DomCodeTest, NamesTheKeyAtItsPlace)
{
    EXPECT_EQ(ScancodeForDomCode(GetParam().code), GetParam().scancode);
}

std::string CodeName(const ::testing::TestParamInfo<CodeCase>& info)
{
    std::string name = info.param.code;
    return name.empty() ? "Empty" : name;
}

INSTANTIATE_TEST_SUITE_P(Codes, DomCodeTest, ::testing::ValuesIn(kCodes), CodeName);

struct ModifierCase {
    const char* name;
    const char* code;
    unsigned modifiers;
    uint16_t expected;
};

// Each of the page's modifier bits reaches the key map as the modifier it stands for.
const ModifierCase kModifiers[] = {
    {"Plain", "KeyQ", 0, 'q'},
    {"Shift", "KeyQ", kPageShift, 'Q'},
    {"CapsLock", "KeyQ", kPageCapsLock, 'Q'},
    {"CapsLockUndoneByShift", "KeyQ", kPageCapsLock | kPageShift, 'q'},
    {"Ctrl", "KeyQ", kPageCtrl, 17},
    {"Alt", "KeyQ", kPageAlt, 256 + 16},
    {"NumLockGivesTheDigit", "Numpad8", kPageNumLock, '8'},
    {"WithoutNumLockTheArrow", "Numpad8", 0, 256 + 72},
    {"ShiftedPunctuation", "Quote", kPageShift, '"'},
    {"ArrowDown", "ArrowDown", 0, 256 + 80},
    {"UnknownKeyGivesNothing", "ShiftLeft", kPageShift, 0},
};

class PageKeyTest : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(PageKeyTest, GivesTheBiosCode)
{
    EXPECT_EQ(PageKeyCode(GetParam().code, GetParam().modifiers), GetParam().expected);
}

std::string ModifierCaseName(const ::testing::TestParamInfo<ModifierCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modifiers, PageKeyTest, ::testing::ValuesIn(kModifiers), ModifierCaseName);

} // namespace
