// The DOS build's strtol and snprintf, against the host's C library. The host's long is
// 64 bits and the DOS build's 32, so the overflow cases are those of the host's width: the
// code clamps at LONG_MAX and LONG_MIN of whichever build it is in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/libc/libc.h"

namespace {

// Runs doslibc_strtol and doslibc_snprintf beside the host's functions on the same input and
// compares the results. A strtol case is a text and a base, and both the value and the end pointer
// must agree. A format case is a function that takes the printer as an argument, so one set of
// arguments goes through both printers. Formatted returns the count and the whole buffer as one
// string, which lets a single comparison cover the return value, the cut and the bytes beyond it.
struct ParseCase {
    const char* name;
    const char* text;
    int base;
};

class StrtolTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrtolTest, GivesTheHostsValueAndEnd)
{
    const ParseCase& c = GetParam();
    char* oursEnd = nullptr;
    char* hostsEnd = nullptr;
    EXPECT_EQ(doslibc_strtol(c.text, &oursEnd, c.base), std::strtol(c.text, &hostsEnd, c.base));
    // The end is compared as a distance from the text: "19" in base 8 stops at 1, before the 9,
    // and "  -x" gives 0, since blanks and a sign without digits are not consumed.
    EXPECT_EQ(oursEnd - c.text, hostsEnd - c.text);
}

// "0xg" reads as the lone zero, with the end on the x. On overflow the value clamps but the digits
// are still consumed, so the 30-digit case ends on its z.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrtolTest,
    ::testing::Values(
        ParseCase{"Decimal", "7", 10}, ParseCase{"Hexadecimal", "220", 16},
        ParseCase{"HexLettersEitherCase", "aBcD", 16},
        ParseCase{"StopsAtTheFirstNonDigit", "5 T4", 10},
        ParseCase{"DigitTooLargeForTheBase", "19", 8}, ParseCase{"LeadingBlanks", " \t\n42", 10},
        ParseCase{"Minus", "-17x", 10}, ParseCase{"Plus", "+17", 10},
        ParseCase{"NoDigitsLeavesTheEndAtTheStart", "  -x", 10}, ParseCase{"Empty", "", 16},
        ParseCase{"HexPrefix", "0x1F", 16}, ParseCase{"HexPrefixWithoutDigits", "0xg", 16},
        ParseCase{"BaseZeroHex", "0X2a", 0}, ParseCase{"BaseZeroOctal", "017", 0},
        ParseCase{"BaseZeroDecimal", "99", 0}, ParseCase{"BaseZeroLoneZero", "0", 0},
        ParseCase{"Base36", "zz", 36}, ParseCase{"Base2", "1011", 2},
        ParseCase{"LargestValue", "9223372036854775807", 10},
        ParseCase{"SmallestValue", "-9223372036854775808", 10},
        ParseCase{"OverflowClampsHigh", "9223372036854775808", 10},
        ParseCase{"OverflowClampsLow", "-99999999999999999999", 10},
        ParseCase{"OverflowStillReadsEveryDigit", "123456789012345678901234567890z", 10},
        ParseCase{"HexOverflow", "4294967301FFFFFFFFFFFFFFFFFFFF", 16}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The host leaves the end unset for a base it does not know; ours points it at the start.
TEST(StrtolBaseTest, ABaseOutsideTwoTo36ReadsNothing)
{
    const char text[] = "12";
    for (int base : {1, 37, -16}) {
        // Null at first, so the check against text shows that the call did set the end.
        char* end = nullptr;
        EXPECT_EQ(doslibc_strtol(text, &end, base), 0) << base;
        EXPECT_EQ(end, text) << base;
    }
}

// The format member is a plain function pointer, so the lambdas in the table must capture nothing.
struct FormatCase {
    const char* name;
    std::string (*format)(int (*print)(char*, size_t, const char*, ...), size_t size);
};

// Each case formats with the function given, into a buffer of the size given.
template <typename... Arguments>
std::string Formatted(int (*print)(char*, size_t, const char*, ...), size_t size,
                      const char* format, Arguments... arguments)
{
    // The buffer is filled with # and returned whole, so a write past size shows. "DUDE.app" at
    // size 5 gives a count of 8, then "DUDE", the terminator and 59 # marks.
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    // Size 0 goes with a null buffer: the count must still be that of the full text, and the #
    // marks stay.
    const int count = print(size == 0 ? nullptr : buffer, size, format, arguments...);
    return std::to_string(count) + "|" + std::string(buffer, sizeof buffer);
}

const FormatCase kFormatCases[] = {
    {"PlainText", [](auto print, size_t size) { return Formatted(print, size, "no conversions"); }},
    {"String", [](auto print, size_t size) { return Formatted(print, size, "%s.app", "DUDE"); }},
    {"EmptyString", [](auto print, size_t size) { return Formatted(print, size, "[%s]", ""); }},
    {"StringWithPrecision",
     [](auto print, size_t size) { return Formatted(print, size, "%.*s|", 3, "abcdef"); }},
    {"PrecisionLongerThanTheString",
     [](auto print, size_t size) { return Formatted(print, size, "%.*s|", 9, "ab"); }},
    {"FixedPrecision",
     [](auto print, size_t size) { return Formatted(print, size, "%.2s", "xyz"); }},
    {"Characters",
     [](auto print, size_t size) { return Formatted(print, size, "%c %c%c", 8, 'A', 'z'); }},
    {"Numbers",
     [](auto print, size_t size) {
         // The smallest int is written as a subtraction because 2147483648 does not fit an int,
         // and %d needs an int argument.
         return Formatted(print, size, "%d %d %u %x %d", 0, -2147483647 - 1, 4000000000u, 0xBEEFu,
                          70);
     }},
    {"Percent", [](auto print, size_t size) { return Formatted(print, size, "100%%"); }},
    {"AnswerLine",
     [](auto print, size_t size) { return Formatted(print, size, "%s: %s\n", "City: ", "Oulu"); }},
};

class SnprintfTest : public ::testing::TestWithParam<std::tuple<FormatCase, size_t>> {};

TEST_P(SnprintfTest, CountsAndCutsAsTheHostDoes)
{
    const auto& [c, size] = GetParam();
    EXPECT_EQ(c.format(doslibc_snprintf, size), c.format(std::snprintf, size));
}

// Every format runs at every size: 0 writes nothing, 1 has room for the terminator alone, 5 cuts
// the longer texts, and 64 holds each of them whole.
INSTANTIATE_TEST_SUITE_P(Cases, SnprintfTest,
                         ::testing::Combine(::testing::ValuesIn(kFormatCases),
                                            ::testing::Values(size_t(0), size_t(1), size_t(5),
                                                              size_t(64))),
                         [](const auto& testCase) {
                             // The size goes into the name because test names must be unique: the
                             // case String gives String_Size0 up to String_Size64.
                             return std::string(std::get<0>(testCase.param).name) + "_Size" +
                                    std::to_string(std::get<1>(testCase.param));
                         });

} // namespace
