#include "platform/host/chips/bios_clock.h"

#include <algorithm>

#include "platform/host/chips/calendar.h"

namespace host {

static constexpr uint64_t kHundredthsPerDay = 8'640'000;

static uint64_t HundredthsOfDay(const BiosClock& clock)
{
    return static_cast<uint64_t>(clock.ticks) * kHundredthsPerDay / kBiosTicksPerDay;
}

void BiosClockSetFrom(BiosClock& clock, const LocalTime& time)
{
    clock.year = time.year;
    clock.month = time.month;
    clock.day = time.day;
    BiosClockSetTime(clock, time.hour, time.minute, time.second, 0);
}

void BiosClockTick(BiosClock& clock)
{
    if (++clock.ticks < kBiosTicksPerDay)
        return;
    clock.ticks = 0;
    LocalTime date;
    date.year = clock.year;
    date.month = clock.month;
    date.day = clock.day;
    date.hour = date.minute = date.second = 0;
    const LocalTime next = LocalTimeFromSeconds(SecondsFromLocalTime(date) + 86400);
    clock.year = next.year;
    clock.month = next.month;
    clock.day = next.day;
}

LocalTime BiosClockNow(const BiosClock& clock)
{
    const uint64_t seconds = HundredthsOfDay(clock) / 100;
    LocalTime now;
    now.year = clock.year;
    now.month = clock.month;
    now.day = clock.day;
    now.hour = static_cast<int>(seconds / 3600);
    now.minute = static_cast<int>(seconds / 60 % 60);
    now.second = static_cast<int>(seconds % 60);
    return now;
}

uint8_t BiosClockHundredths(const BiosClock& clock)
{
    return static_cast<uint8_t>(HundredthsOfDay(clock) % 100);
}

// The tick count whose time of day is the given one, rounded up, so that reading the
// clock straight back gives the time that was set. A time past the day's last tick
// (23:59:59.95 and later) holds at that tick: a count of a whole day would read as hour 24,
// and only the midnight rollover moves the date on, at the next tick, as it does every day.
bool BiosClockSetTime(BiosClock& clock, int hour, int minute, int second, int hundredths)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        hundredths < 0 || hundredths > 99)
        return false;
    const uint64_t target = ((hour * 60ull + minute) * 60 + second) * 100 + hundredths;
    const uint64_t ticks = (target * kBiosTicksPerDay + kHundredthsPerDay - 1) / kHundredthsPerDay;
    clock.ticks = static_cast<uint32_t>(std::min<uint64_t>(ticks, kBiosTicksPerDay - 1));
    return true;
}

bool BiosClockSetDate(BiosClock& clock, int year, int month, int day)
{
    if (year < 1980 || year > 2099 || !IsCalendarDate(year, month, day))
        return false;
    clock.year = year;
    clock.month = month;
    clock.day = day;
    return true;
}

} // namespace host
