// The master 8259 interrupt controller, as far as IRQ 0 (the timer) needs it. A tick sets
// the request bit (one request at most waits, however many ticks fall meanwhile); the
// controller hands it to the processor only while no IRQ 0 is in service, so the routine
// must write an end-of-interrupt (0x20 to port 0x20) before the next one can come.
#pragma once
#include <cstdint>

namespace host {

struct InterruptController {
    bool requested = false; // request register, bit 0
    bool inService = false; // in-service register, bit 0
    uint8_t mask = 0;       // mask register (port 0x21); bit 0 holds IRQ 0 back
};

// Ports 0x20 and 0x21; true when the port belongs to the controller.
bool InterruptControllerPortOut(InterruptController& pic, uint16_t port, uint8_t value);
bool InterruptControllerPortIn(const InterruptController& pic, uint16_t port, uint8_t& value);

void InterruptControllerRequest(InterruptController& pic);

// Whether IRQ 0 would reach a processor that has interrupts enabled.
bool InterruptControllerReady(const InterruptController& pic);

// The processor takes IRQ 0: the request becomes the interrupt in service.
void InterruptControllerAcknowledge(InterruptController& pic);

} // namespace host
