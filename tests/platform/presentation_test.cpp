// What a person sees: mode 19 through the pixel mask and the DAC, text through the font.
#include "platform/console.h"
#include "platform/host/chips/console_font.h"
#include "platform/host/output/presentation.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "tests/platform/machine_fixture.h"

namespace {

using PresentationTest = MachineTest;

void SetColour(uint8_t index, uint8_t r, uint8_t g, uint8_t b)
{
    PortOut(0x3C8, index);
    PortOut(0x3C9, r);
    PortOut(0x3C9, g);
    PortOut(0x3C9, b);
}

TEST_F(PresentationTest, GraphicsWidenSixBitsAndApplyThePixelMask)
{
    BiosSetVideoMode(kVideoMode19);
    SetColour(0x13, 63, 32, 1);
    SetColour(0x03, 0, 16, 63);
    FrameBuffer()[0] = 0x13;
    FrameBuffer()[319] = 0x13;
    FrameBuffer()[320 * 199 + 319] = 0x03;
    host::Presentation picture;
    host::PresentDisplay(picture);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    EXPECT_EQ(picture.pixels[0], 0xFFFF8204u); // 63 -> 255, 32 -> 130, 1 -> 4
    EXPECT_EQ(picture.pixels[319], 0xFFFF8204u);
    EXPECT_EQ(picture.pixels[320 * 199 + 319], 0xFF0041FFu);
    PortOut(0x3C6, 0x0F); // the pixel 0x13 now shows register 0x03
    host::PresentDisplay(picture);
    EXPECT_EQ(picture.pixels[0], 0xFF0041FFu);
}

TEST_F(PresentationTest, TextCellsDrawTheFontInTheAttributeColours)
{
    ConsolePrintf("A");
    host::Presentation picture;
    host::PresentDisplay(picture, false);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    constexpr uint32_t kGrey = 0xFFAAAAAA, kBlack = 0xFF000000;
    constexpr uint8_t kLetter = 'A';
    for (int line = 0; line < 16; ++line) {
        for (int x = 0; x < 8; ++x) {
            const bool set = host::kConsoleFont[kLetter][line] & (0x80 >> x);
            ASSERT_EQ(picture.pixels[line * 640 + x], set ? kGrey : kBlack) << line << "," << x;
        }
    }
    host::PresentDisplay(picture, true); // the cursor stands under the next cell
    EXPECT_EQ(picture.pixels[15 * 640 + 8], kGrey);
    EXPECT_EQ(picture.pixels[13 * 640 + 8], kBlack);
}

TEST_F(PresentationTest, TextColoursPassTheAttributeControllerToTheDac)
{
    uint8_t cells[4000] = {};
    cells[0] = 0xDB; // a full block
    cells[1] = 0x16; // brown on blue
    uint32_t table[256];
    uint8_t dac[256][3] = {};
    dac[20][0] = 42;
    dac[20][1] = 21;
    dac[1][2] = 42;
    host::BuildColourTable(dac, 0xFF, table);
    std::vector<uint32_t> out(640 * 400);
    host::PresentText(cells, table, nullptr, out.data());
    const bool blockIsSolid = host::kConsoleFont[0xDB][8] == 0xFF;
    ASSERT_TRUE(blockIsSolid);
    EXPECT_EQ(out[8 * 640 + 3], 0xFFAA5500u);
    EXPECT_EQ(out[8 * 640 + 8], 0xFF000000u); // the next cell: black on black
    cells[0] = ' ';
    host::PresentText(cells, table, nullptr, out.data());
    EXPECT_EQ(out[8 * 640 + 3], 0xFF0000AAu);
}

// Presents the display both ways and answers the rows PresentDisplayChanges flagged: its
// frame, kept from one call to the next, must be what PresentDisplay draws afresh.
class PresentDisplayChangesTest : public MachineTest {
  protected:
    std::vector<int> ChangedRows(bool showCursor = true)
    {
        host::PresentDisplayChanges(kept_, source_, changedRows_, showCursor);
        host::Presentation fresh;
        host::PresentDisplay(fresh, showCursor);
        EXPECT_EQ(kept_.width, fresh.width);
        EXPECT_EQ(kept_.height, fresh.height);
        EXPECT_TRUE(kept_.pixels == fresh.pixels) << "the kept frame is not the display";
        EXPECT_EQ(changedRows_.size(), static_cast<size_t>(fresh.height));
        std::vector<int> rows;
        for (size_t row = 0; row < changedRows_.size(); ++row)
            if (changedRows_[row])
                rows.push_back(static_cast<int>(row));
        return rows;
    }
    static std::vector<int> Rows(int first, int count)
    {
        std::vector<int> rows(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            rows[static_cast<size_t>(i)] = first + i;
        return rows;
    }

    host::Presentation kept_;
    host::PresentedSource source_;
    std::vector<uint8_t> changedRows_;
};

TEST_F(PresentDisplayChangesTest, GraphicsRowsChangeWithTheirPixelsAndAllWithTheColours)
{
    BiosSetVideoMode(kVideoMode19);
    EXPECT_EQ(ChangedRows(), Rows(0, 200));
    EXPECT_EQ(ChangedRows(), std::vector<int>{});
    FrameBuffer()[57 * 320 + 319] = 9;
    FrameBuffer()[199 * 320] = 9;
    EXPECT_EQ(ChangedRows(), (std::vector<int>{57, 199}));
    SetColour(200, 1, 2, 3); // a colour no pixel shows changes all the same
    EXPECT_EQ(ChangedRows(), Rows(0, 200));
    PortOut(0x3C6, 0x0F);
    EXPECT_EQ(ChangedRows(), Rows(0, 200));
}

// A text row is a row of cells, 16 rows of pixels; the cursor changes the rows it leaves
// and those it comes to, and blinking it changes its row.
TEST_F(PresentDisplayChangesTest, TextRowsChangeWithTheirCellsAndTheCursor)
{
    EXPECT_EQ(ChangedRows(), Rows(0, 400));
    ConsolePrintf("A");
    EXPECT_EQ(ChangedRows(), Rows(0, 16));
    ConsolePrintf("\n\n"); // the cursor leaves row 0 for row 2
    std::vector<int> leftAndReached = Rows(0, 16);
    const std::vector<int> reached = Rows(32, 16);
    leftAndReached.insert(leftAndReached.end(), reached.begin(), reached.end());
    EXPECT_EQ(ChangedRows(), leftAndReached);
    EXPECT_EQ(ChangedRows(false), Rows(32, 16));
    EXPECT_EQ(ChangedRows(false), std::vector<int>{});
    BiosSetVideoMode(kVideoMode19);
    EXPECT_EQ(ChangedRows(), Rows(0, 200));
}

// Each change a frame would show is seen before anything is converted, and nothing else is.
TEST_F(PresentDisplayChangesTest, ALookFindsEachChangeAFrameWouldShow)
{
    struct Case {
        const char* name;
        bool graphics;
        void (*change)();
        bool cursorShown; // in the look after the change
        bool changed;
    };
    const Case kCases[] = {
        {"nothing in mode 19", true, [] {}, true, false},
        {"a pixel", true, [] { FrameBuffer()[199 * 320 + 319] = 9; }, true, true},
        {"a colour no pixel shows", true, [] { SetColour(200, 1, 2, 3); }, true, true},
        {"the pixel mask", true, [] { PortOut(0x3C6, 0x0F); }, true, true},
        {"the mode", true, [] { BiosSetVideoMode(3); }, true, true},
        {"nothing in text mode", false, [] {}, true, false},
        {"a cell", false, [] { ConsolePrintf("A"); }, true, true},
        {"the cursor's place", false, [] { ConsolePrintf("\n"); }, true, true},
        {"the cursor's blink", false, [] {}, false, true},
        {"the cursor's blink in mode 19", true, [] {}, false, false},
    };
    for (const Case& c : kCases) {
        host::ResetMachine(Config());
        if (c.graphics)
            BiosSetVideoMode(kVideoMode19);
        ChangedRows();
        c.change();
        EXPECT_EQ(host::DisplayChangedSince(source_, c.cursorShown), c.changed) << c.name;
        ChangedRows(c.cursorShown);
        EXPECT_FALSE(host::DisplayChangedSince(source_, c.cursorShown)) << c.name;
    }
}

} // namespace
