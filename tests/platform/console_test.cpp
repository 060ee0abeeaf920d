// The keyboard buffer, key waits in virtual time, and console output on the text screen.
#include <string>

#include "platform/console.h"
#include "platform/delay.h"
#include "platform/video.h"
#include "tests/platform/machine_fixture.h"

namespace {

using ConsoleTest = MachineTest;

// Feeds keys and text to the console and checks what comes back, in virtual time that moves only
// through delays, waits or repeated empty key tests. Keys come straight from a test, from an
// action scheduled for a later moment, or from the stall handler. Row reads one screen line back:
// each cell is a character byte and an attribute byte, hence the step of 2, and a blank line gives
// an empty string because npos + 1 wraps to 0.
std::string Row(int row)
{
    std::string text;
    for (int column = 0; column < 80; ++column)
        text += static_cast<char>(host::TextCells()[(row * 80 + column) * 2]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenTheScanCode)
{
    EXPECT_FALSE(ConsoleKeyWaiting());
    host::PushKey('a');
    host::PushKey(256 + 72);
    host::PushKey(13);
    EXPECT_TRUE(ConsoleKeyWaiting());
    // Three pushes give four codes, as 256 + 72 is read as 0 and then 72.
    for (const int code : {int{'a'}, 0, 72, 13})
        EXPECT_EQ(ConsoleReadCode(), code);
    EXPECT_FALSE(ConsoleKeyWaiting());
}

TEST_F(ConsoleTest, BufferTakesALongLineAndRefusesWhatDoesNotFit)
{
    int stored = 0;
    while (host::PushKey('x'))
        ++stored;
    EXPECT_GE(stored, 256);
    EXPECT_FALSE(host::PushKey(0)); // no key has the value 0
}

TEST_F(ConsoleTest, BusyWaitForAKeyJumpsToTheNextScheduledAction)
{
    host::ScheduleAt(1 * kSecond, [] {});
    host::ScheduleAt(3 * kSecond, [] { host::PushKey('k'); });
    EXPECT_FALSE(ConsoleKeyWaiting()); // the first test that finds nothing moves no time
    EXPECT_EQ(host::NowNanoseconds(), 0u);
    // A second empty test in a row jumps to the action at 1 s, which brings no key; the third
    // jumps to 3 s and finds one.
    EXPECT_FALSE(ConsoleKeyWaiting());
    EXPECT_EQ(host::NowNanoseconds(), 1 * kSecond);
    EXPECT_TRUE(ConsoleKeyWaiting());
    EXPECT_EQ(host::NowNanoseconds(), 3 * kSecond);
}

TEST_F(ConsoleTest, KeyTestsBetweenDelaysMoveNoTime)
{
    host::ScheduleAt(5 * kSecond, [] { host::PushKey('k'); });
    for (int pass = 0; pass < 100; ++pass) {
        EXPECT_FALSE(ConsoleKeyWaiting());
        // The delay between tests keeps them from counting as a busy wait, so 100 passes of 2 ms
        // end at 200 ms, not at the key's 5 s.
        DelayMilliseconds(2);
    }
    EXPECT_EQ(host::NowNanoseconds(), 200 * kMillisecond);
}

TEST_F(ConsoleTest, ReadWaitsForTheScheduledKey)
{
    host::ScheduleAt(2500 * kMillisecond, [] { host::PushKey(27); });
    EXPECT_EQ(ConsoleReadCode(), 27);
    EXPECT_EQ(host::NowNanoseconds(), 2500 * kMillisecond);
}

TEST_F(ConsoleTest, WaitWithNothingScheduledEndsTheProcessWithAMessage)
{
    // The read runs in a child process, so its exit does not end the test run.
    EXPECT_EXIT(ConsoleReadCode(), ::testing::ExitedWithCode(3), "waits for a key");
}

TEST_F(ConsoleTest, StallHandlerMayBringAKey)
{
    host::SetStallHandler([] { host::PushKey('s'); });
    EXPECT_EQ(ConsoleReadCode(), 's');
}

TEST_F(ConsoleTest, OutputGoesToTheTranscriptAndTheTextCells)
{
    ConsolePrintf("Name: %s\n", "Ann");
    // Backspace, space, backspace blanks the b and leaves the cursor on column 1, where the next c
    // lands. The transcript keeps every byte sent.
    ConsolePrintf("ab%c %c", 8, 8); // the echo that takes a character back off the line
    ConsolePrintf("c");
    EXPECT_EQ(host::ConsoleTranscript(), "Name: Ann\nab\b \bc");
    EXPECT_EQ(Row(0), "Name: Ann");
    EXPECT_EQ(Row(1), "ac");
    const host::TextCursor cursor = host::TextCursorPosition();
    EXPECT_EQ(cursor.row, 1);
    EXPECT_EQ(cursor.column, 2);
    EXPECT_EQ(host::TextCells()[1], 0x07);
}

TEST_F(ConsoleTest, ModeSetClearsTheTextScreen)
{
    ConsolePrintf("gone");
    BiosSetVideoMode(3);
    EXPECT_EQ(Row(0), "");
    EXPECT_EQ(host::TextCursorPosition().column, 0);
    EXPECT_EQ(BiosGetVideoMode(), 3);
}

} // namespace
