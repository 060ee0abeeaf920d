#include "platform/host/chips/interrupt_controller.h"

namespace host {

enum : uint16_t { kControllerCommandPort = 0x20, kControllerMaskPort = 0x21 };
enum : uint8_t { kNonSpecificEoi = 0x20, kSpecificEoiForIrq0 = 0x60 };

bool InterruptControllerPortOut(InterruptController& pic, uint16_t port, uint8_t value)
{
    if (port == kControllerMaskPort) {
        pic.mask = value;
        return true;
    }
    if (port != kControllerCommandPort)
        return false;
    // Only IRQ 0 is ever in service here, so a non-specific EOI always ends it.
    if (value == kNonSpecificEoi || value == kSpecificEoiForIrq0)
        pic.inService = false;
    return true;
}

bool InterruptControllerPortIn(const InterruptController& pic, uint16_t port, uint8_t& value)
{
    if (port == kControllerMaskPort) {
        value = pic.mask;
        return true;
    }
    if (port != kControllerCommandPort)
        return false;
    value = pic.requested ? 1 : 0; // the request register, which the controller reads by default
    return true;
}

void InterruptControllerRequest(InterruptController& pic)
{
    pic.requested = true;
}

bool InterruptControllerReady(const InterruptController& pic)
{
    return pic.requested && !pic.inService && (pic.mask & 1) == 0;
}

void InterruptControllerAcknowledge(InterruptController& pic)
{
    pic.requested = false;
    pic.inService = true;
}

} // namespace host
