// The virtual PC behind the platform interface, as the frontends and the tests see it.
// One machine per process; ResetMachine puts it back into the state of a PC just booted
// (text mode 3, the standard DAC, the BIOS timer routine on vector 08h, the timer at its
// standard count, an empty keyboard buffer, the DOS clock from the start time).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/chips/calendar.h"

namespace host {

enum class TimeKind { kVirtual, kReal };

struct MachineConfig {
    TimeKind time = TimeKind::kVirtual;
    // Where the real-time clock and the DOS clock start; the frontends pass the host's local time.
    LocalTime startTime;
    // Whether a Sound Blaster Pro answers at port 0x220 (no audio device: it does not).
    bool soundCard = true;
    // The rate the card really plays; 0: the rate the driver asks for. A card whose clock
    // cannot reach every rate (a Sound Blaster Pro plays 21739 for 22050 in stereo).
    uint16_t soundCardRate = 0;
    // Whether PortLog keeps every access (a long run in a window may turn it off).
    bool logPorts = true;
    // Whether console output also goes to the host's standard output as it is printed.
    bool echoConsole = true;
    // Virtual time held to a clock outside, as a web page holds it to the page's: before the
    // machine's clock moves on to a point of its time (a delay's end, a step of a key wait),
    // this returns once the outside clock has reached that point, and the page meanwhile gets
    // its turn. Empty: virtual time runs as fast as the program waits.
    std::function<void(uint64_t atNanoseconds)> pace;
    // Real time: when not 0, delays and key waits wake only on this grid of the machine's
    // clock, in nanoseconds. A frontend that looks at the machine once a frame sets its frame:
    // the short delays between two frames then run together at the frame (those after a
    // delay that ended late count from its deadline, and return at once), which no frame can
    // tell apart, and the host wakes the program once a frame instead of once a delay.
    uint64_t wakeGridNanoseconds = 0;
    // Real time: called on the main flow's thread each time it halts in a wait, its work for
    // the moment done, before it sleeps, with the moment of the machine's clock at which the
    // wait ends; no lock is held and no interrupt routine runs meanwhile. A frontend presents
    // the display there, when it is whole, and the process needs no wake of its own for it.
    std::function<void(uint64_t wakeNanoseconds)> onHalt;
    // Real time: what the card plays is also kept for a recording, which takes it with
    // TakePlayedSound.
    bool captureSound = false;
};

// Real time: the first moment after the time at which a waiting program wakes (the time
// itself without a wake grid). A frontend that looks at the display a little after each
// such moment sees each of the program's frames whole, however the timer was programmed.
uint64_t NextWakeTime(uint64_t afterNanoseconds);

// A key wait on a paced machine lets this much time pass a step, keys arriving meanwhile.
constexpr uint64_t kPacedKeyWaitNanoseconds = 4'000'000;

void ResetMachine(const MachineConfig& config = {});
// The host's local time now, for MachineConfig::startTime.
LocalTime HostLocalTime();

// --- time -------------------------------------------------------------------------------
// Nanoseconds since the reset, on the machine's own clock.
uint64_t NowNanoseconds();
// Virtual time: runs action in the main flow when the machine's time reaches atNanoseconds
// (inside a delay or a key wait, between two timer ticks that are due in order). An
// action due at the same moment as a tick runs after the tick; actions due together run in
// the order they were scheduled; one scheduled in the past runs at the next chance.
void ScheduleAt(uint64_t atNanoseconds, std::function<void()> action);
// Virtual time: what happens when the program waits for a key and nothing more is
// scheduled. The default reports it on standard error and ends the process with status 3,
// so that a test that forgot a key fails at once instead of hanging.
void SetStallHandler(std::function<void()> handler);
// The timer channel 0's programmed rate in ticks a second.
double TimerRate();

// --- ports --------------------------------------------------------------------------------
struct PortAccess {
    uint64_t nanoseconds;
    uint16_t port;
    uint8_t value;
    bool write;
};
// Every port access since the last clear, in order.
const std::vector<PortAccess>& PortLog();
void ClearPortLog();

// --- display ------------------------------------------------------------------------------
uint8_t VideoMode();
const uint8_t* DisplayMemory(); // mode 19: 64,000 bytes
const uint8_t* TextCells();     // mode 3: 80 x 25 character/attribute pairs
struct TextCursor {
    int row, column;
};
TextCursor TextCursorPosition();
struct DacEntry {
    uint8_t r, g, b;
}; // 6-bit intensities
DacEntry DacColour(int index);
uint8_t DacPixelMask();

// --- keyboard and console ---------------------------------------------------------------------
// One key into the BIOS buffer: a character code, or 256 + scan code for an extended key.
// False when the buffer is full (or the value is no key), and the key is dropped.
bool PushKey(uint16_t keyValue);
// Keys typed in order, as a script types them: each goes into the BIOS buffer as soon as it
// fits. Those that do not fit now wait and go in as the program takes codes out, at that
// moment, and keys typed later queue behind them, so that none is lost. Key values as
// PushKey takes them.
void TypeKeys(const std::vector<uint16_t>& keyValues);
// Everything the program printed to the console since the last clear.
const std::string& ConsoleTranscript();
void ClearConsoleTranscript();

// --- memory -------------------------------------------------------------------------------
// Blocks allocated through the platform and not yet released.
uint32_t LiveBlocks();

// --- files --------------------------------------------------------------------------------
// Runs in the main flow each time FileRename has put a file in place, with its new name: the
// moment a file the program wrote is whole (a web page then offers it for download).
void ObserveFinishedFiles(std::function<void(const std::string& name)> observer);

// --- environment ------------------------------------------------------------------------------
// Overrides the host's environment as the program sees it.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// --- DOS clock ----------------------------------------------------------------------------
uint32_t BiosTicks(); // ticks since midnight, 1,573,040 a day
LocalTime DosNow();   // DOS date and time of day from the BIOS count
// The real-time clock's registers are set from this time and run on from it.
void SetRealTimeClock(const LocalTime& time);
LocalTime RealTimeClockTime();

// --- sound ---------------------------------------------------------------------------------
// Frames the card has played since the reset (interleaved left, right), in virtual time.
// The whole run: silence before the card starts and while it is stopped, at the rate of its
// first start (22050 when it never started). Virtual time only.
const std::vector<int16_t>& PlayedSound();
uint32_t PlayedSoundRate();
// Forgets the sound played so far but counts it, so that a run of hours keeps only what
// came since: PlayedSound then begins at frame PlayedSoundStart() of the run.
void DropPlayedSound();
uint64_t PlayedSoundStart();
// The frames played since the last take (since the reset at first), in place of what frames
// held; the capture goes on after them. Any thread.
void TakePlayedSound(std::vector<int16_t>& frames);
// Real time: the audio device takes the next frameCount frames (interleaved left, right) of
// what the card has played. They reach it through a short queue (23 ms at 22050), so that
// the device's own rhythm never moves the card's play position; silence while the card is
// stopped or the queue is filling.
void PullSound(int16_t* frames, uint32_t frameCount);
// Real time: the frames the card has played by now that the audio device has not yet taken.
uint32_t QueuedSoundFrames();

// --- the program's end ----------------------------------------------------------------------
// Asks the program to end with this status (any thread). The main flow acts on it at its
// next platform call: the program's cleanups run, latest first, then the process ends, or
// the program's thread when StartProgram runs it.
void RequestExit(int status);
bool ExitRequested();
// Ctrl+C and SIGTERM request an exit with status 130.
void ExitOnSignals();
// Runs just before the process ends on an exit request (write the capture, restore the
// terminal); the process then ends with the status.
void SetExitHandler(std::function<void(int status)> handler);
// Real time: runs entry on a thread of its own, the machine's processor, and answers at once.
// onEnd runs on that thread once the status is known, before WaitForProgramEnd answers it.
void StartProgram(int (*entry)(), std::function<void()> onEnd = {});
// The program's status once it has returned or ended on an exit request; nullopt while it
// still runs after waiting up to timeout.
std::optional<int> WaitForProgramEnd(std::chrono::milliseconds timeout);

} // namespace host
