// The text screen of mode 3 as the DOS console writes to it: 80 x 25 cells of character
// and attribute, a cursor that moves on as characters are written, a new line at "\n",
// one place back at Backspace, and the screen scrolling up a line at the bottom.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

enum : int { kTextColumns = 80, kTextRows = 25 };
enum : uint8_t { kTextAttribute = 0x07 }; // light grey on black, as DOS writes

struct TextConsole {
    uint8_t cells[kTextRows * kTextColumns * 2] = {};
    int row = 0, column = 0; // the cursor
};

// A blank screen with the cursor at the top left, as a mode set leaves it.
void TextConsoleClear(TextConsole& console);
void TextConsoleWrite(TextConsole& console, const char* text, std::size_t length);

} // namespace host
