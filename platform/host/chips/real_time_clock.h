// The CMOS real-time clock behind ports 0x70 (register index) and 0x71 (data). It keeps
// BCD values in 24-hour form, as the BIOS sets it up: seconds (0), minutes (2), hours (4),
// day of week (6), day (7), month (8), two-digit year (9) and century (0x32). It runs on
// with the machine's own time from the moment it was set.
#pragma once
#include <cstdint>

#include "platform/host/chips/calendar.h"

namespace host {

struct RealTimeClock {
    int64_t setSeconds = 0;      // the time it was set to, as calendar seconds
    uint64_t setNanoseconds = 0; // the machine's time when it was set
    uint8_t index = 0;
};

void RealTimeClockSet(RealTimeClock& clock, const LocalTime& time, uint64_t nowNanoseconds);
LocalTime RealTimeClockNow(const RealTimeClock& clock, uint64_t nowNanoseconds);

// Ports 0x70 and 0x71; true when the port belongs to the clock.
bool RealTimeClockPortOut(RealTimeClock& clock, uint16_t port, uint8_t value);
bool RealTimeClockPortIn(const RealTimeClock& clock, uint16_t port, uint8_t& value,
                         uint64_t nowNanoseconds);

} // namespace host
