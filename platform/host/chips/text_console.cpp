#include "platform/host/chips/text_console.h"

#include <cstring>

namespace host {

static constexpr int kRowBytes = kTextColumns * 2;

static void BlankRow(TextConsole& console, int row)
{
    uint8_t* cell = console.cells + row * kRowBytes;
    for (int column = 0; column < kTextColumns; ++column) {
        cell[column * 2] = ' ';
        cell[column * 2 + 1] = kTextAttribute;
    }
}

static void LineFeed(TextConsole& console)
{
    if (++console.row < kTextRows)
        return;
    std::memmove(console.cells, console.cells + kRowBytes, (kTextRows - 1) * kRowBytes);
    BlankRow(console, kTextRows - 1);
    console.row = kTextRows - 1;
}

static void Put(TextConsole& console, char character)
{
    uint8_t* cell = console.cells + (console.row * kTextColumns + console.column) * 2;
    cell[0] = static_cast<uint8_t>(character);
    cell[1] = kTextAttribute;
    if (++console.column == kTextColumns) {
        console.column = 0;
        LineFeed(console);
    }
}

void TextConsoleClear(TextConsole& console)
{
    for (int row = 0; row < kTextRows; ++row)
        BlankRow(console, row);
    console.row = console.column = 0;
}

// The C library turns "\n" into a carriage return and a line feed on the way to the
// console, so a new line also returns the cursor to the first column.
void TextConsoleWrite(TextConsole& console, const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const char character = text[i];
        switch (character) {
        case '\n':
            console.column = 0;
            LineFeed(console);
            break;
        case '\r':
            console.column = 0;
            break;
        case '\b':
            if (console.column > 0)
                --console.column;
            break;
        case '\a':
            break; // the bell sounds; nothing is written
        case '\t':
            do
                Put(console, ' ');
            while (console.column % 8 != 0);
            break;
        default:
            Put(console, character);
            break;
        }
    }
}

} // namespace host
