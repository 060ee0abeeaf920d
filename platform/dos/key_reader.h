// Tells Ctrl+C in the keys that DOS function 07h gives: code 3 on its own is Ctrl+C, but a 3
// right after the 0 of an extended key is that key's scan code (Ctrl+2 gives 0, 3).
#pragma once
#include <stdint.h>

struct KeyReader {
    bool afterExtendedPrefix;
};

// Takes the next code; true when it is Ctrl+C.
bool KeyReaderIsBreak(KeyReader* reader, uint8_t code);
