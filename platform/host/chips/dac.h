// The VGA DAC: 256 colour registers of 6-bit intensities, loaded through a write index
// (0x3C8) and a data port (0x3C9) that takes r, g, b in turn, read back through a read
// index (0x3C7), and a pixel mask (0x3C6) that every pixel passes on its way to the DAC.
#pragma once
#include <cstdint>

namespace host {

struct Dac {
    uint8_t colours[256][3] = {};
    uint8_t pixelMask = 0xFF;
    uint8_t writeIndex = 0;
    uint8_t readIndex = 0;
    uint8_t writeComponent = 0; // 0 r, 1 g, 2 b: the next data byte's place in the entry
    uint8_t readComponent = 0;
    uint8_t pendingWrite[3] = {};
};

// Ports 0x3C6 to 0x3C9; true when the port belongs to the DAC.
bool DacPortOut(Dac& dac, uint16_t port, uint8_t value);
bool DacPortIn(Dac& dac, uint16_t port, uint8_t& value);

// Loads all 256 registers at once, as the BIOS does on a mode set.
void DacLoad(Dac& dac, const uint8_t (&colours)[256][3]);

} // namespace host
