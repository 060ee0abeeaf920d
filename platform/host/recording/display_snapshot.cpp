/*
 * Splits presenting in two, so that the machine's lock is held only for copying.
 * TakeDisplaySnapshot copies mode, colours and display memory under the lock; PresentSnapshot
 * later makes the pixels from the copy alone and never touches the machine.
 */
#include "platform/host/recording/display_snapshot.h"

#include <cstring>

#include "platform/host/machine/machine_state.h"

namespace host {

void TakeDisplaySnapshot(DisplaySnapshot& snapshot, bool showCursor)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    snapshot.videoMode = machine.videoMode;
    snapshot.pixelMask = machine.dac.pixelMask;
    std::memcpy(snapshot.dac, machine.dac.colours, sizeof snapshot.dac);
    if (machine.videoMode == 0x13) {
        std::memcpy(snapshot.memory, machine.frameBuffer, sizeof snapshot.memory);
        snapshot.cursor = {-1, -1};
        return;
    }
    // The cells fill only the start of memory; what follows keeps its old bytes, which PresentText
    // doesn't read.
    std::memcpy(snapshot.memory, machine.console.cells, sizeof machine.console.cells);
    snapshot.cursor =
        showCursor ? TextCursor{machine.console.row, machine.console.column} : TextCursor{-1, -1};
}

void PresentSnapshot(const DisplaySnapshot& snapshot, Presentation& out)
{
    uint32_t table[256];
    BuildColourTable(snapshot.dac, snapshot.pixelMask, table);
    const bool graphics = snapshot.videoMode == 0x13;
    out.width = graphics ? kGraphicsWidth : kTextWidth;
    out.height = graphics ? kGraphicsHeight : kTextHeight;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    if (graphics) {
        PresentGraphics(snapshot.memory, table, out.pixels.data());
        return;
    }
    // Row -1 marks a hidden cursor, which PresentText expects as a null pointer.
    PresentText(snapshot.memory, table, snapshot.cursor.row >= 0 ? &snapshot.cursor : nullptr,
                out.pixels.data());
}

} // namespace host
