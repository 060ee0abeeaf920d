#include "platform/host/chips/dac.h"

#include <cstring>

namespace host {

enum : uint16_t {
    kPixelMaskPort = 0x3C6,
    kReadIndexPort = 0x3C7,
    kWriteIndexPort = 0x3C8,
    kDataPort = 0x3C9
};

// The DAC keeps six bits of each intensity; the top two bits of a data byte are lost.
static uint8_t SixBits(uint8_t value)
{
    return value & 0x3F;
}

bool DacPortOut(Dac& dac, uint16_t port, uint8_t value)
{
    switch (port) {
    case kPixelMaskPort:
        dac.pixelMask = value;
        return true;
    case kReadIndexPort:
        dac.readIndex = value;
        dac.readComponent = 0;
        return true;
    case kWriteIndexPort:
        dac.writeIndex = value;
        dac.writeComponent = 0;
        return true;
    case kDataPort:
        // The VGA collects all three bytes and then writes the register in one go.
        dac.pendingWrite[dac.writeComponent] = SixBits(value);
        if (++dac.writeComponent == 3) {
            std::memcpy(dac.colours[dac.writeIndex], dac.pendingWrite, 3);
            dac.writeComponent = 0;
            ++dac.writeIndex;
        }
        return true;
    default:
        return false;
    }
}

bool DacPortIn(Dac& dac, uint16_t port, uint8_t& value)
{
    switch (port) {
    case kPixelMaskPort:
        value = dac.pixelMask;
        return true;
    case kWriteIndexPort:
        value = dac.writeIndex;
        return true;
    case kDataPort:
        value = dac.colours[dac.readIndex][dac.readComponent];
        if (++dac.readComponent == 3) {
            dac.readComponent = 0;
            ++dac.readIndex;
        }
        return true;
    default:
        return false;
    }
}

void DacLoad(Dac& dac, const uint8_t (&colours)[256][3])
{
    std::memcpy(dac.colours, colours, sizeof dac.colours);
}

} // namespace host
