#include "form/line_input.h"

#include "form/key_codes.h"
#include "platform/console.h"
#include "platform/process.h"

static const char kKeysRanOut[] =
    "\nThe keys ran out before the line was ended: the application is given up.\n";

enum {
    kKeysRanOutStatus = 1,
    kFirstLineCharacter = ' ',
    kLastLineCharacter = 'z',
};

uint16_t ReadKey()
{
    while (!ConsoleKeyWaiting()) {
    }
    const uint8_t code = ConsoleReadCode();
    if (code != 0) {
        return code;
    }
    return ExtendedKey(ConsoleReadCode());
}

uint16_t ReadLine(const char* prompt, char* buffer, uint16_t capacity)
{
    buffer[0] = '\0';
    ConsolePrintf("%s", prompt);
    uint16_t length = 0;
    for (;;) {
        const uint16_t key = ReadKey();
        // Keys from a file that has ended: the line can never be finished, and the program
        // ends as Ctrl+C ends it, its cleanups taking any unfinished file away.
        if (ConsoleInputEnded()) {
            ConsolePrintf("%s", kKeysRanOut);
            EndProgram(kKeysRanOutStatus);
        }
        if (key >= kFirstLineCharacter && key <= kLastLineCharacter) {
            // A full line takes no more characters, and like any other ignored key
            // they are not echoed.
            if (length + 1 < capacity) {
                buffer[length++] = static_cast<char>(key);
                ConsolePrintf("%c", key);
            }
        } else if (key == kKeyEnter) {
            buffer[length] = '\0';
            ConsolePrintf("\n");
            return length;
        } else if (key == kKeyBackspace && length > 0) {
            --length;
            ConsolePrintf("%c %c", kKeyBackspace, kKeyBackspace);
        }
    }
}
