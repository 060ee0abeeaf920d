/*
 * Checks line editing and key reading on a virtual PC that is reset for each case. Keys are queued
 * first, then ReadLine consumes them, and the test compares the returned length, the buffer and
 * the console transcript. The cases form a table that one parameterized test runs; two separate
 * tests cover the prompt and the key codes.
 */
#include "form/line_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "form/key_codes.h"
#include "form_test_machine.h"
#include "platform/host/machine/machine.h"

namespace {

constexpr uint16_t kTab = 9;
constexpr uint16_t kF1 = ExtendedKey(59);

// The capacity counts the terminating zero, so a capacity of 4 holds at most three characters. An
// erased character shows in the echo as \b, blank, \b: back, overwrite, back again.
struct LineCase {
    const char* name;
    std::vector<uint16_t> keys;
    uint16_t capacity;
    std::string line;
    std::string echo; // what the console shows after the prompt
};

class ReadLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, CollectsTheLineAndEchoesIt)
{
    const LineCase& c = GetParam();
    form_test::ResetQuietMachine();
    std::vector<uint16_t> keys = c.keys;
    keys.push_back('!'); // must stay waiting: the line ends at its Enter
    form_test::TypeKeys(keys);

    // Guard bytes behind the capacity show a line that overruns the buffer.
    char buffer[1100];
    std::memset(buffer, '#', sizeof buffer);
    const uint16_t length = ReadLine("Nick: ", buffer, c.capacity);

    EXPECT_EQ(length, c.line.size());
    EXPECT_EQ(std::string(buffer), c.line);
    // With capacity 4, bytes 4 to 1099 must still be '#'. The largest capacity in the table, 1024,
    // leaves 76 guard bytes.
    for (size_t i = c.capacity; i < sizeof buffer; ++i) {
        ASSERT_EQ(buffer[i], '#') << "written past the capacity at " << i;
    }
    EXPECT_EQ(host::ConsoleTranscript(), "Nick: " + c.echo);
    // Getting '!' here proves that ReadLine took the Enter and nothing after it.
    EXPECT_EQ(ReadKey(), '!');
}

// Turns plain ASCII text into key codes and adds the tail, Enter unless the case needs other keys.
std::vector<uint16_t> Keys(const std::string& text, std::vector<uint16_t> tail = {kKeyEnter})
{
    std::vector<uint16_t> keys(text.begin(), text.end());
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
}

// In the full-line case with capacity 3, 'c' is dropped, Backspace removes 'b', 'd' takes its
// place and 'e' is dropped, which leaves "ad".
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLineTest,
    testing::Values(
        LineCase{"EnterFirst", {kKeyEnter}, 1024, "", "\n"},
        LineCase{"BackspaceTakesBackTheLastCharacter",
                 {'a', 'b', kKeyBackspace, 'c', kKeyEnter},
                 1024,
                 "ac",
                 "ab\b \bc\n"},
        LineCase{
            "BackspaceOnAnEmptyLineDoesNothing", {kKeyBackspace, 'x', kKeyEnter}, 1024, "x", "x\n"},
        LineCase{"BackspaceDownToEmptyAndBeyond",
                 {'a', 'b', kKeyBackspace, kKeyBackspace, kKeyBackspace, kKeyEnter},
                 1024,
                 "",
                 "ab\b \b\b \b\n"},
        LineCase{"BlankToSmallZAreCharacters", Keys(" Az{0"), 1024, " Az0", " Az0\n"},
        LineCase{"OtherKeysAreIgnoredWithoutEcho",
                 {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kF1, kKeyEsc, kTab, 31, 123, 124, 125, 126,
                  127, 200, 255, 'q', kKeyEnter},
                 1024,
                 "q",
                 "q\n"},
        LineCase{"AFullLineTakesNoMoreCharacters", Keys("abcde"), 4, "abc", "abc\n"},
        LineCase{"BackspaceMakesRoomInAFullLine", Keys("abc", {kKeyBackspace, 'd', 'e', kKeyEnter}),
                 3, "ad", "ab\b \bd\n"},
        LineCase{"ABufferOfOneHoldsOnlyTheEmptyLine", Keys("ab"), 1, "", "\n"},
        LineCase{"TheFormsBufferHolds1023Characters", Keys(std::string(1030, 'w')), 1024,
                 std::string(1023, 'w'), std::string(1023, 'w') + "\n"}),
    [](const testing::TestParamInfo<LineCase>& testCase) {
        // The name becomes part of the test's name, so it must be unique and hold only letters,
        // digits or underscores.
        return std::string(testCase.param.name);
    });

TEST(ReadLinePrompt, IsPrintedAsItStands)
{
    form_test::ResetQuietMachine();
    host::PushKey(kKeyEnter);
    char buffer[8];
    // The percent signs would be altered if the prompt were used as a format string.
    ReadLine("100%s %d: ", buffer, sizeof buffer);
    EXPECT_EQ(host::ConsoleTranscript(), "100%s %d: \n");
}

TEST(ReadKey, FoldsExtendedKeysIntoOneCode)
{
    form_test::ResetQuietMachine();
    // 255 is the highest plain code; the extended ones lie above it, so the two kinds cannot be
    // confused.
    const uint16_t keys[] = {'a',      kKeyEnter, kKeyEsc,   255, kKeyUp,
                             kKeyDown, kKeyLeft,  kKeyRight, kF1, 256 + 133};
    for (uint16_t key : keys) {
        host::PushKey(key);
    }
    for (uint16_t key : keys) {
        EXPECT_EQ(ReadKey(), key);
    }
}

} // namespace
