// DOS time of day and date services. Used when the clock is set from the real-time clock.
#pragma once
#include <stdint.h>

// Function 2Dh: set the system time. Answers false (and changes nothing) for a time that
// does not exist, such as 24:00.
bool DosSetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);

// Function 2Bh: set the system date. DOS keeps dates from 1980 to 2099 only: a year
// outside them, or a day the month does not have, answers false and leaves the date as it was.
bool DosSetDate(uint16_t year, uint8_t month, uint8_t day);
