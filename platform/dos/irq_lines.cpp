#include "platform/dos/irq_lines.h"

namespace {

const IrqLine kLines[] = {
    {2, 0x71, 0xA0, 0xA1, 0x02, true},
    {3, 0x0B, 0x20, 0x21, 0x08, false},
    {5, 0x0D, 0x20, 0x21, 0x20, false},
    {7, 0x0F, 0x20, 0x21, 0x80, false},
    {10, 0x72, 0xA0, 0xA1, 0x04, true},
};

}  // namespace

const IrqLine* FindIrqLine(uint8_t number)
{
    for (const IrqLine& line : kLines) {
        if (line.number == number) {
            return &line;
        }
    }
    return nullptr;
}
