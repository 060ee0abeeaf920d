// How closely the machine in real time keeps the host's clock, as the window runs it: a
// sweep of short delays against the time it should take, the timer interrupt against its
// programmed rate, and a key against the moment it wakes the program waiting for it. The
// tests hold the same runs to order and progress; these are the figures, which a loaded host
// makes worse.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/console.h"
#include "platform/delay.h"
#include "platform/host/machine/machine.h"
#include "platform/interrupts.h"
#include "platform/ports.h"

namespace {

using Clock = std::chrono::steady_clock;

void ResetRealTimeMachine(uint64_t wakeGridNanoseconds = 0)
{
    host::MachineConfig config;
    config.echoConsole = false;
    config.time = host::TimeKind::kReal;
    config.wakeGridNanoseconds = wakeGridNanoseconds;
    host::ResetMachine(config);
}

// 256 delays of 5 ms, the reveal's sweep: how much later than 1.28 s it ends, without a wake
// grid and with the window's grid of 50 ms.
void DelaySweep(benchmark::State& state)
{
    ResetRealTimeMachine(uint64_t(state.range(0)) * 1'000'000);
    double lateMilliseconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int step = 0; step < 256; ++step)
            DelayMilliseconds(5);
        lateMilliseconds +=
            std::chrono::duration<double, std::milli>(Clock::now() - start).count() - 1280;
    }
    state.counters["late_ms"] = lateMilliseconds / double(state.iterations());
    host::ResetMachine();
}
BENCHMARK(DelaySweep)->Arg(0)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond);

std::atomic<int> ticks{0};

void CountingRoutine()
{
    ticks.fetch_add(1);
    PortOut(0x20, 0x20);
}

// The timer at 100 Hz for half a second, the program waiting or busy: the ticks' rate.
void TimerRate(benchmark::State& state)
{
    const bool busy = state.range(0) != 0;
    ResetRealTimeMachine();
    SetInterruptVector(kTimerVector, CountingRoutine);
    DisableInterrupts();
    PortOut(0x43, 0x36);
    PortOut(0x40, 11932 & 0xFF);
    PortOut(0x40, 11932 >> 8);
    EnableInterrupts();
    double hertz = 0;
    for (auto _ : state) {
        ticks = 0;
        const auto start = Clock::now();
        if (busy) {
            while (Clock::now() - start < std::chrono::milliseconds(500)) {
            }
        } else {
            DelayMilliseconds(500);
        }
        hertz += ticks.load() / std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["hz"] = hertz / double(state.iterations());
    host::ResetMachine();
}
BENCHMARK(TimerRate)->ArgName("busy")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

int KeyReadingProgram()
{
    return ConsoleReadCode();
}

// A key pushed while the program waits for one on the window's grid: the time until the
// program has it.
void KeyWake(benchmark::State& state)
{
    double microseconds = 0;
    for (auto _ : state) {
        ResetRealTimeMachine(50'000'000);
        host::StartProgram(KeyReadingProgram);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto pushed = Clock::now();
        host::PushKey('k');
        host::WaitForProgramEnd(std::chrono::seconds(5));
        microseconds += std::chrono::duration<double, std::micro>(Clock::now() - pushed).count();
    }
    state.counters["wake_us"] = microseconds / double(state.iterations());
    host::ResetMachine();
}
BENCHMARK(KeyWake)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
