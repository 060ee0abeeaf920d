/*
 * Checks a scroller that moves one line of text leftwards through a band of the screen, one pixel
 * per step. Creating it pads the text with blanks and works out the line's width in pixels; each
 * step lowers the offset by 1, draws the line there and pauses. When the offset reaches minus the
 * width, it returns to 0 and the cycle starts again. The tests step to a chosen offset and compare
 * screen bytes with the test font's pixels.
 */
#include "text/scroller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/texts.h"
#include "platform/host/machine/fault_controls.h"
#include "platform/host/machine/machine.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "tests/text/test_font.h"

namespace {

constexpr int kRow = 83;
// 20 blanks of 16 columns make 320, the screen's width, so at offset 0 the text starts just past
// the right edge.
const std::string kLeadIn(20, ' ');

// The scrollers keep a pointer to the font view they are given, so the font lives in the fixture
// and outlasts the scroller of each test.
class ScrollerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host::ResetMachine();
        baseline_ = host::LiveBlocks();
        std::memset(FrameBuffer(), kUntouched, kScreenWidth * kScreenHeight);
    }
    uint8_t Pixel(int row, int column) const
    {
        return host::DisplayMemory()[row * kScreenWidth + column];
    }
    // Returns a copy, because DisplayMemory() points at live bytes that the next step may change.
    std::vector<uint8_t> Screen() const
    {
        return {host::DisplayMemory(), host::DisplayMemory() + kScreenWidth * kScreenHeight};
    }
    TestFont font_;
    uint32_t baseline_ = 0;
};

TEST_F(ScrollerTest, CreateFramesTheTextWithBlanks)
{
    struct Case {
        std::string text;
        std::string line;
    };
    const std::string longText(2000, 'X');
    // The longest line is 20 + 1002 + 1 = 1023 characters, or 1,024 bytes with the terminator. A
    // text of 1002 therefore fits whole, and one of 2000 is cut to the same length.
    const Case cases[] = {
        {"", kLeadIn + " "},
        {"AB", kLeadIn + "AB "},
        {RosterText, kLeadIn + RosterText + " "},
        {std::string(1002, 'Y'), kLeadIn + std::string(1002, 'Y') + " "},
        // Cut to fit the buffer, still ending in the blank that wipes the band behind it.
        {longText, kLeadIn + std::string(1002, 'X') + " "},
    };
    for (const Case& c : cases) {
        Scroller scroller;
        ASSERT_EQ(ScrollerCreate(&scroller, c.text.c_str(), &font_.view(), kRow), &scroller);
        EXPECT_EQ(std::string(scroller.text), c.line) << "text of " << c.text.size();
        EXPECT_EQ(scroller.offset, 0);
        EXPECT_EQ(scroller.row, kRow);
        EXPECT_EQ(scroller.font, &font_.view());
        EXPECT_EQ(scroller.pixelWidth, static_cast<int>(c.line.size()) * 16);
    }
    EXPECT_EQ(host::LiveBlocks(), baseline_) << "a given record allocates nothing";
}

TEST_F(ScrollerTest, CreateAllocatesWhenGivenNullAndAnswersNullWhenThatFails)
{
    Scroller* scroller = ScrollerCreate(nullptr, "AB", &font_.view(), kRow);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(host::LiveBlocks(), baseline_ + 1);
    MemoryRelease(scroller);
    host::FailAllocation(1);
    EXPECT_EQ(ScrollerCreate(nullptr, "AB", &font_.view(), kRow), nullptr);
    EXPECT_EQ(host::LiveBlocks(), baseline_);
}

// The offset drops before the draw. A is character 20 of the line, so at offset -1 it starts at 20
// * 16 - 1 = 319 and shows only its first column.
TEST_F(ScrollerTest, FirstStepDrawsAtMinusOneThenPauses2Ms)
{
    Scroller scroller;
    ScrollerCreate(&scroller, "AB", &font_.view(), kRow);
    const uint64_t start = host::NowNanoseconds();
    ScrollerStep(&scroller);
    EXPECT_EQ(host::NowNanoseconds() - start, 2000000u);
    EXPECT_EQ(scroller.offset, -1);
    for (int r = 0; r < 18; ++r) {
        EXPECT_EQ(Pixel(kRow + r, 0), kUntouched) << "column 0 is never drawn";
        for (int column = 1; column < 319; ++column) {
            ASSERT_EQ(Pixel(kRow + r, column), 0) << "lead-in, row " << r << " column " << column;
        }
        EXPECT_EQ(Pixel(kRow + r, 319), TestFont::Pixel('A', r, 0));
    }
    for (int column = 0; column < kScreenWidth; ++column) {
        ASSERT_EQ(Pixel(kRow + 18, column), kUntouched) << "the band's 19th row is never drawn";
    }
}

