// What a person sees: mode 19 through the pixel mask and the DAC, text through the font.
#include "platform/console.h"
#include "platform/host/console_font.h"
#include "platform/host/presentation.h"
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
    EXPECT_EQ(picture.pixels[0], 0xFFFF8204u);  // 63 -> 255, 32 -> 130, 1 -> 4
    EXPECT_EQ(picture.pixels[319], 0xFFFF8204u);
    EXPECT_EQ(picture.pixels[320 * 199 + 319], 0xFF0041FFu);
    PortOut(0x3C6, 0x0F);  // the pixel 0x13 now shows register 0x03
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
    for (int line = 0; line < 16; ++line) {
        for (int x = 0; x < 8; ++x) {
            const bool set = host::kConsoleFont['A'][line] & (0x80 >> x);
            ASSERT_EQ(picture.pixels[line * 640 + x], set ? kGrey : kBlack) << line << "," << x;
        }
    }
    host::PresentDisplay(picture, true);  // the cursor stands under the next cell
    EXPECT_EQ(picture.pixels[15 * 640 + 8], kGrey);
    EXPECT_EQ(picture.pixels[13 * 640 + 8], kBlack);
}

TEST_F(PresentationTest, TextColoursPassTheAttributeControllerToTheDac)
{
    uint8_t cells[4000] = {};
    cells[0] = 0xDB;  // a full block
    cells[1] = 0x16;  // brown on blue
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
    EXPECT_EQ(out[8 * 640 + 8], 0xFF000000u);  // the next cell: black on black
    cells[0] = ' ';
    host::PresentText(cells, table, nullptr, out.data());
    EXPECT_EQ(out[8 * 640 + 3], 0xFF0000AAu);
}

}  // namespace
