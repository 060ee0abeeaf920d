// DOS time of day and date services and the BIOS tick count. Used when the clock is set
// from the real-time clock, and by the sound kit to keep time without a card.
#pragma once
#include <stdint.h>

// Function 2Dh: set the system time. Answers false (and changes nothing) for a time that
// does not exist, such as 24:00.
bool DosSetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);

// Function 2Bh: set the system date. DOS keeps dates from 1980 to 2099 only: a year
// outside them, or a day the month does not have, answers false and leaves the date as it was.
bool DosSetDate(uint16_t year, uint8_t month, uint8_t day);

// The BIOS's ticks in a day: at this count the tick count goes back to 0.
constexpr uint32_t kBiosTicksPerDay = 1573040;

// The BIOS count of timer ticks since midnight (the word pair at 0040:006C): about 18.2065
// a second (1,193,182 / 65536), back to 0 after kBiosTicksPerDay of them. Safe in an
// interrupt.
uint32_t BiosTickCount();
