/*
 * Takes a raw copy of the display memory of the current mode and the DAC colours under one lock,
 * so both belong to the same moment. WriteDisplayDump writes that copy after the lock is released.
 */
#include "platform/host/output/display_dump.h"

#include "platform/host/machine/machine_state.h"
#include "platform/host/output/whole_file.h"

namespace host {

std::vector<uint8_t> DisplayDumpBytes()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    const bool graphics = machine.videoMode == 0x13;
    const uint8_t* memory = graphics ? machine.frameBuffer : machine.console.cells;
    const size_t size = graphics ? sizeof machine.frameBuffer : sizeof machine.console.cells;
    std::vector<uint8_t> bytes(memory, memory + size);
    // The colours lie in one contiguous array, so they are appended as one run.
    const uint8_t* dac = &machine.dac.colours[0][0];
    bytes.insert(bytes.end(), dac, dac + sizeof machine.dac.colours);
    return bytes;
}

bool WriteDisplayDump(const std::string& path, std::string& error)
{
    return WriteWholeFile(path, DisplayDumpBytes(), error);
}

} // namespace host
