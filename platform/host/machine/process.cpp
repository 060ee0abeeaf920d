// The program's end from outside: a request (the window closed, a signal, the headless
// time limit) is acted on at the main flow's next platform call, which runs the program's
// cleanups, latest first, and then ends the process, or the program's thread when the
// window runs the program on one.
#include "platform/process.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/exit_cleanup_list.h"
#include "platform/host/machine/machine_state.h"

namespace {

// Stored with release and read with acquire: what the thread that asked did before it
// asked is seen by the cleanups that act on the request, and by whoever waits for the end.
std::atomic<int> requestedStatus{-1};
bool exiting = false;
std::function<void(int)> exitHandler;

// The program's own thread, when the window runs it on one.
thread_local bool onProgramThread = false;
std::mutex programMutex;
std::condition_variable programEnded;
std::optional<int> programStatus;
std::function<void()> programEndNotice;

// Notifies with the lock held: the waiter cannot return, and the process cannot end and
// destroy the condition or what the notice touches, while the detached program thread is
// still inside the notify.
void FinishProgram(int status)
{
    std::lock_guard guard(programMutex);
    programStatus = status;
    programEnded.notify_all();
    if (programEndNotice)
        programEndNotice();
}

void OnSignal(int)
{
    requestedStatus.store(130, std::memory_order_release);
}

} // namespace

namespace host {

bool ExitRequested()
{
    return requestedStatus.load(std::memory_order_acquire) >= 0;
}

void RequestExit(int status)
{
    requestedStatus.store(status, std::memory_order_release);
    TheMachine().keyWake.notify_all();
}

void SetExitHandler(std::function<void(int status)> handler)
{
    exitHandler = std::move(handler);
}

void ExitOnSignals()
{
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

void CheckExitRequest()
{
    // Interrupt routines, which in real time run on the timer's thread, leave the request to
    // the main flow without looking at `exiting`, which is the main flow's alone.
    if (InInterruptRoutine() || !ExitRequested() || exiting)
        return;
    exiting = true;
    const int status = requestedStatus.load(std::memory_order_relaxed);
    RunExitCleanups();
    ReleaseInterruptFlag();
    std::fflush(nullptr);
    if (onProgramThread) {
        FinishProgram(status);
        // The thread has nothing left to run; the frontend ends the process.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (exitHandler)
        exitHandler(status);
    std::exit(status);
}

void StartProgram(int (*entry)(), std::function<void()> onEnd)
{
    {
        std::lock_guard guard(programMutex);
        programStatus.reset();
        programEndNotice = std::move(onEnd);
    }
    std::thread([entry] {
        onProgramThread = true;
        const int status = entry();
        std::fflush(nullptr);
        FinishProgram(status);
    }).detach();
}

std::optional<int> WaitForProgramEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(programMutex);
    programEnded.wait_for(guard, timeout, [] { return programStatus.has_value(); });
    return programStatus;
}

} // namespace host

void EndProgram(int status)
{
    host::RequestExit(status);
    host::CheckExitRequest();
}

namespace host {

void ResetExitState()
{
    ForgetExitCleanups();
    requestedStatus.store(-1, std::memory_order_relaxed);
    exiting = false;
    exitHandler = nullptr;
}

} // namespace host