TEST_F(ScrollerTest, StepAtMinusPixelWidthDrawsNothingAndRestarts)
{
    Scroller scroller;
    ScrollerCreate(&scroller, "AB", &font_.view(), kRow);
    const int pixelWidth = scroller.pixelWidth;
    // The line has 23 cells, so pixelWidth is 368 and these 367 steps stop one short of the
    // restart.
    for (int step = 1; step < pixelWidth; ++step) {
        ScrollerStep(&scroller);
    }
    ASSERT_EQ(scroller.offset, 1 - pixelWidth);
    // Clears what the earlier steps drew, so that a write by the restarting step would show.
    std::memset(FrameBuffer(), kUntouched, kScreenWidth * kScreenHeight);
    const std::vector<uint8_t> before = Screen();
    ScrollerStep(&scroller);
    EXPECT_EQ(scroller.offset, 0);
    EXPECT_EQ(Screen(), before) << "the line lies wholly left of the screen";

    ScrollerStep(&scroller);
    EXPECT_EQ(scroller.offset, -1);
    EXPECT_EQ(Pixel(kRow, 318), 0);
    EXPECT_EQ(Pixel(kRow, 319), TestFont::Pixel('A', 0, 0));
}

TEST_F(ScrollerTest, StepDrawsTheCellsPartlyLeftOfTheScreen)
{
    struct Case {
        int steps;
        std::vector<Span> spans; // the rest of the row stays untouched
    };
    // After n steps the offset is -n and A starts at 320 - n. With 325 steps that is -5, so column
    // 1 shows glyph column 6, B starts at 11 and the closing blank at 27. At 352 only that blank
    // is left, with its first column hidden in column 0.
    const Case cases[] = {
        {325, {{1, 10, 'A', 6}, {11, 26, 'B', 0}, {27, 42, 0, 0}}},
        {336, {{1, 15, 'B', 1}, {16, 31, 0, 0}}},
        {337, {{1, 14, 'B', 2}, {15, 30, 0, 0}}},
        {352, {{1, 15, 0, 1}}},
    };
    for (const Case& c : cases) {
        Scroller scroller;
        ScrollerCreate(&scroller, "AB", &font_.view(), kRow);
        // Stops one step early, so that the screen can be refilled and the last step's drawing
        // judged alone.
        for (int step = 1; step < c.steps; ++step) {
            ScrollerStep(&scroller);
        }
        std::memset(FrameBuffer(), kUntouched, kScreenWidth * kScreenHeight);
        ScrollerStep(&scroller);
        for (int column = 0; column < kScreenWidth; ++column) {
            uint8_t expected = kUntouched;
            // A code of -1 means no span covers the column, which differs from 0, a blank cell
            // that must be written as 0.
            int glyphColumn = 0, code = -1;
            for (const Span& span : c.spans) {
                if (column >= span.firstColumn && column <= span.lastColumn) {
                    code = span.code;
                    glyphColumn = span.glyphColumnAtFirst + column - span.firstColumn;
                }
            }
            for (int r = 0; r < 18; ++r) {
                if (code >= 0) {
                    expected = code == 0 ? 0 : TestFont::Pixel(code, r, glyphColumn);
                }
                ASSERT_EQ(Pixel(kRow + r, column), expected)
                    << c.steps << " steps: row " << r << ", column " << column;
            }
        }
    }
}

TEST_F(ScrollerTest, OneCycleTakesPixelWidthSteps)
{
    struct Case {
        std::string text;
        int steps;
    };
    const Case cases[] = {{"", 336}, {"AB", 368}, {RosterText, (21 + 191) * 16}};
    for (const Case& c : cases) {
        Scroller scroller;
        ScrollerCreate(&scroller, c.text.c_str(), &font_.view(), kRow);
        int steps = 0;
        // The offset is 0 before the first step too, so the test comes after the step. The limit
        // lies above the longest cycle, (21 + 191) * 16 = 3392, and ends the loop if the offset
        // never returns to 0.
        do {
            ScrollerStep(&scroller);
            ++steps;
        } while (scroller.offset != 0 && steps <= 4000);
        EXPECT_EQ(steps, c.steps) << "text of " << c.text.size();
    }
}

TEST_F(ScrollerTest, EmptyTextKeepsTheBandBlank)
{
    Scroller scroller;
    ScrollerCreate(&scroller, "", &font_.view(), kRow);
    // The 21 blanks are 336 pixels wide, so this is one full cycle. The screen isn't refilled
    // between steps: as the line moves off, the columns to its right must keep the 0 written
    // earlier.
    for (int step = 0; step < 336; ++step) {
        ScrollerStep(&scroller);
        for (int r = 0; r < 18; ++r) {
            for (int column = 1; column < kScreenWidth; ++column) {
                ASSERT_EQ(Pixel(kRow + r, column), 0) << "step " << step;
            }
        }
    }
}

} // namespace
