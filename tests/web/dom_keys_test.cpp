/*
 * Checks the translation of a browser's key codes in two table-driven suites. The first looks up a
 * code string alone and expects a key or nothing; the second adds modifier bits and expects the
 * number the keyboard would give. Each table row becomes a test of its own, named by a small
 * function from the row, so a new case needs only a new row.
 */
#include "platform/host/web/dom_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using host::PcKey;

struct CodeCase {
    const char* code;
    // Empty when the code must be refused; an empty optional equals only another empty one, so a
    // wrongly found key fails the comparison.
    std::optional<PcKey> key;
};

// Every family's ends, the zeros that come after the nines, and names of each kind.
const CodeCase kCodes[] = {
    {"KeyA", PcKey::kA},
    {"KeyZ", PcKey::kZ},
    {"Digit1", PcKey::kDigit1},
    {"Digit9", PcKey::kDigit9},
    {"Digit0", PcKey::kDigit0},
    {"Numpad1", PcKey::kKeypad1},
    {"Numpad9", PcKey::kKeypad9},
    {"Numpad0", PcKey::kKeypad0},
    {"F1", PcKey::kF1},
    {"F9", PcKey::kF9},
    {"F10", PcKey::kF10},
    {"F12", PcKey::kF12},
    {"Minus", PcKey::kMinus},
    {"Quote", PcKey::kQuote},
    {"Backquote", PcKey::kBackquote},
    {"Space", PcKey::kSpace},
    {"Escape", PcKey::kEscape},
    {"Enter", PcKey::kEnter},
    {"NumpadEnter", PcKey::kKeypadEnter},
    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},
    {"ArrowUp", PcKey::kUp},
    {"ArrowDown", PcKey::kDown},
    {"ArrowLeft", PcKey::kLeft},
    {"ArrowRight", PcKey::kRight},
    {"PageDown", PcKey::kPageDown},
    {"Delete", PcKey::kDelete},
    {"NumpadDecimal", PcKey::kKeypadPeriod},
    {"NumpadAdd", PcKey::kKeypadPlus},
    // codes of keys the PC has not, and codes that only look like a family's
    {"MetaLeft", std::nullopt},
    {"ShiftLeft", std::nullopt},
    {"F13", std::nullopt},
    {"F0", std::nullopt},
    {"F01", std::nullopt},
    {"Digit10", std::nullopt},
    {"Digit", std::nullopt},
    {"KeyAB", std::nullopt},
    {"Key", std::nullopt},
    {"keya", std::nullopt},
    {"Numpad1x", std::nullopt},
    {"", std::nullopt},
};

class DomCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(DomCodeTest, NamesTheKeyAtItsPlace)
{
    EXPECT_EQ(PcKeyForDomCode(GetParam().code), GetParam().key);
}

std::string CodeName(const ::testing::TestParamInfo<CodeCase>& info)
{
    std::string name = info.param.code;
    // GoogleTest refuses an empty test name, so the row with the empty code needs a substitute.
    // Codes serve as names here, so they must stay unique and hold only letters, digits or
    // underscores.
    return name.empty() ? "Empty" : name;
}

INSTANTIATE_TEST_SUITE_P(Codes, DomCodeTest, ::testing::ValuesIn(kCodes), CodeName);

struct ModifierCase {
    const char* name;
    const char* code;
    unsigned modifiers;
    // A character's ASCII value, or 256 plus the scan code for a key that gives no character:
    // Alt+Q is 256 + 16 = 272. Ctrl+Q is 81 - 64 = 17, and 0 means no key.
    uint16_t expected;
};

// Each of the page's modifier bits reaches the keyboard as the modifier it stands for.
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
    // The code could not name the test as above, since several rows share KeyQ and names must
    // differ.
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modifiers, PageKeyTest, ::testing::ValuesIn(kModifiers), ModifierCaseName);

} // namespace
