// The interrupt lines a Sound Blaster can be set to, as the two interrupt controllers see
// them. A card on line 2 raises line 9 of an AT, which the second controller passes on
// through the first one's line 2; BLASTER names it 2 or 9.
#pragma once
#include <stdint.h>

struct IrqLine {
    uint8_t number; // as BLASTER names it
    uint8_t vector;
    uint16_t command; // the controller's command port: end of interrupt, OCW3
    uint16_t maskPort;
    uint8_t bit; // the line's bit in that controller's mask and in-service registers
    bool second; // on the second controller: the first needs its end of interrupt too
};

enum : uint8_t {
    kEndOfInterrupt = 0x20,
    kReadInService = 0x0B, // OCW3: the next read of the command port gives the in-service register
    kReadRequests = 0x0A,  // OCW3: back to the request register, which reads give by default
};
enum : uint16_t { kFirstControllerCommand = 0x20 };

// The line's ports; null for a line no Sound Blaster is set to.
const IrqLine* FindIrqLine(uint8_t number);

// What a routine on the line does, given the in-service register of the line's controller
// (OCW3): a request that went away before the processor took it arrives as the controller's
// lowest line with nothing in service, and is not the card's.
struct IrqAnswer {
    bool ours;        // acknowledge the card
    uint8_t endCount; // ends of interrupt to send, in this order
    uint16_t endPorts[2];
};
IrqAnswer IrqAnswerFor(const IrqLine* line, uint8_t inService);
