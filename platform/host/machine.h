// The virtual PC behind the platform interface, as the frontends and the tests see it.
// One machine per process; ResetMachine puts it back into the state of a PC just booted
// (text mode 3, the standard DAC, the BIOS timer routine on vector 08h, the timer at its
// standard count, an empty keyboard buffer, the DOS clock from the start time).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

enum class TimeKind { kVirtual, kReal };

struct LocalTime {
    int year = 1996, month = 12, day = 31, hour = 23, minute = 59, second = 0;
};

struct MachineConfig {
    TimeKind time = TimeKind::kVirtual;
    // Where the real-time clock and the DOS clock start; the frontends pass the host's local time.
    LocalTime startTime;
    // Whether a Sound Blaster Pro answers at port 0x220 (no audio device: it does not).
    bool soundCard = true;
};

void ResetMachine(const MachineConfig& config = {});

// --- time -------------------------------------------------------------------------------
// Nanoseconds since the reset, on the machine's own clock.
uint64_t NowNanoseconds();
// Runs action in the main flow when the machine's time reaches atNanoseconds (inside a
// delay or a key wait, between two timer ticks that are due in order).
void ScheduleAt(uint64_t atNanoseconds, std::function<void()> action);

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
const uint8_t* DisplayMemory();                 // mode 19: 64,000 bytes
const uint8_t* TextCells();                     // mode 3: 80 x 25 character/attribute pairs
struct DacEntry { uint8_t r, g, b; };           // 6-bit intensities
DacEntry DacColour(int index);
uint8_t DacPixelMask();

// --- keyboard and console ---------------------------------------------------------------------
// One key into the BIOS buffer: a character code, or 256 + scan code for an extended key.
void PushKey(uint16_t keyValue);
// Everything the program printed to the console since the last clear.
const std::string& ConsoleTranscript();
void ClearConsoleTranscript();

// --- memory -------------------------------------------------------------------------------
// The n-th allocation from now fails (1: the next one); 0 turns the failure off.
void FailAllocation(uint32_t nth);
// Blocks allocated through the platform and not yet released.
uint32_t LiveBlocks();

// --- files --------------------------------------------------------------------------------
// Text writes fail as on a full disk once this many more bytes have been written; -1: never.
void FailFileWritesAfter(int64_t bytes);

// --- environment ------------------------------------------------------------------------------
// Overrides the host's environment as the program sees it.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// --- DOS clock ----------------------------------------------------------------------------
uint32_t BiosTicks();                           // ticks since midnight, 1,573,040 a day
LocalTime DosNow();                             // DOS date and time of day from the BIOS count
// The real-time clock's registers are set from this time and run on from it.
void SetRealTimeClock(const LocalTime& time);

// --- sound ---------------------------------------------------------------------------------
// Frames the card has played since the reset (interleaved left, right), in virtual time.
const std::vector<int16_t>& PlayedSound();

}  // namespace host
