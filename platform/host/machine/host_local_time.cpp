/*
 * Turns the host's local time into a LocalTime; the C library counts years from 1900 and months
 * from 0, so December 1996 arrives as 96 and 11.
 */
#include <ctime>

#include "platform/host/machine/machine.h"

namespace host {

LocalTime HostLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LocalTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return time;
}

} // namespace host
