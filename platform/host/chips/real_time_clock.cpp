#include "platform/host/chips/real_time_clock.h"

#include "platform/host/chips/calendar.h"
#include "platform/host/chips/nanoseconds.h"

namespace host {

enum : uint16_t { kIndexPort = 0x70, kDataPort = 0x71 };

// Status registers as a clock that is running, not updating, in BCD and 24-hour mode.
enum : uint8_t {
    kStatusA = 0x26, // 32.768 kHz time base, 1024 Hz periodic rate, no update in progress
    kStatusB = 0x02, // 24-hour, BCD, no interrupts
    kStatusD = 0x80  // the battery is good
};

static uint8_t Bcd(int value)
{
    return static_cast<uint8_t>((value / 10) << 4 | value % 10);
}

void RealTimeClockSet(RealTimeClock& clock, const LocalTime& time, uint64_t nowNanoseconds)
{
    clock.setSeconds = SecondsFromLocalTime(time);
    clock.setNanoseconds = nowNanoseconds;
}

LocalTime RealTimeClockNow(const RealTimeClock& clock, uint64_t nowNanoseconds)
{
    const uint64_t elapsed = (nowNanoseconds - clock.setNanoseconds) / kNanosecondsPerSecond;
    return LocalTimeFromSeconds(clock.setSeconds + static_cast<int64_t>(elapsed));
}

static uint8_t Register(const LocalTime& now, uint8_t index)
{
    switch (index) {
    case 0x00:
        return Bcd(now.second);
    case 0x02:
        return Bcd(now.minute);
    case 0x04:
        return Bcd(now.hour);
    case 0x06:
        return Bcd(DayOfWeek(now) + 1); // 1 is Sunday
    case 0x07:
        return Bcd(now.day);
    case 0x08:
        return Bcd(now.month);
    case 0x09:
        return Bcd(now.year % 100);
    case 0x0A:
        return kStatusA;
    case 0x0B:
        return kStatusB;
    case 0x0D:
        return kStatusD;
    case 0x32:
        return Bcd(now.year / 100);
    default:
        return 0; // alarms, diagnostics and the CMOS configuration bytes read as 0
    }
}

bool RealTimeClockPortOut(RealTimeClock& clock, uint16_t port, uint8_t value)
{
    if (port == kIndexPort) {
        clock.index = value & 0x7F; // bit 7 is the NMI mask, not part of the index
        return true;
    }
    return port == kDataPort; // the clock is set through SetRealTimeClock, not by the program
}

bool RealTimeClockPortIn(const RealTimeClock& clock, uint16_t port, uint8_t& value,
                         uint64_t nowNanoseconds)
{
    if (port == kIndexPort) {
        value = 0xFF; // the index port is write-only
        return true;
    }
    if (port != kDataPort)
        return false;
    value = Register(RealTimeClockNow(clock, nowNanoseconds), clock.index);
    return true;
}

} // namespace host
