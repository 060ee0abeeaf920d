/*
 * Sends bytes or formatted text to a DOS handle. PrintToHandle gives FormatText a sink whose
 * callback fills a small buffer on the stack, and each full buffer goes out through WriteHandle.
 * The first failure stays in the sink and stops later writes.
 */
#include "platform/dos/dos_handles.h"

#include "platform/dos/libc/format.h"
#include "platform/dos/real_mode.h"

uint16_t WriteHandle(uint16_t handle, const void* bytes, uint16_t count)
{
    const RealModeAddress address = RealModeAddressOf(bytes);
    RealModeRegisters registers = DosRegisters(0x4000);
    registers.ebx = handle;
    registers.ecx = count;
    registers.ds = address.segment;
    registers.edx = address.offset;
    DosInterrupt(&registers);
    if (registers.flags & kCarryFlag) {
        return uint16_t(registers.eax);
    }
    return uint16_t(registers.eax) == count ? kWriteDone : kShortWrite;
}

namespace {

enum { kTextChunk = 128 };

// Gathers the text with its line ends made CR LF and hands it to DOS a chunk at a time.
struct HandleSink {
    // Must stay first: WriteText is handed a pointer to this member and casts it back to the
    // HandleSink.
    TextSink sink;
    uint16_t handle;
    uint16_t result;
    uint16_t used;
    char chunk[kTextChunk];
};

void Flush(HandleSink* into)
{
    if (into->used > 0 && into->result == kWriteDone) {
        into->result = WriteHandle(into->handle, into->chunk, into->used);
    }
    // Emptied after a failure too, so Put still has room and the rest of the text is dropped.
    into->used = 0;
}

void Put(HandleSink* into, char c)
{
    if (into->used == kTextChunk) {
        Flush(into);
    }
    into->chunk[into->used++] = c;
}

void WriteText(TextSink* sink, const char* text, size_t length)
{
    HandleSink* into = reinterpret_cast<HandleSink*>(sink);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            Put(into, '\r');
        }
        Put(into, text[i]);
    }
}

} // namespace

uint16_t PrintToHandle(uint16_t handle, const char* format, va_list arguments)
{
    HandleSink into;
    into.sink.write = WriteText;
    into.handle = handle;
    into.result = kWriteDone;
    into.used = 0;
    FormatText(&into.sink, format, arguments);
    // Sends the last chunk; text that fits in one chunk is written only here.
    Flush(&into);
    return into.result;
}
