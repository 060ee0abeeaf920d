// The display at one moment, copied from the machine in a few microseconds to be presented
// later, on another thread if need be: the mode, the colours, and mode 19's memory or the
// text cells with the cursor.
#pragma once
#include <cstdint>

#include "platform/host/machine/machine.h"
#include "platform/host/output/presentation.h"
#include "platform/host/output/vga_cadence.h"

namespace host {

struct DisplaySnapshot {
    uint8_t videoMode = 3;
    uint8_t pixelMask = 0xFF;
    uint8_t dac[256][3] = {};
    uint8_t memory[kGraphicsWidth * kGraphicsHeight] = {}; // text mode: the cells first
    TextCursor cursor = {-1, -1};                          // {-1, -1}: not shown
};

void TakeDisplaySnapshot(DisplaySnapshot& snapshot, bool showCursor);

// The snapshot as a person sees it, as PresentDisplay shows the machine.
void PresentSnapshot(const DisplaySnapshot& snapshot, Presentation& out);

} // namespace host
