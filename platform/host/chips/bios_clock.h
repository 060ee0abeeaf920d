// The BIOS time of day and the DOS date. The BIOS counts timer ticks since midnight
// (kBiosTicksPerDay of them make a day, about 18.2065 a second); at the count's midnight rollover
// DOS moves its date on by one day. The DOS time of day is read from the count.
#pragma once
#include <cstdint>

#include "platform/dos_clock.h"
#include "platform/host/chips/calendar.h"

namespace host {

struct BiosClock {
    uint32_t ticks = 0;
    int year = 1980, month = 1, day = 1;
};

void BiosClockSetFrom(BiosClock& clock, const LocalTime& time);
// One tick of the BIOS timer routine.
void BiosClockTick(BiosClock& clock);
// The DOS date and time of day; hundredths are dropped.
LocalTime BiosClockNow(const BiosClock& clock);
uint8_t BiosClockHundredths(const BiosClock& clock);

// DOS functions 2Dh and 2Bh: false, changing nothing, for a time or date DOS does not keep.
bool BiosClockSetTime(BiosClock& clock, int hour, int minute, int second, int hundredths);
bool BiosClockSetDate(BiosClock& clock, int year, int month, int day);

} // namespace host
