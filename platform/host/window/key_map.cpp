/*
 * Turns a key press or a typed character into the code the console delivers. A scancode is looked
 * up in one constant table, SDL's modifier bits are translated through another, and PcKeyValue
 * makes the code from the two results. KeyTypesText runs the same path to tell whether a press
 * would give a printable character, and ConsoleKeyForTyped handles the text that comes by the
 * other route. Nothing here keeps state between calls, so Shift and the locks count only as far as
 * the caller passes them in.
 */
#include "platform/host/window/key_map.h"

#include "platform/host/chips/pc_keyboard.h"

namespace {

using host::PcKey;

struct SdlKey {
    SDL_Scancode scancode;
    PcKey key;
};

// The window's keys at their places on the PC's keyboard.
constexpr SdlKey kKeys[] = {
    {SDL_SCANCODE_A, PcKey::kA},
    {SDL_SCANCODE_B, PcKey::kB},
    {SDL_SCANCODE_C, PcKey::kC},
    {SDL_SCANCODE_D, PcKey::kD},
    {SDL_SCANCODE_E, PcKey::kE},
    {SDL_SCANCODE_F, PcKey::kF},
    {SDL_SCANCODE_G, PcKey::kG},
    {SDL_SCANCODE_H, PcKey::kH},
    {SDL_SCANCODE_I, PcKey::kI},
    {SDL_SCANCODE_J, PcKey::kJ},
    {SDL_SCANCODE_K, PcKey::kK},
    {SDL_SCANCODE_L, PcKey::kL},
    {SDL_SCANCODE_M, PcKey::kM},
    {SDL_SCANCODE_N, PcKey::kN},
    {SDL_SCANCODE_O, PcKey::kO},
    {SDL_SCANCODE_P, PcKey::kP},
    {SDL_SCANCODE_Q, PcKey::kQ},
    {SDL_SCANCODE_R, PcKey::kR},
    {SDL_SCANCODE_S, PcKey::kS},
    {SDL_SCANCODE_T, PcKey::kT},
    {SDL_SCANCODE_U, PcKey::kU},
    {SDL_SCANCODE_V, PcKey::kV},
    {SDL_SCANCODE_W, PcKey::kW},
    {SDL_SCANCODE_X, PcKey::kX},
    {SDL_SCANCODE_Y, PcKey::kY},
    {SDL_SCANCODE_Z, PcKey::kZ},
    {SDL_SCANCODE_1, PcKey::kDigit1},
    {SDL_SCANCODE_2, PcKey::kDigit2},
    {SDL_SCANCODE_3, PcKey::kDigit3},
    {SDL_SCANCODE_4, PcKey::kDigit4},
    {SDL_SCANCODE_5, PcKey::kDigit5},
    {SDL_SCANCODE_6, PcKey::kDigit6},
    {SDL_SCANCODE_7, PcKey::kDigit7},
    {SDL_SCANCODE_8, PcKey::kDigit8},
    {SDL_SCANCODE_9, PcKey::kDigit9},
    {SDL_SCANCODE_0, PcKey::kDigit0},
    {SDL_SCANCODE_MINUS, PcKey::kMinus},
    {SDL_SCANCODE_EQUALS, PcKey::kEquals},
    {SDL_SCANCODE_GRAVE, PcKey::kBackquote},
    {SDL_SCANCODE_LEFTBRACKET, PcKey::kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, PcKey::kRightBracket},
    {SDL_SCANCODE_BACKSLASH, PcKey::kBackslash},
    {SDL_SCANCODE_SEMICOLON, PcKey::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, PcKey::kQuote},
    {SDL_SCANCODE_COMMA, PcKey::kComma},
    {SDL_SCANCODE_PERIOD, PcKey::kPeriod},
    {SDL_SCANCODE_SLASH, PcKey::kSlash},
    {SDL_SCANCODE_SPACE, PcKey::kSpace},
    {SDL_SCANCODE_ESCAPE, PcKey::kEscape},
    {SDL_SCANCODE_BACKSPACE, PcKey::kBackspace},
    {SDL_SCANCODE_TAB, PcKey::kTab},
    {SDL_SCANCODE_RETURN, PcKey::kEnter},
    {SDL_SCANCODE_F1, PcKey::kF1},
    {SDL_SCANCODE_F2, PcKey::kF2},
    {SDL_SCANCODE_F3, PcKey::kF3},
    {SDL_SCANCODE_F4, PcKey::kF4},
    {SDL_SCANCODE_F5, PcKey::kF5},
    {SDL_SCANCODE_F6, PcKey::kF6},
    {SDL_SCANCODE_F7, PcKey::kF7},
    {SDL_SCANCODE_F8, PcKey::kF8},
    {SDL_SCANCODE_F9, PcKey::kF9},
    {SDL_SCANCODE_F10, PcKey::kF10},
    {SDL_SCANCODE_F11, PcKey::kF11},
    {SDL_SCANCODE_F12, PcKey::kF12},
    {SDL_SCANCODE_HOME, PcKey::kHome},
    {SDL_SCANCODE_UP, PcKey::kUp},
    {SDL_SCANCODE_PAGEUP, PcKey::kPageUp},
    {SDL_SCANCODE_LEFT, PcKey::kLeft},
    {SDL_SCANCODE_RIGHT, PcKey::kRight},
    {SDL_SCANCODE_END, PcKey::kEnd},
    {SDL_SCANCODE_DOWN, PcKey::kDown},
    {SDL_SCANCODE_PAGEDOWN, PcKey::kPageDown},
    {SDL_SCANCODE_INSERT, PcKey::kInsert},
    {SDL_SCANCODE_DELETE, PcKey::kDelete},
    {SDL_SCANCODE_KP_1, PcKey::kKeypad1},
    {SDL_SCANCODE_KP_2, PcKey::kKeypad2},
    {SDL_SCANCODE_KP_3, PcKey::kKeypad3},
    {SDL_SCANCODE_KP_4, PcKey::kKeypad4},
    {SDL_SCANCODE_KP_5, PcKey::kKeypad5},
    {SDL_SCANCODE_KP_6, PcKey::kKeypad6},
    {SDL_SCANCODE_KP_7, PcKey::kKeypad7},
    {SDL_SCANCODE_KP_8, PcKey::kKeypad8},
    {SDL_SCANCODE_KP_9, PcKey::kKeypad9},
    {SDL_SCANCODE_KP_0, PcKey::kKeypad0},
    {SDL_SCANCODE_KP_PERIOD, PcKey::kKeypadPeriod},
    {SDL_SCANCODE_KP_DIVIDE, PcKey::kKeypadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, PcKey::kKeypadMultiply},
    {SDL_SCANCODE_KP_MINUS, PcKey::kKeypadMinus},
    {SDL_SCANCODE_KP_PLUS, PcKey::kKeypadPlus},
    {SDL_SCANCODE_KP_ENTER, PcKey::kKeypadEnter},
};

// Pairs a mask of SDL modifier bits with the one PC flag it stands for.
struct SdlModifier {
    uint16_t sdl; // either side's key, where there are two
    unsigned pc;
};

constexpr SdlModifier kModifiers[] = {
    {KMOD_SHIFT, host::kPcShift},   {KMOD_CTRL, host::kPcCtrl},   {KMOD_ALT, host::kPcAlt},
    {KMOD_CAPS, host::kPcCapsLock}, {KMOD_NUM, host::kPcNumLock},
};

// Scans the table from the top, so if a scancode were listed twice the first entry would win. The
// pointer is into the constant table and stays valid; null means the key is not listed.
const SdlKey* FindKey(SDL_Scancode scancode)
{
    for (const SdlKey& key : kKeys) {
        if (key.scancode == scancode)
            return &key;
    }
    return nullptr;
}

} // namespace

