// The DOS console: keyboard input without echo and formatted output.
// Used by the title screen's main loop, the line input and the application form.
#pragma once
#include "platform/compiler.h"
#include <stdint.h>

// Function 0Bh: whether a key is waiting. Never blocks.
bool ConsoleKeyWaiting();

// Function 07h: the next key code, without echo; waits for a key when none is waiting.
// An extended key gives two codes in turn: 0, then its scan code (Up 72, Left 75,
// Right 77, Down 80, F1 59, ...).
uint8_t ConsoleReadCode();

// True once the keys come from a file (standard input redirected under DOS) that has been
// read to its end; never on the host, whose keys come from its keyboard. From then on
// ConsoleKeyWaiting answers true and ConsoleReadCode answers Esc (27), which leaves the
// title screen; a line being typed cannot be finished.
bool ConsoleInputEnded();

// printf to the console, shown at once (nothing waits for a line end).
void ConsolePrintf(const char* format, ...) PLATFORM_PRINTF_FORMAT(1, 2);
