/*
 * Turns the machine's display memory and DAC into 32-bit pixels, whole or by changed rows.
 * PresentDisplay converts everything each time; PresentDisplayChanges compares with the copy kept
 * in a PresentedSource, redraws the rows that differ and marks them. DisplayChangedSince makes the
 * same comparison without updating the copy. Each of the three holds the machine's lock
 * throughout, so mode, colours and memory agree within a frame.
 */
#include "platform/host/output/presentation.h"

#include <cstring>

#include "platform/host/chips/console_font.h"
#include "platform/host/chips/default_palette.h"
#include "platform/host/machine/machine_state.h"

namespace host {

static uint32_t Widen(uint8_t intensity)
{
    const uint32_t six = intensity & 0x3F;
    // The top two bits are repeated at the bottom so that the range is filled: 63 becomes 252 | 3
    // = 255, 32 becomes 128 | 2 = 130, and 0 stays 0.
    return six << 2 | six >> 4;
}

void BuildColourTable(const uint8_t (&dac)[256][3], uint8_t pixelMask, uint32_t (&table)[256])
{
    for (int value = 0; value < 256; ++value) {
        // The mask applies to the pixel value before the lookup: with mask 0x0F, value 0x1F shows
        // entry 0x0F.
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

static constexpr int kCellWidth = 8, kCellHeight = 16;

// One row of cells, drawn into its 16 rows of pixels.
static void PresentTextRow(const uint8_t* cells, const uint32_t (&table)[256],
                           const TextCursor* cursor, int row, uint32_t* out)
{
    for (int column = 0; column < kTextColumns; ++column) {
        const uint8_t* cell = cells + (row * kTextColumns + column) * 2;
        const uint8_t* glyph = kConsoleFont[cell[0]];
        // Attribute 0x1F takes foreground 15 and background 1; 0x9F takes the same two, as bit 7
        // is left out.
        const uint32_t foreground = table[TextColourRegister(cell[1] & 0x0F)];
        // Bit 7 of the attribute blinks the character; the background has three bits.
        const uint32_t background = table[TextColourRegister(cell[1] >> 4 & 0x07)];
        const bool cursorHere = cursor && cursor->row == row && cursor->column == column;
        // Cells and pixels are both indexed by row from the top of the screen, so callers pass the
        // start of each buffer, not of the row.
        uint32_t* target = out + row * kCellHeight * kTextWidth + column * kCellWidth;
        for (int line = 0; line < kCellHeight; ++line, target += kTextWidth) {
            const uint8_t bits = cursorHere && line >= kCursorFirstLine ? 0xFF : glyph[line];
            // The glyph's highest bit is its leftmost pixel.
            for (int x = 0; x < kCellWidth; ++x)
                target[x] = (bits & (0x80 >> x)) ? foreground : background;
        }
    }
}

void PresentText(const uint8_t* cells, const uint32_t (&table)[256], const TextCursor* cursor,
                 uint32_t* out)
{
    for (int row = 0; row < kTextRows; ++row)
        PresentTextRow(cells, table, cursor, row, out);
}

void PresentDisplay(Presentation& out, bool showCursor)
{
    Machine& machine = TheMachine();
    uint32_t table[256];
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

// Rows of display memory compared at once: most frames change few of them, and a look at
// eight rows in one call costs less than eight calls.
static constexpr int kRowsComparedTogether = 8;
// Without this the last group would read and write beyond the end of the display memory.
static_assert(kGraphicsHeight % kRowsComparedTogether == 0);

// The rows of display memory that differ from the source kept, copied into it and converted
// from that copy: a row the program writes meanwhile differs again at the next frame.
static void PresentGraphicsChanges(const uint8_t* memory, const uint32_t (&table)[256], bool whole,
                                   PresentedSource& source, uint32_t* out, uint8_t* changedRows)
{
    constexpr size_t kGroupBytes = kRowsComparedTogether * kGraphicsWidth;
    for (int group = 0; group < kGraphicsHeight; group += kRowsComparedTogether) {
        const size_t start = static_cast<size_t>(group) * kGraphicsWidth;
        // A whole redraw skips the comparison: equal bytes say nothing when the colours or the
        // mode have changed.
        if (!whole && std::memcmp(memory + start, source.memory.data() + start, kGroupBytes) == 0)
            continue;
        for (int row = group; row < group + kRowsComparedTogether; ++row) {
            const uint8_t* now = memory + row * kGraphicsWidth;
            uint8_t* kept = source.memory.data() + row * kGraphicsWidth;
            // A group that differs may differ in a single row, so each row is checked again and
            // only the changed ones are converted and marked.
            if (!whole && std::memcmp(now, kept, kGraphicsWidth) == 0)
                continue;
            std::memcpy(kept, now, kGraphicsWidth);
            uint32_t* target = out + row * kGraphicsWidth;
            for (int x = 0; x < kGraphicsWidth; ++x)
                target[x] = table[kept[x]];
            changedRows[row] = 1;
        }
    }
}

static void PresentTextChanges(const uint8_t* cells, const uint32_t (&table)[256],
                               TextCursor cursor, bool whole, PresentedSource& source,
                               uint32_t* out, uint8_t* changedRows)
{
    constexpr int kRowBytes = kTextColumns * 2;
    // The old position is saved before it is overwritten, because the row the cursor leaves must
    // be redrawn to remove its underline.
    const TextCursor before = source.cursor;
    source.cursor = cursor;
    for (int row = 0; row < kTextRows; ++row) {
        const uint8_t* now = cells + row * kRowBytes;
        uint8_t* kept = source.memory.data() + row * kRowBytes;
        // A cursor going from row 3 to row 5 redraws both, even with their cells unchanged. One
        // that stays put redraws neither, and a hidden one, at row -1, matches no row.
        const bool cursorMoved = (before.row == row || cursor.row == row) &&
                                 (before.row != cursor.row || before.column != cursor.column);
        if (!whole && !cursorMoved && std::memcmp(now, kept, kRowBytes) == 0)
            continue;
        std::memcpy(kept, now, kRowBytes);
        PresentTextRow(source.memory.data(), table, cursor.row >= 0 ? &cursor : nullptr, row, out);
        // Marks are per pixel row: text row 2 sets entries 32 to 47.
        std::memset(changedRows + row * kCellHeight, 1, kCellHeight);
    }
}

// Pass the same out and source from frame to frame: rows found unchanged are not drawn, so out
// must still hold them from the call before.
void PresentDisplayChanges(Presentation& out, PresentedSource& source,
                           std::vector<uint8_t>& changedRows, bool showCursor)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    const bool graphics = machine.videoMode == 0x13;
    const int width = graphics ? kGraphicsWidth : kTextWidth;
    const int height = graphics ? kGraphicsHeight : kTextHeight;
    // A new colour or mask can alter pixels whose bytes in memory are the same, so either forces a
    // full redraw, as does a new mode or an out of another size.
    const bool whole = source.videoMode != machine.videoMode ||
                       source.pixelMask != machine.dac.pixelMask ||
                       std::memcmp(source.dac, machine.dac.colours, sizeof source.dac) != 0 ||
                       out.width != width || out.height != height;
    if (whole) {
        source.videoMode = machine.videoMode;
        source.pixelMask = machine.dac.pixelMask;
        std::memcpy(source.dac, machine.dac.colours, sizeof source.dac);
        // Sized for graphics mode in both modes; the text cells need less and use the start of it.
        source.memory.resize(kGraphicsWidth * kGraphicsHeight);
        out.width = width;
        out.height = height;
        out.pixels.resize(static_cast<size_t>(width) * height);
    }
    // Clears the marks of the frame before, so the caller must use them before the next call.
    changedRows.assign(static_cast<size_t>(height), 0);
    uint32_t table[256];
    BuildColourTable(machine.dac.colours, machine.dac.pixelMask, table);
    if (graphics) {
        PresentGraphicsChanges(machine.frameBuffer, table, whole, source, out.pixels.data(),
                               changedRows.data());
        return;
    }
    // Row -1 stands for a hidden cursor, so that showing or hiding it counts as a move and redraws
    // its row.
    const TextCursor cursor =
        showCursor ? TextCursor{machine.console.row, machine.console.column} : TextCursor{-1, -1};
    PresentTextChanges(machine.console.cells, table, cursor, whole, source, out.pixels.data(),
                       changedRows.data());
}

// Pass the same showCursor as to PresentDisplayChanges, or in text mode the cursor alone counts as
// a change. The answer stays true until that method brings source up to date.
bool DisplayChangedSince(const PresentedSource& source, bool showCursor)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    if (source.videoMode != machine.videoMode || source.pixelMask != machine.dac.pixelMask ||
        std::memcmp(source.dac, machine.dac.colours, sizeof source.dac) != 0)
        return true;
    // Graphics mode draws no cursor, so its position is not compared here.
    if (machine.videoMode == 0x13)
        return std::memcmp(source.memory.data(), machine.frameBuffer,
                           kGraphicsWidth * kGraphicsHeight) != 0;
    const TextCursor cursor =
        showCursor ? TextCursor{machine.console.row, machine.console.column} : TextCursor{-1, -1};
    return cursor.row != source.cursor.row || cursor.column != source.cursor.column ||
           std::memcmp(source.memory.data(), machine.console.cells, sizeof machine.console.cells) !=
               0;
}

} // namespace host
