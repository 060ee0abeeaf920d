#include "platform/dos/irq_lines.h"

namespace {

// A card jumpered to 2 raises line 9, and BLASTER may name it either way (DOSBox writes I9).
const IrqLine kLines[] = {
    {2, 0x71, 0xA0, 0xA1, 0x02, true},  {9, 0x71, 0xA0, 0xA1, 0x02, true},
    {3, 0x0B, 0x20, 0x21, 0x08, false}, {5, 0x0D, 0x20, 0x21, 0x20, false},
    {7, 0x0F, 0x20, 0x21, 0x80, false}, {10, 0x72, 0xA0, 0xA1, 0x04, true},
};

} // namespace

const IrqLine* FindIrqLine(uint8_t number)
{
    for (const IrqLine& line : kLines) {
        if (line.number == number) {
            return &line;
        }
    }
    return nullptr;
}

IrqAnswer IrqAnswerFor(const IrqLine* line, uint8_t inService)
{
    if (inService & line->bit) {
        return line->second ? IrqAnswer{true, 2, {line->command, kFirstControllerCommand}}
                            : IrqAnswer{true, 1, {kFirstControllerCommand, 0}};
    }
    // Through the second controller, the first one's link line was truly in service.
    return line->second ? IrqAnswer{false, 1, {kFirstControllerCommand, 0}}
                        : IrqAnswer{false, 0, {0, 0}};
}
