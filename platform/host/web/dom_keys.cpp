/*
 * Finds the PC key for a browser key code, then combines it with translated modifier bits into the
 * value for the BIOS buffer. The lookup tries letters first, then the numbered families, then the
 * table of exact names. Letters and families are computed as an offset from their first key, so
 * they depend on the order of PcKey's enumerators.
 */
#include "platform/host/web/dom_keys.h"

#include <cstdlib>
#include <cstring>

namespace {

using host::PcKey;

struct NamedKey {
    const char* code;
    PcKey key;
};

// The keys whose codes are not in a numbered family (the PC puts 0 after 9, not before 1).
constexpr NamedKey kNamedKeys[] = {
    {"Digit0", PcKey::kDigit0},
    {"Numpad0", PcKey::kKeypad0},
    {"Minus", PcKey::kMinus},
    {"Equal", PcKey::kEquals},
    {"Backquote", PcKey::kBackquote},
    {"BracketLeft", PcKey::kLeftBracket},
    {"BracketRight", PcKey::kRightBracket},
    {"Backslash", PcKey::kBackslash},
    {"Semicolon", PcKey::kSemicolon},
    {"Quote", PcKey::kQuote},
    {"Comma", PcKey::kComma},
    {"Period", PcKey::kPeriod},
    {"Slash", PcKey::kSlash},
    {"Space", PcKey::kSpace},
    {"Escape", PcKey::kEscape},
    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},
    {"Enter", PcKey::kEnter},
    {"Home", PcKey::kHome},
    {"End", PcKey::kEnd},
    {"PageUp", PcKey::kPageUp},
    {"PageDown", PcKey::kPageDown},
    {"Insert", PcKey::kInsert},
    {"Delete", PcKey::kDelete},
    {"ArrowUp", PcKey::kUp},
    {"ArrowDown", PcKey::kDown},
    {"ArrowLeft", PcKey::kLeft},
    {"ArrowRight", PcKey::kRight},
    {"NumpadDecimal", PcKey::kKeypadPeriod},
    {"NumpadDivide", PcKey::kKeypadDivide},
    {"NumpadMultiply", PcKey::kKeypadMultiply},
    {"NumpadSubtract", PcKey::kKeypadMinus},
    {"NumpadAdd", PcKey::kKeypadPlus},
    {"NumpadEnter", PcKey::kKeypadEnter},
};

// A numbered family: the code's prefix, then a number from first to last, whose keys follow
// one another from `key`.
struct NumberedKeys {
    const char* prefix;
    int first, last;
    PcKey key;
};

constexpr NumberedKeys kNumberedKeys[] = {
    {"Digit", 1, 9, PcKey::kDigit1},
    {"Numpad", 1, 9, PcKey::kKeypad1},
    {"F", 1, 12, PcKey::kF1},
};

// The number that ends a code, when all that follows the prefix is one.
bool TrailingNumber(const char* text, int& number)
{
    // Demanding a leading 1 to 9 keeps out what strtol would accept, such as blanks, signs and
    // leading zeros ("F01"). It also turns away "Digit0", which then matches by name in
    // kNamedKeys.
    if (*text < '1' || *text > '9')
        return false;
    char* end = nullptr;
    number = static_cast<int>(std::strtol(text, &end, 10));
    return *end == '\0';
}

PcKey KeyAfter(PcKey first, int steps)
{
    return static_cast<PcKey>(static_cast<int>(first) + steps);
}

} // namespace

std::optional<PcKey> PcKeyForDomCode(const char* code)
{
    // The tests run left to right, so a code that ends early fails before anything past its
    // terminator is read. "KeyC" gives 'C' - 'A' = 2 steps after kA.
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
        return KeyAfter(PcKey::kA, code[3] - 'A');
    }
    for (const NumberedKeys& family : kNumberedKeys) {
        const size_t length = std::strlen(family.prefix);
        int number = 0;
        // Only a matching prefix makes code + length a valid place to read from. "F12" gives 12 -
        // 1 = 11 steps after kF1, while "F13" is out of range and ends as nullopt.
        if (std::strncmp(code, family.prefix, length) == 0 &&
            TrailingNumber(code + length, number) && number >= family.first &&
            number <= family.last) {
            return KeyAfter(family.key, number - family.first);
        }
    }
    for (const NamedKey& key : kNamedKeys) {
        if (std::strcmp(code, key.code) == 0) {
            return key.key;
        }
    }
    return std::nullopt;
}

uint16_t PageKeyCode(const char* code, unsigned pageModifiers)
{
    struct ModifierBit {
        unsigned page, pc;
    };
    constexpr ModifierBit kModifiers[] = {
        {kPageShift, host::kPcShift},     {kPageCtrl, host::kPcCtrl},
        {kPageAlt, host::kPcAlt},         {kPageCapsLock, host::kPcCapsLock},
        {kPageNumLock, host::kPcNumLock},
    };
    // Each page bit is swapped for its PC counterpart, so 3 becomes kPcShift | kPcCtrl; bits not
    // in the table are dropped.
    unsigned modifiers = 0;
    for (const ModifierBit& bit : kModifiers) {
        if (pageModifiers & bit.page) {
            modifiers |= bit.pc;
        }
    }
    const std::optional<PcKey> key = PcKeyForDomCode(code);
    return key ? host::PcKeyValue(*key, modifiers) : 0;
}
