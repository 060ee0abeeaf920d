/*
 * Switches the emulated display's mode and gives access to its memory, with mode, pixels, text
 * console and DAC changed together under the machine's lock.
 */
#include "platform/video.h"

#include <cstring>

#include "platform/host/chips/default_palette.h"
#include "platform/host/machine/machine_state.h"

void BiosSetVideoMode(uint8_t mode)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    machine.videoMode = mode;
    std::memset(machine.frameBuffer, 0, sizeof machine.frameBuffer);
    host::TextConsoleClear(machine.console);
    host::DacLoad(machine.dac,
                  mode == kVideoMode19 ? host::DefaultPalette256() : host::DefaultPaletteText());
    // The mask is ANDed with each pixel's index, so 0xFF lets all 256 palette entries through.
    machine.dac.pixelMask = 0xFF;
}

uint8_t BiosGetVideoMode()
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    return machine.videoMode;
}

uint8_t* FrameBuffer()
{
    return host::TheMachine().frameBuffer;
}
