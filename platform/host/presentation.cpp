/*
 * Turns display state into 0xAARRGGBB pixels. BuildColourTable first resolves the pixel mask and
 * the DAC for each of the 256 values, so that PresentGraphics and PresentText only look colours
 * up. PresentDisplay picks one of the two by video mode and sizes the output to match.
 */
#include "platform/host/presentation.h"

#include "platform/host/console_font.h"
#include "platform/host/default_palette.h"
#include "platform/host/machine_state.h"

namespace host {

static uint32_t Widen(uint8_t intensity)
{
    const uint32_t six = intensity & 0x3F;
    // Repeats the top two bits at the bottom, so the range is filled evenly: 32 becomes 128 | 2 =
    // 130, and 63 becomes 252 | 3 = 255.
    return six << 2 | six >> 4;
}

void BuildColourTable(const uint8_t (&dac)[256][3], uint8_t pixelMask, uint32_t (&table)[256])
{
    for (int value = 0; value < 256; ++value) {
        // With a mask of 0x0F, value 0x1F shows colour 0x0F.
        const uint8_t* colour = dac[value & pixelMask];
        table[value] =
            0xFF000000u | Widen(colour[0]) << 16 | Widen(colour[1]) << 8 | Widen(colour[2]);
    }
}

void PresentGraphics(const uint8_t* pixels, const uint32_t (&table)[256], uint32_t* out)
{
    for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i)
        out[i] = table[pixels[i]];
}

// The cursor's underline: the last two scan lines of a 16-line cell, as the BIOS sets it.
static constexpr int kCursorFirstLine = 14;

void PresentText(const uint8_t* cells, const uint32_t (&table)[256], const TextCursor* cursor,
                 uint32_t* out)
{
    constexpr int kCellWidth = 8, kCellHeight = 16;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const uint8_t* cell = cells + (row * 80 + column) * 2;
            const uint8_t* glyph = kConsoleFont[cell[0]];
            const uint32_t foreground = table[TextColourRegister(cell[1] & 0x0F)];
            // Bit 7 of the attribute blinks the character; the background has three bits.
            const uint32_t background = table[TextColourRegister(cell[1] >> 4 & 0x07)];
            const bool cursorHere = cursor && cursor->row == row && cursor->column == column;
            // The cell's top left pixel: row 1, column 2 starts at 1 * 16 * 640 + 2 * 8 = 10,256.
            uint32_t* target = out + row * kCellHeight * kTextWidth + column * kCellWidth;
            for (int line = 0; line < kCellHeight; ++line, target += kTextWidth) {
                // Setting every bit draws the line in the foreground colour and hides the glyph's
                // lowest two lines.
                const uint8_t bits = cursorHere && line >= kCursorFirstLine ? 0xFF : glyph[line];
                for (int x = 0; x < kCellWidth; ++x)
                    target[x] = (bits & (0x80 >> x)) ? foreground : background;
            }
        }
    }
}

void PresentDisplay(Presentation& out, bool showCursor)
{
    Machine& machine = TheMachine();
    uint32_t table[256];
    // Held through the conversion, so that mode, colours and memory belong to one moment.
    std::lock_guard guard(machine.lock);
    BuildColourTable(machine.dac.colours, machine.dac.pixelMask, table);
    if (machine.videoMode == 0x13) {
        out.width = kGraphicsWidth;
        out.height = kGraphicsHeight;
        out.pixels.resize(kGraphicsWidth * kGraphicsHeight);
        PresentGraphics(machine.frameBuffer, table, out.pixels.data());
    } else {
        out.width = kTextWidth;
        out.height = kTextHeight;
        out.pixels.resize(kTextWidth * kTextHeight);
        const TextCursor cursor{machine.console.row, machine.console.column};
        PresentText(machine.console.cells, table, showCursor ? &cursor : nullptr,
                    out.pixels.data());
    }
}

}  // namespace host
