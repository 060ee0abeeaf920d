// The colours the VGA BIOS loads into the DAC on a mode set.
#pragma once
#include <cstdint>

namespace host {

// Mode 19: the 16 EGA colours, 16 greys, nine rings of 24 hues (three intensities, each
// at three saturations) and 8 blacks.
const uint8_t (&DefaultPalette256())[256][3];

// Text mode 3: the 64 colours of the EGA (two bits for each of r, g, b) in the first 64
// registers; the attribute controller maps the 16 text colours onto some of them.
const uint8_t (&DefaultPaletteText())[256][3];

// The DAC register that text colour 0 to 15 shows through, after the attribute controller.
uint8_t TextColourRegister(int colour);

} // namespace host
