// BIOS video service (interrupt 10h) and the display memory of mode 19.
// Called by the title screen's screen and drawing code.
#pragma once
#include <stdint.h>

// Mode 19 (0x13): 320 x 200 pixels, 256 colours, one byte a pixel.
enum { kVideoMode19 = 0x13, kScreenWidth = 320, kScreenHeight = 200 };

// Function 00h: set the video mode. A mode set clears the screen; mode 19 loads the
// standard VGA palette into the DAC, text mode 3 homes the cursor.
void BiosSetVideoMode(uint8_t mode);

// Function 0Fh: the current mode number (the column count and page are dropped).
uint8_t BiosGetVideoMode();

// The mode 19 display memory at A000:0000: 64,000 bytes, row r starting at r x 320.
uint8_t* FrameBuffer();
