// The virtual PC's state: its chips, memory and clocks in one record, private to the host
// platform. The platform functions and the frontends' hooks reach it through TheMachine().
//
// Locking: `lock` guards the record against the real-time timer thread and the frontend's
// threads. It is held only for short reads and writes, never while calling out to the
// program (interrupt routines, scheduled actions), so those can call the platform freely.
// In real time the interrupt flag is `interruptLock`: whichever thread runs a routine holds
// it meanwhile, and the main flow holds it from DisableInterrupts to EnableInterrupts.
// A main flow that waits (a delay, a key wait) with interrupts enabled is a halted processor:
// the timer's routine runs on its thread, when the tick falls due. The timer thread delivers
// only the ticks that fall while the main flow is busy, and sleeps on an alarm for the next
// tick that it may have to deliver.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/chips/bios_clock.h"
#include "platform/host/chips/dac.h"
#include "platform/host/chips/interrupt_controller.h"
#include "platform/host/chips/interval_timer.h"
#include "platform/host/chips/keyboard_buffer.h"
#include "platform/host/chips/real_time_clock.h"
#include "platform/host/chips/sound_card.h"
#include "platform/host/chips/text_console.h"
#include "platform/host/machine/machine.h"
#include "platform/host/machine/timer_alarm.h"
#include "platform/interrupts.h"

namespace host {

struct ScheduledAction {
    uint64_t atNanoseconds;
    uint64_t order; // actions due at the same time run in the order they were scheduled
    std::function<void()> action;
};

struct Machine {
    MachineConfig config;
    std::mutex lock;

    // Time.
    uint64_t virtualNow = 0;
    std::chrono::steady_clock::time_point realStart;
    std::optional<uint64_t> lastDelayDeadline; // real time: where the last delay was to end
    uint64_t lastDelayReturn = 0;              // real time: when it returned
    std::vector<ScheduledAction> actions;      // a heap, earliest first
    uint64_t nextActionOrder = 0;
    uint64_t timeMoves = 0;                    // delays and key-wait jumps so far
    std::optional<uint64_t> emptyKeyTestAfter; // timeMoves at the last key test that found none

    // Chips.
    Dac dac;
    IntervalTimer timer;
    InterruptController pic;
    RealTimeClock rtc;
    BiosClock bios;
    KeyboardBuffer keyboard;
    std::deque<uint16_t> typedKeys; // typed, waiting for room in the keyboard buffer
    TextConsole console;
    SoundCard sound;
    uint8_t videoMode = 3;
    uint8_t frameBuffer[64000] = {};
    InterruptRoutine vectors[256] = {};

    // The processor's interrupt flag, as the main flow set it.
    bool interruptsDisabled = false;
    std::timed_mutex interruptLock;
    bool mainFlowHalted = false; // real time: the main flow waits and takes the ticks itself
    TimerAlarm timerAlarm;       // real time: wakes the timer thread for a tick it must deliver
    // Real time, while the main flow is halted: where the alarm waits meanwhile, the first
    // tick after the wait's end, which is the timer thread's should the main flow be busy
    // then; the alarm is already set for it as the main flow goes on. None once it went off
    // while the main flow was still halted.
    std::optional<uint64_t> alarmWhileHalted;
    // Real time: a key arrived, an exit was requested, or the timer or controller changed.
    std::condition_variable keyWake;
    std::thread timerThread;
    bool stopTimerThread = false;

    // Inspection.
    std::vector<PortAccess> portLog;
    std::string transcript;

    // Memory and files.
    uint32_t allocationsUntilFailure = 0; // 0: none fails
    uint32_t liveBlocks = 0;
    int64_t fileWriteBudget = -1;
    bool failFileCreate = false;
    bool failFileClose = false;
    std::mt19937 uniqueFileNames{std::random_device{}()};
    std::function<void(const std::string& name)> finishedFileObserver;

    // Environment overrides: a value, or nullopt for a variable taken away.
    std::map<std::string, std::optional<std::string>> environment;
    std::map<std::string, std::string> environmentValues; // stable storage for lookups

    std::function<void()> stallHandler;
};

Machine& TheMachine();

// Nanoseconds on the machine's clock; call with `lock` held or from the main flow.
uint64_t MachineNow(const Machine& machine);

// Virtual time: moves the clock to target, delivering every timer tick and running every
// scheduled action that falls due on the way, each at its own time. Main flow only.
void AdvanceTo(uint64_t targetNanoseconds);

// Hands a waiting IRQ 0 to its routine when the flag and the controller allow it.
// Virtual time, main flow only.
void DeliverPendingInterrupts();

// Whether the calling code runs inside an interrupt routine.
bool InInterruptRoutine();

// The program waits for a key and none is there: in virtual time, the clock jumps to the
// next scheduled action (or the stall handler runs); in real time, the wait sleeps a little.
void WaitForKeyStep();

// Acts on a pending exit request: the cleanups, then the end of the process (or of the
// program's thread). Called on entry to every platform function of the main flow.
void CheckExitRequest();

// The next code of the keyboard buffer, which must not be empty; keys typed and waiting
// take the room it leaves. `lock` must be held.
uint8_t TakeKeyCode(Machine& machine);

// Notes a port access in the log; `lock` must be held.
void LogPort(Machine& machine, uint16_t port, uint8_t value, bool write);

// Runs a routine as the processor runs an interrupt routine: Disable/EnableInterrupts do
// nothing inside it, and the main flow's scheduled actions wait.
void RunAsInterruptRoutine(InterruptRoutine routine);

// Real time: the timer interrupt's thread, started and stopped with the machine.
void StartTimerThread(Machine& machine);
void StopTimerThread(Machine& machine);
// Real time: the timer was reprogrammed or the controller told; `lock` must be held.
void TimerOrControllerChanged(Machine& machine);
// Real time: the first moment after the time at which a waiting main flow wakes.
uint64_t WakeTime(const Machine& machine, uint64_t nanoseconds);
void DelayRealTime(Machine& machine, uint16_t ms);
void WaitRealTimeForKey(Machine& machine);

// Undoes the main flow's DisableInterrupts, for an end that leaves the program mid-way.
void ReleaseInterruptFlag();

// No cleanups, no exit request, no exit handler: the state of a process just started.
void ResetExitState();

} // namespace host
