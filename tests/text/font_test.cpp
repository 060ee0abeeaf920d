/*
 * Checks string drawing and the life of a font view against a host machine whose display memory
 * and live block count can be read back. The drawing tests fill the screen with a marker byte,
 * draw, then compare screen bytes with the glyph pixels that should have landed there. The view
 * tests compare the block count with one taken before the view was made, which tells borrowed
 * glyphs from owned ones.
 */
#include "text/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/builtin_font.h"
#include "platform/host/machine/fault_controls.h"
#include "platform/host/machine/machine.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "tests/text/test_font.h"

namespace {

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host::ResetMachine();
        std::memset(FrameBuffer(), kUntouched, kScreenWidth * kScreenHeight);
    }
};

// One string drawn at x and the columns it must fill. Span ends are inclusive and columns outside
// the spans must stay untouched, so an empty list means nothing is drawn. The text is a
// std::string so that a case can carry bytes past a terminator.
struct ClipCase {
    const char* name;
    std::string text;
    int x;
    std::vector<Span> spans;
};

// Every screen byte must be the span's glyph pixel, 0 for a blank cell, or untouched.
void ExpectScreen(const ClipCase& c, int y)
{
    const uint8_t* screen = host::DisplayMemory();
    for (int row = 0; row < kScreenHeight; ++row) {
        for (int column = 0; column < kScreenWidth; ++column) {
            uint8_t expected = kUntouched;
            // Only glyph rows 0 to 17 are expected, though the test font has 19: with y = 60 the
            // cells cover screen rows 60 to 77 and row 78 must be untouched.
            const int glyphRow = row - y;
            for (const Span& span : c.spans) {
                if (glyphRow >= 0 && glyphRow < 18 && column >= span.firstColumn &&
                    column <= span.lastColumn) {
                    // A cut cell starts inside its glyph: for the span {1, 11, 'B', 5}, screen
                    // column 3 takes glyph column 5 + 3 - 1 = 7.
                    const int glyphColumn = span.glyphColumnAtFirst + column - span.firstColumn;
                    expected =
                        span.code == 0 ? 0 : TestFont::Pixel(span.code, glyphRow, glyphColumn);
                }
            }
            // ASSERT_EQ leaves only this helper, so a wrong pixel ends the current case and the
            // caller goes on with the next.
            ASSERT_EQ(screen[row * kScreenWidth + column], expected)
                << c.name << ": row " << row << ", column " << column;
        }
    }
}

TEST_F(FontTest, DrawStringClipsAtBothEdges)
{
    // Cells are 16 columns wide and column 0 is never drawn. At x = -40 the cells start at -40,
    // -24, -8 and 8, so C shows from column 1 with glyph column 9. The text with Z after its
    // terminator also starts at -40: a draw that skipped hidden cells without looking for the end
    // would show a Z there.
    const ClipCase cases[] = {
        {"empty text", "", 40, {}},
        {"two cells", "AB", 100, {{100, 115, 'A', 0}, {116, 131, 'B', 0}}},
        {"lower case", "zq", 100, {{100, 115, 'Z', 0}, {116, 131, 'Q', 0}}},
        {"column 0 kept", "A", 0, {{1, 15, 'A', 1}}},
        {"first cell wholly left", "AB", -20, {{1, 11, 'B', 5}}},
        {"cell ending on column 0", "AB", -16, {{1, 15, 'B', 1}}},
        {"right edge", "ABC", 310, {{310, 319, 'A', 0}}},
        {"cell ending on the edge", "ABC", 288, {{288, 303, 'A', 0}, {304, 319, 'B', 0}}},
        {"start at 320", "AB", 320, {}},
        {"far left then on", "ABCD", -40, {{1, 7, 'C', 9}, {8, 23, 'D', 0}}},
        {"no glyph above the range",
         "A~A",
         50,
         {{50, 65, 'A', 0}, {66, 81, 0, 0}, {82, 97, 'A', 0}}},
        {"no glyph below the range",
         std::string("\x1f") + "\xe9" + "A",
         50,
         {{50, 65, 0, 0}, {66, 81, 0, 0}, {82, 97, 'A', 0}}},
        {"blank cell clipped", "~", 310, {{310, 319, 0, 0}}},
        {"text ending left of the screen", std::string("A\0ZZZZ", 6), -40, {}},
        {"long line far left",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
         -389,
         {{1, 10, 'Y', 6}, {11, 26, 'Z', 0}}},
    };
    TestFont font;
    const int y = 60;
    for (const ClipCase& c : cases) {
        std::memset(FrameBuffer(), kUntouched, kScreenWidth * kScreenHeight);
        FontDrawString(&font.view(), c.text.c_str(), static_cast<int16_t>(c.x), y);
        ExpectScreen(c, y);
    }
}

TEST_F(FontTest, NullGlyphDrawsBlankCell)
{
    TestFont font;
    // Codes start at 32, so 'B' is slot 34. Its cell must still take 16 columns and wipe them to
    // 0, which puts the second A at 82.
    font.view().glyphs['B' - 32] = nullptr;
    FontDrawString(&font.view(), "ABA", 50, 10);
    ExpectScreen({"null entry", "ABA", 50, {{50, 65, 'A', 0}, {66, 81, 0, 0}, {82, 97, 'A', 0}}},
                 10);
}

