/*
 * Checks the value a PC key gives under a set of modifiers, and the scan code it carries. A table
 * of single cases settles which modifier or lock wins, one named test per row; loops then walk the
 * letter, digit, keypad and function key families by enum arithmetic; the last test holds the
 * value lookup against the scan code lookup. Expected values below 256 are plain codes, 0 means
 * that the key gives nothing, and 256 plus a code stands for an extended key.
 */
#include "platform/host/chips/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::PcKey;

constexpr uint16_t Ext(uint16_t code)
{
    // The sum is an int by promotion, hence the cast back to 16 bits; Ext(72) is 328.
    return static_cast<uint16_t>(256 + code);
}

// Steps by the enum's underlying number, so it lands on the right key only while a family's
// enumerators are consecutive: ten steps from kF1 must be kF11.
PcKey KeyAfter(PcKey first, int steps)
{
    return static_cast<PcKey>(static_cast<int>(first) + steps);
}

struct ValueCase {
    const char* name;
    PcKey key;
    // Held keys and active locks share this one set of flags, ORed together; 0 is none of them.
    unsigned modifiers;
    uint16_t expected;
};

// Which modifier wins, and which lock touches which keys.
const ValueCase kValues[] = {
    {"Plain", PcKey::kQ, 0, 'q'},
    {"Shift", PcKey::kQ, host::kPcShift, 'Q'},
    {"CapsLock", PcKey::kQ, host::kPcCapsLock, 'Q'},
    {"ShiftUndoesCapsLock", PcKey::kQ, host::kPcCapsLock | host::kPcShift, 'q'},
    {"CtrlWinsOverShift", PcKey::kQ, host::kPcCtrl | host::kPcShift, 17},
    {"AltWinsOverCtrl", PcKey::kQ, host::kPcAlt | host::kPcCtrl, Ext(16)},
    {"CapsLockLeavesDigits", PcKey::kDigit2, host::kPcCapsLock, '2'},
    {"ShiftedDigit", PcKey::kDigit2, host::kPcShift, '@'},
    {"CtrlDigitGivesNothing", PcKey::kDigit1, host::kPcCtrl, 0},
    {"NumLockLeavesLetters", PcKey::kA, host::kPcNumLock, 'a'},
    {"KeypadWithoutNumLockIsTheCursorKey", PcKey::kKeypad8, 0, Ext(72)},
    {"KeypadWithNumLockIsTheDigit", PcKey::kKeypad8, host::kPcNumLock, '8'},
    {"KeypadShiftedIsTheDigit", PcKey::kKeypad8, host::kPcShift, '8'},
    {"ShiftUndoesNumLock", PcKey::kKeypad8, host::kPcNumLock | host::kPcShift, Ext(72)},
    {"CapsLockLeavesTheKeypad", PcKey::kKeypad1, host::kPcCapsLock, Ext(79)},
    {"KeypadFiveWithoutNumLockGivesNothing", PcKey::kKeypad5, 0, 0},
    {"ShiftLeavesTheArrows", PcKey::kUp, host::kPcShift, Ext(72)},
    {"CtrlArrow", PcKey::kLeft, host::kPcCtrl, Ext(115)},
    {"ShiftTab", PcKey::kTab, host::kPcShift, Ext(15)},
    {"CtrlEnter", PcKey::kEnter, host::kPcCtrl, 10},
    {"KeypadEnter", PcKey::kKeypadEnter, 0, 13},
    {"AltEscape", PcKey::kEscape, host::kPcAlt, Ext(1)},
    {"F11HasACodeOfItsOwn", PcKey::kF11, 0, Ext(133)},
};

class PcKeyValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(PcKeyValueTest, GivesTheBiosValue)
{
    EXPECT_EQ(host::PcKeyValue(GetParam().key, GetParam().modifiers), GetParam().expected);
}

// GoogleTest appends this to the test's name, so the rows' names must be unique and free of spaces
// and punctuation.
std::string ValueCaseName(const testing::TestParamInfo<ValueCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modifiers, PcKeyValueTest, testing::ValuesIn(kValues), ValueCaseName);

// The frontends count through the families, so each must run in order.
TEST(PcKeyFamilies, RunInOrder)
{
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(host::PcKeyValue(KeyAfter(PcKey::kA, i), 0), 'a' + i);
        // Ctrl numbers the letters from 1: Q is 16 steps after A and gives 17, as in the table.
        EXPECT_EQ(host::PcKeyValue(KeyAfter(PcKey::kA, i), host::kPcCtrl), 1 + i);
    }
    // The zero keys are checked by name below, so nothing here depends on where they stand in the
    // enum.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(host::PcKeyValue(KeyAfter(PcKey::kDigit1, i), 0), '1' + i);
        EXPECT_EQ(host::PcKeyValue(KeyAfter(PcKey::kKeypad1, i), host::kPcNumLock), '1' + i);
    }
    EXPECT_EQ(host::PcKeyValue(PcKey::kDigit0, 0), '0');
    EXPECT_EQ(host::PcKeyValue(PcKey::kKeypad0, host::kPcNumLock), '0');
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(host::PcKeyValue(KeyAfter(PcKey::kF1, i), 0), Ext(59 + i));
    // F11 breaks the run: F10 gives Ext(68), but the next is Ext(133), not Ext(69).
    EXPECT_EQ(host::PcKeyValue(KeyAfter(PcKey::kF1, 10), 0), Ext(133));
    EXPECT_EQ(host::PcKeyValue(KeyAfter(PcKey::kF1, 11), 0), Ext(134));
}

// Alt with a letter reports the letter's own scan code, and so do the cursor keys and F1 to
// F10 without a modifier: the two columns of the table hold each other to account.
TEST(PcKeyScanCode, AgreesWithTheCodesThatReportIt)
{
    for (int i = 0; i < 26; ++i) {
        const PcKey letter = KeyAfter(PcKey::kA, i);
        EXPECT_EQ(host::PcKeyValue(letter, host::kPcAlt), Ext(host::PcKeyScanCode(letter)));
    }
    const PcKey reportingTheirOwn[] = {
        PcKey::kHome, PcKey::kUp,       PcKey::kPageUp, PcKey::kLeft,   PcKey::kRight, PcKey::kEnd,
        PcKey::kDown, PcKey::kPageDown, PcKey::kInsert, PcKey::kDelete, PcKey::kF1,    PcKey::kF10};
    for (const PcKey key : reportingTheirOwn)
        EXPECT_EQ(host::PcKeyValue(key, 0), Ext(host::PcKeyScanCode(key)));
    // Where the BIOS code is not the scan code.
    EXPECT_EQ(host::PcKeyScanCode(PcKey::kF11), 87);
    EXPECT_EQ(host::PcKeyScanCode(PcKey::kF12), 88);
    EXPECT_EQ(host::PcKeyScanCode(PcKey::kDigit1), 2);
    // Zero follows nine in the digit row, so its code is nine above that of 1.
    EXPECT_EQ(host::PcKeyScanCode(PcKey::kDigit0), 11);
    EXPECT_EQ(host::PcKeyScanCode(PcKey::kSpace), 57);
    // The keypad's keys share the scan codes of the grey keys beside them.
    EXPECT_EQ(host::PcKeyScanCode(PcKey::kKeypad7), host::PcKeyScanCode(PcKey::kHome));
    EXPECT_EQ(host::PcKeyScanCode(PcKey::kKeypadEnter), host::PcKeyScanCode(PcKey::kEnter));
}

} // namespace
