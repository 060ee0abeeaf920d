/*
 * Copies the raw display state and writes it to a file: the frame buffer in mode 13h, otherwise
 * the text cells, followed by the DAC's colours. The copy is made in one go under the machine's
 * lock, and the slower file work starts only after the lock is released.
 */
#include "platform/host/display_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/machine_state.h"

namespace host {

std::vector<uint8_t> DisplayDumpBytes()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    const bool graphics = machine.videoMode == 0x13;
    const uint8_t* memory = graphics ? machine.frameBuffer : machine.console.cells;
    const size_t size = graphics ? sizeof machine.frameBuffer : sizeof machine.console.cells;
    std::vector<uint8_t> bytes(memory, memory + size);
    const uint8_t* dac = &machine.dac.colours[0][0];
    bytes.insert(bytes.end(), dac, dac + sizeof machine.dac.colours);
    return bytes;
}

bool WriteDisplayDump(const std::string& path, std::string& error)
{
    const std::vector<uint8_t> bytes = DisplayDumpBytes();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing writes out what stdio still buffers, so a full disk may show only here; it is done
    // even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace host
