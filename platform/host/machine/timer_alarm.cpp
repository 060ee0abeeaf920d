#include "platform/host/machine/timer_alarm.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

// Linux's timer descriptors. A web page runs the machine in virtual time only and has none:
// there the alarm cannot be opened.
#if defined(__linux__)
#include <sys/timerfd.h>
#else
#include <time.h>
namespace {
int timerfd_create(int, int)
{
    errno = ENOSYS;
    return -1;
}
int timerfd_settime(int, int, const itimerspec*, itimerspec*)
{
    errno = ENOSYS;
    return -1;
}
constexpr int TFD_CLOEXEC = 0, TFD_TIMER_ABSTIME = 0;
} // namespace
#endif

namespace host {

bool TimerAlarmOpen(TimerAlarm& alarm)
{
    // steady_clock is the monotonic clock, on which the machine keeps its real time.
    alarm.descriptor = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    alarm.known = true;
    alarm.setFor.reset();
    return alarm.descriptor >= 0;
}

void TimerAlarmClose(TimerAlarm& alarm)
{
    if (alarm.descriptor >= 0)
        close(alarm.descriptor);
    alarm.descriptor = -1;
}

void TimerAlarmSet(TimerAlarm& alarm, std::optional<std::chrono::steady_clock::time_point> at)
{
    if (alarm.known && at == alarm.setFor)
        return; // one system call fewer on each of the main flow's waits
    alarm.known = true;
    alarm.setFor = at;
    itimerspec setting = {};
    if (at) {
        const int64_t nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(at->time_since_epoch()).count();
        // 0 would cancel the alarm; a moment past goes off at once.
        const int64_t when = nanoseconds > 0 ? nanoseconds : 1;
        setting.it_value.tv_sec = when / 1'000'000'000;
        setting.it_value.tv_nsec = when % 1'000'000'000;
    }
    timerfd_settime(alarm.descriptor, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void TimerAlarmWait(const TimerAlarm& alarm)
{
    uint64_t expirations;
    while (read(alarm.descriptor, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
}

void TimerAlarmWentOff(TimerAlarm& alarm)
{
    alarm.known = false;
}

} // namespace host
