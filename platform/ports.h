// Byte-wide I/O ports: the VGA DAC (0x3C6, 0x3C8, 0x3C9), the interval timer (0x40, 0x43),
// the interrupt controller (0x20) and the real-time clock (0x70, 0x71).
#pragma once
#include <stdint.h>

// The interval timer's input clock: a channel counts down this many periods a second.
constexpr uint32_t kTimerInputHz = 1193182;

void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);