TEST_F(FontTest, FewerGlyphsThanSlotsReadNothingPastTheCount)
{
    TestFont font;
    // The quote is code 34, slot 2, just past this count. TestFont has put a real glyph in that
    // slot, so a blank cell proves that the count was obeyed.
    font.view().header.glyphCount = 2; // only the blank and "!"
    FontDrawString(&font.view(), "!\"", 50, 10);
    ExpectScreen({"short font", "!\"", 50, {{50, 65, '!', 0}, {66, 81, 0, 0}}}, 10);
}

TEST_F(FontTest, NarrowFontDrawsCellsOfItsOwnWidth)
{
    TestFont font;
    font.view().header.glyphWidth = 8; // each glyph's rows now follow each other 8 bytes apart
    const int x = 100, y = 10;
    FontDrawString(&font.view(), "AB", x, y);
    const uint8_t* screen = host::DisplayMemory();
    for (int r = 0; r < 19; ++r) {
        for (int column = 0; column < 24; ++column) {
            // The bitmap itself is still laid out 16 bytes to a row, hence the split by 16 below:
            // r = 3 and column = 10 give byte 26, which is row 1, column 10 of B.
            const int glyphByte = r * 8 + column % 8;
            uint8_t expected = kUntouched;
            if (r < 18 && column < 16) {
                expected = TestFont::Pixel(column < 8 ? 'A' : 'B', glyphByte / 16, glyphByte % 16);
            }
            ASSERT_EQ(screen[(y + r) * kScreenWidth + x + column], expected)
                << "row " << r << ", column " << column;
        }
    }
}

class FontViewLifeTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host::ResetMachine();
        baseline_ = host::LiveBlocks();
    }
    uint32_t Allocated() const { return host::LiveBlocks() - baseline_; }
    uint32_t baseline_ = 0;
};

TEST_F(FontViewLifeTest, BuiltInViewBorrowsEveryGlyph)
{
    FontView* view = FontViewCreate(nullptr, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Allocated(), 1u);
    EXPECT_NE(view->builtIn, 0);
    EXPECT_EQ(std::memcmp(&view->header, BuiltInFontBytes(), 9), 0);
    EXPECT_EQ(view->glyphBytes, 304);
    for (int i = 0; i < kFontGlyphSlots; ++i) {
        EXPECT_EQ(view->glyphs[i], BuiltInFontBytes() + 9 + i * 304) << "glyph " << i;
    }
    FontViewDestroy(view, 3);
    EXPECT_EQ(Allocated(), 0u);
}

TEST_F(FontViewLifeTest, EmptyViewInAGivenRecordAllocatesAndReleasesNothing)
{
    FontView record;
    // The pattern shows which fields the create call writes: those it leaves alone still read
    // 0x5A.
    std::memset(&record, 0x5A, sizeof(record));
    EXPECT_EQ(FontViewCreate(&record, 0), &record);
    EXPECT_EQ(Allocated(), 0u);
    EXPECT_EQ(record.builtIn, 0);
    for (const uint8_t* glyph : record.glyphs) {
        EXPECT_EQ(glyph, nullptr);
    }
    EXPECT_EQ(record.glyphBytes, 0x5A5A) << "a view filled with 0 keeps its header";
    FontViewDestroy(&record, 0);
    EXPECT_EQ(Allocated(), 0u);
}

TEST_F(FontViewLifeTest, BuiltInViewInAGivenRecord)
{
    FontView record;
    EXPECT_EQ(FontViewCreate(&record, 1), &record);
    EXPECT_EQ(Allocated(), 0u);
    EXPECT_EQ(record.glyphs[58], BuiltInFontBytes() + 9 + 58 * 304);
    FontViewDestroy(&record, 0);
}

TEST_F(FontViewLifeTest, OwnedGlyphsAreReleasedAndTheRecordOnlyOnBit0)
{
    FontView* view = FontViewCreate(nullptr, 0);
    ASSERT_NE(view, nullptr);
    view->glyphs[0] = static_cast<const uint8_t*>(MemoryAllocate(304));
    view->glyphs[58] = static_cast<const uint8_t*>(MemoryAllocate(304));
    EXPECT_EQ(Allocated(), 3u);
    FontViewDestroy(view, 2); // bit 0 clear: the record stays
    EXPECT_EQ(Allocated(), 1u);
    // The second destroy visits the same slots, so the pointers to released glyphs are cleared
    // first. Only the record is then left to free.
    view->glyphs[0] = nullptr;
    view->glyphs[58] = nullptr;
    FontViewDestroy(view, 1);
    EXPECT_EQ(Allocated(), 0u);
}

TEST_F(FontViewLifeTest, FailedAllocationAnswersNullAndNullIsDestroyedQuietly)
{
    host::FailAllocation(1);
    EXPECT_EQ(FontViewCreate(nullptr, 1), nullptr);
    EXPECT_EQ(Allocated(), 0u);
    FontViewDestroy(nullptr, 3);
}

} // namespace