uint16_t ConsoleKeyFor(SDL_Scancode scancode, uint16_t modifiers)
{
    const SdlKey* key = FindKey(scancode);
    // An unlisted key gives 0 whatever modifiers are held.
    if (key == nullptr)
        return 0;
    unsigned pcModifiers = 0;
    for (const SdlModifier& modifier : kModifiers) {
        // One shared bit is enough: left Shift, right Shift or both set kPcShift alike. Modifier
        // bits that no row of the table covers are dropped.
        if (modifiers & modifier.sdl)
            pcModifiers |= modifier.pc;
    }
    return host::PcKeyValue(key->key, pcModifiers);
}

bool KeyTypesText(SDL_Scancode scancode, uint16_t modifiers)
{
    // Only the left Alt is tested here, since KMOD_ALT would also catch the right one, which has
    // to go on to the check below.
    if ((modifiers & (KMOD_CTRL | KMOD_LALT)) != 0) {
        return false;
    }
    // The right Alt is taken out because ConsoleKeyFor would otherwise pass it on as kPcAlt, and
    // the key would be judged as an Alt combination instead of by its plain character.
    const uint16_t code = ConsoleKeyFor(scancode, modifiers & ~(KMOD_RALT | KMOD_MODE));
    // Codes of 256 and up, for keys reported by scan code, fall above "~"; control codes and the 0
    // of an unlisted key fall below the blank.
    return code >= ' ' && code <= '~';
}

uint16_t ConsoleKeyForTyped(char32_t character)
{
    // The range is checked at full width before narrowing: U+10041 cut to 16 bits would be 0x41
    // and pass for "A", but here it gives 0.
    return character >= U' ' && character <= U'~' ? static_cast<uint16_t>(character) : 0;
}
