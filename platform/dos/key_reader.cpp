/*
 * One flag carried from call to call tells a key's own code from a scan code.
 */
#include "platform/dos/key_reader.h"

enum : uint8_t { kExtendedPrefix = 0, kCtrlC = 3 };

bool KeyReaderIsBreak(KeyReader* reader, uint8_t code)
{
    const bool scanCode = reader->afterExtendedPrefix;
    // A 0 taken as a scan code starts no new pair: 0, 0, 3 ends in Ctrl+C.
    reader->afterExtendedPrefix = !scanCode && code == kExtendedPrefix;
    return !scanCode && code == kCtrlC;
}
