/*
 * Models channel 0 of the PC's interval timer against a nanosecond clock that the caller passes
 * in; nothing advances by itself. Port writes choose the access and load a count, and tick times
 * and counter values are then worked out from that count and the moment it was loaded.
 * IntervalTimerNextTick keeps giving the same tick until IntervalTimerTakeTick moves it on or a
 * new count restarts the channel. Between a mode command and the last byte of its count no tick is
 * due.
 */
#include "platform/host/chips/interval_timer.h"

#include "platform/host/chips/nanoseconds.h"

namespace host {

enum : uint16_t { kTimerCounterPort = 0x40, kTimerCommandPort = 0x43 };
enum : uint8_t { kAccessLatch = 0, kAccessLow = 1, kAccessHigh = 2, kAccessLowHigh = 3 };

// Rounded down to a nanosecond. Working from the start instead of adding up periods keeps the
// rounding from piling up. The product needs 128 bits: at 1,193,182 Hz it outgrows 64 after about
// 4.3 hours.
static uint64_t TickTime(const IntervalTimer& timer, uint64_t tick)
{
    const unsigned __int128 periods = static_cast<unsigned __int128>(tick) * timer.count;
    return timer.startNanoseconds +
           static_cast<uint64_t>(periods * kNanosecondsPerSecond / kTimerInputHz);
}

static void Restart(IntervalTimer& timer, uint32_t count, uint64_t nowNanoseconds)
{
    // A count of 0 stands for 65536, the longest period.
    timer.count = count == 0 ? 65536 : count;
    timer.startNanoseconds = nowNanoseconds;
    timer.ticksSinceStart = 0;
    timer.running = true;
}

// The counter's value now: it counts down from the count once per input clock period.
static uint16_t CurrentCount(const IntervalTimer& timer, uint64_t nowNanoseconds)
{
    if (!timer.running)
        return static_cast<uint16_t>(timer.count);
    const unsigned __int128 elapsed = nowNanoseconds - timer.startNanoseconds;
    const uint64_t periods = static_cast<uint64_t>(elapsed * kTimerInputHz / kNanosecondsPerSecond);
    // Runs from the count down to 1 and starts over. With 65536 loaded, the start reads 0 after
    // the cast and one period later reads 65535.
    return static_cast<uint16_t>(timer.count - periods % timer.count);
}

void IntervalTimerReset(IntervalTimer& timer, uint64_t nowNanoseconds)
{
    timer = IntervalTimer{};
    Restart(timer, 0, nowNanoseconds);
}

static void WriteCommand(IntervalTimer& timer, uint8_t value, uint64_t nowNanoseconds)
{
    if ((value >> 6) != 0)
        return; // channels 1 and 2 (and the read-back command) are not wired to anything here
    const uint8_t access = (value >> 4) & 3;
    if (access == kAccessLatch) {
        // A second latch command before the first value is read out changes nothing.
        if (!timer.latched) {
            timer.latched = true;
            timer.latchedCount = CurrentCount(timer, nowNanoseconds);
            timer.readHighNext = false;
        }
        return;
    }
    timer.access = access;
    timer.mode = (value >> 1) & 7;
    timer.lowByteWritten = false;
    timer.latched = false;
    timer.readHighNext = false;
    timer.running = false; // the channel waits for its new count
}

static void WriteCount(IntervalTimer& timer, uint8_t value, uint64_t nowNanoseconds)
{
    switch (timer.access) {
    case kAccessLow:
        Restart(timer, value, nowNanoseconds);
        break;
    case kAccessHigh:
        Restart(timer, static_cast<uint32_t>(value) << 8, nowNanoseconds);
        break;
    default:
        // Low byte first; the channel restarts only when the high byte completes the pair.
        if (!timer.lowByteWritten) {
            timer.lowByte = value;
            timer.lowByteWritten = true;
        } else {
            timer.lowByteWritten = false;
            Restart(timer, timer.lowByte | static_cast<uint32_t>(value) << 8, nowNanoseconds);
        }
        break;
    }
}

bool IntervalTimerPortOut(IntervalTimer& timer, uint16_t port, uint8_t value,
                          uint64_t nowNanoseconds)
{
    if (port == kTimerCommandPort)
        WriteCommand(timer, value, nowNanoseconds);
    else if (port == kTimerCounterPort)
        WriteCount(timer, value, nowNanoseconds);
    else
        return false;
    return true;
}

bool IntervalTimerPortIn(IntervalTimer& timer, uint16_t port, uint8_t& value,
                         uint64_t nowNanoseconds)
{
    if (port == kTimerCommandPort) {
        value = 0xFF; // the command register cannot be read
        return true;
    }
    if (port != kTimerCounterPort)
        return false;
    const uint16_t count = timer.latched ? timer.latchedCount : CurrentCount(timer, nowNanoseconds);
    const bool high =
        timer.access == kAccessHigh || (timer.access == kAccessLowHigh && timer.readHighNext);
    value = high ? static_cast<uint8_t>(count >> 8) : static_cast<uint8_t>(count);
    // The latch is held until the last byte due is read, so both halves come from the same count.
    if (timer.access == kAccessLowHigh && !timer.readHighNext) {
        timer.readHighNext = true;
    } else {
        timer.readHighNext = false;
        timer.latched = false;
    }
    return true;
}

uint64_t IntervalTimerNextTick(const IntervalTimer& timer)
{
    // UINT64_MAX stands for no tick coming.
    return timer.running ? TickTime(timer, timer.ticksSinceStart + 1) : UINT64_MAX;
}

uint64_t IntervalTimerTickAtOrAfter(const IntervalTimer& timer, uint64_t nanoseconds)
{
    if (!timer.running)
        return UINT64_MAX;
    if (nanoseconds <= timer.startNanoseconds)
        return TickTime(timer, 1);
    // The tick below by the counts, then up past the rounding of TickTime.
    const unsigned __int128 elapsed = nanoseconds - timer.startNanoseconds;
    uint64_t tick = static_cast<uint64_t>(
        elapsed * kTimerInputHz /
        (static_cast<unsigned __int128>(timer.count) * kNanosecondsPerSecond));
    // The start itself is not a tick, so tick 0 is passed over. With a count of 1, tick 1 falls at
    // 838 ns: asked for 838, the estimate is 0 and one step finds it; asked for 839, the estimate
    // is 1, too early, and the answer is tick 2 at 1676.
    while (tick == 0 || TickTime(timer, tick) < nanoseconds)
        ++tick;
    return TickTime(timer, tick);
}

uint64_t IntervalTimerPeriod(const IntervalTimer& timer)
{
    if (!timer.running)
        return UINT64_MAX;
    // Rounded up, where TickTime rounds down: a count of 1 lasts 838.095 ns and gives 839.
    return (static_cast<uint64_t>(timer.count) * kNanosecondsPerSecond + kTimerInputHz - 1) /
           kTimerInputHz;
}

void IntervalTimerTakeTick(IntervalTimer& timer)
{
    ++timer.ticksSinceStart;
}

double IntervalTimerRate(const IntervalTimer& timer)
{
    // While the channel waits for a new count, this still gives the rate of the old one.
    return static_cast<double>(kTimerInputHz) / timer.count;
}

} // namespace host
