// The text screen as the console writes to it: the cursor, the control characters and the
// scroll at the bottom.
#include "platform/host/chips/text_console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the character byte of each cell, skips the attribute after it, and cuts trailing blanks.
// For a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string Row(const host::TextConsole& console, int row)
{
    std::string text;
    for (int column = 0; column < host::kTextColumns; ++column)
        text += static_cast<char>(console.cells[(row * host::kTextColumns + column) * 2]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

void Write(host::TextConsole& console, const std::string& text)
{
    host::TextConsoleWrite(console, text.data(), text.size());
}

class TextConsoleTest : public testing::Test {
  protected:
    void SetUp() override { host::TextConsoleClear(console_); }
    host::TextConsole console_;
};

TEST_F(TextConsoleTest, ClearBlanksEveryCellInGreyOnBlack)
{
    for (int cell = 0; cell < host::kTextRows * host::kTextColumns; ++cell) {
        ASSERT_EQ(console_.cells[cell * 2], ' ');
        ASSERT_EQ(console_.cells[cell * 2 + 1], host::kTextAttribute);
    }
    EXPECT_EQ(console_.row, 0);
    EXPECT_EQ(console_.column, 0);
}

TEST_F(TextConsoleTest, CharactersMoveTheCursorAndControlsDoTheirOwn)
{
    // Backspace only moves: the blank overwrites b, the second backspace returns to column 1, and
    // c lands there.
    Write(console_, "Name: Ann\nab\b \bc");
    EXPECT_EQ(Row(console_, 0), "Name: Ann");
    EXPECT_EQ(Row(console_, 1), "ac");
    EXPECT_EQ(console_.row, 1);
    EXPECT_EQ(console_.column, 2);
    // X replaces a, the tab's blanks wipe the c, y lands in column 8, and the bell leaves the
    // cursor alone.
    Write(console_, "\rX\ty\a");
    EXPECT_EQ(Row(console_, 1), "X       y"); // the tab writes blanks up to column 8
    EXPECT_EQ(console_.column, 9);
}

TEST_F(TextConsoleTest, BackspaceStopsAtTheFirstColumn)
{
    Write(console_, "\b\bx");
    EXPECT_EQ(Row(console_, 0), "x");
}

TEST_F(TextConsoleTest, LongLinesWrapAndTheScreenScrollsAtTheBottom)
{
    for (int line = 0; line < host::kTextRows; ++line)
        Write(console_, "line " + std::to_string(line) + "\n");
    EXPECT_EQ(Row(console_, 0), "line 1");
    EXPECT_EQ(Row(console_, 23), "line 24");
    EXPECT_EQ(Row(console_, 24), "");
    // Eighty fill row 24; the other five wrap, which scrolls the full row up to 23.
    Write(console_, std::string(85, 'w'));
    EXPECT_EQ(Row(console_, 23), std::string(80, 'w'));
    EXPECT_EQ(Row(console_, 24), "wwwww");
    EXPECT_EQ(console_.row, 24);
    EXPECT_EQ(console_.column, 5);
}

} // namespace
