// Time from the interval timer's channel 0, which also raises the timer interrupt, so that
// the waits leave channel 2 and its gate in port 61h alone (DOSBox's PC speaker holds a
// level in its mix from the first write there). A reading latches the count and the output
// pin together (read-back); the phase in the period follows from them and the counter's
// reload, and the interrupts counted since the last reading give the whole periods between.
//
// In mode 3 (square wave, as the BIOS and the timer service set it) the count runs down by 2
// twice a period, the output high for the first half and low for the second; in mode 2 it
// runs down by 1 once. The interrupt comes as the output rises, at the start of a period.
#pragma once
#include <stdint.h>

constexpr uint32_t kStandardTimerReload = 65536;
enum : uint8_t {
    kReadBackChannel0 = 0xC2, // latch count and status of channel 0
    kReadBackOutput = 0x80,   // in the status: the output pin
    kReadBackModeShift = 1,   // in the status: the mode, bits 1 to 3
};

struct TimerClock {
    uint32_t ticks;   // input ticks counted up to the last reading, round 2^32
    uint32_t periods; // timer interrupts accounted for at the last reading
    uint32_t phase;   // input ticks into the period at the last reading
    uint32_t reload;  // input ticks a period
    bool restarted;   // loaded anew since the last reading
};

// A clock at the standard reload, its first reading still to come.
TimerClock TimerClockStart();

// The input ticks into the period that a read-back's status and count (1 to the reload) show.
uint32_t TimerPhase(uint8_t status, uint16_t count, uint32_t reload);

// Takes a reading: the read-back and the interrupts counted so far. Readings must come at
// least once a period unless interrupts were counted between them; the count then gives the
// whole periods. A reading just after a period began, before its interrupt was taken (our
// readings are made with interrupts off), shows a phase behind the last one: the period's
// interrupt is counted for it. A count of 0 (a boundary of the half, which chips show at
// different ends) and a phase a little behind the last one are passed over.
void TimerClockTake(TimerClock* clock, uint8_t status, uint16_t count, uint32_t periods);

// The counter loaded anew (the mode and count written): a period starts from now, the last
// reading's moment, with this reload (0 standing for 65536). Loading it may raise an
// interrupt of its own, as the output rises: the first reading after does not count one.
void TimerClockRestart(TimerClock* clock, uint16_t reload);
