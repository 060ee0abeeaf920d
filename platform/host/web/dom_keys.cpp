#include "platform/host/web/dom_keys.h"

#include <SDL_keycode.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/window/key_map.h"

namespace {

struct NamedKey {
    const char* code;
    SDL_Scancode scancode;
};

// The keys whose codes are not in a numbered family (the PC puts 0 after 9, not before 1).
constexpr NamedKey kNamedKeys[] = {
    {"Digit0", SDL_SCANCODE_0},
    {"Numpad0", SDL_SCANCODE_KP_0},
    {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS},
    {"Backquote", SDL_SCANCODE_GRAVE},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
    {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH},
    {"Space", SDL_SCANCODE_SPACE},
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB},
    {"Enter", SDL_SCANCODE_RETURN},
    {"Home", SDL_SCANCODE_HOME},
    {"End", SDL_SCANCODE_END},
    {"PageUp", SDL_SCANCODE_PAGEUP},
    {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Insert", SDL_SCANCODE_INSERT},
    {"Delete", SDL_SCANCODE_DELETE},
    {"ArrowUp", SDL_SCANCODE_UP},
    {"ArrowDown", SDL_SCANCODE_DOWN},
    {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
};

// A numbered family: the code's prefix, then a number from first to last, whose keys' scan
// codes follow one another from `scancode`.
struct NumberedKeys {
    const char* prefix;
    int first, last;
    SDL_Scancode scancode;
};

constexpr NumberedKeys kNumberedKeys[] = {
    {"Digit", 1, 9, SDL_SCANCODE_1},
    {"Numpad", 1, 9, SDL_SCANCODE_KP_1},
    {"F", 1, 12, SDL_SCANCODE_F1},
};

// The number that ends a code, when all that follows the prefix is one.
bool TrailingNumber(const char* text, int& number)
{
    if (*text < '1' || *text > '9')
        return false;
    char* end = nullptr;
    number = static_cast<int>(std::strtol(text, &end, 10));
    return *end == '\0';
}

} // namespace

SDL_Scancode ScancodeForDomCode(const char* code)
{
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (code[3] - 'A'));
    }
    for (const NumberedKeys& family : kNumberedKeys) {
        const size_t length = std::strlen(family.prefix);
        int number = 0;
        if (std::strncmp(code, family.prefix, length) == 0 &&
            TrailingNumber(code + length, number) && number >= family.first &&
            number <= family.last) {
            return static_cast<SDL_Scancode>(family.scancode + (number - family.first));
        }
    }
    for (const NamedKey& key : kNamedKeys) {
        if (std::strcmp(code, key.code) == 0) {
            return key.scancode;
        }
    }
    return SDL_SCANCODE_UNKNOWN;
}

uint16_t PageKeyCode(const char* code, unsigned pageModifiers)
{
    struct ModifierBit {
        unsigned page;
        uint16_t sdl;
    };
    constexpr ModifierBit kModifiers[] = {
        {kPageShift, KMOD_LSHIFT},  {kPageCtrl, KMOD_LCTRL},  {kPageAlt, KMOD_LALT},
        {kPageCapsLock, KMOD_CAPS}, {kPageNumLock, KMOD_NUM},
    };
    uint16_t modifiers = 0;
    for (const ModifierBit& bit : kModifiers) {
        if (pageModifiers & bit.page) {
            modifiers |= bit.sdl;
        }
    }
    const SDL_Scancode scancode = ScancodeForDomCode(code);
    return scancode == SDL_SCANCODE_UNKNOWN ? 0 : ConsoleKeyFor(scancode, modifiers);
}
