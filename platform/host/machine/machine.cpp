/*
 * Owns the process's one virtual PC and gives the frontends and tests their controls over it.
 * Functions reach the record through TheMachine, which boots a default machine on first use, and
 * those that change it hold its lock for one short step. Clock and sound calls pass MachineNow
 * along, so that the chips work with the present moment. References and pointers handed out lead
 * into the record itself and end with the next ResetMachine, which replaces it whole.
 */
#include "platform/host/machine/machine.h"
#include "platform/host/machine/fault_controls.h"

#include <memory>

#include "platform/host/chips/default_palette.h"
#include "platform/host/machine/machine_state.h"
#include "platform/ports.h"

namespace host {

// A local static is built at its first use, so a call during static initialisation finds it ready.
static std::unique_ptr<Machine>& MachineSlot()
{
    static std::unique_ptr<Machine> machine;
    return machine;
}

Machine& TheMachine()
{
    std::unique_ptr<Machine>& machine = MachineSlot();
    // The reference is to the slot, not to a copy of the pointer, so after the reset it leads to
    // the new machine.
    if (!machine)
        ResetMachine();
    return *machine;
}

// The BIOS's routine on vector 08h: the time of day moves on a tick, and the controller is
// told the interrupt is done.
static void BiosTimerRoutine()
{
    Machine& machine = TheMachine();
    {
        // The guard ends before PortOut: std::mutex is not recursive, so a platform call that took
        // the lock again on this thread would hang.
        std::lock_guard guard(machine.lock);
        BiosClockTick(machine.bios);
    }
    // The 8259's end of interrupt; until it comes, the controller holds back further timer
    // interrupts.
    PortOut(0x20, 0x20);
}

void ResetMachine(const MachineConfig& config)
{
    std::unique_ptr<Machine>& slot = MachineSlot();
    // The old machine's thread works on the old record, so it must end before the slot lets that
    // record go.
    if (slot)
        StopTimerThread(*slot);
    ResetExitState();
    // A new record brings every member back to its default, so scheduled actions, waiting keys,
    // logs, injected faults and environment overrides all go at once.
    slot = std::make_unique<Machine>();
    Machine& machine = *slot;
    machine.config = config;
    machine.realStart = std::chrono::steady_clock::now();
    machine.videoMode = 3;
    TextConsoleClear(machine.console);
    DacLoad(machine.dac, DefaultPaletteText());
    machine.vectors[kTimerVector] = BiosTimerRoutine;
    IntervalTimerReset(machine.timer, 0);
    // The 0 is the moment on the machine's clock at which startTime holds; SetRealTimeClock passes
    // the present moment instead.
    RealTimeClockSet(machine.rtc, config.startTime, 0);
    BiosClockSetFrom(machine.bios, config.startTime);
    // Virtual time captures in any case, so captureSound matters in real time only.
    SoundCardOutput output = SoundCardOutput::kCapture;
    if (config.time == TimeKind::kReal)
        output =
            config.captureSound ? SoundCardOutput::kSpeakerAndCapture : SoundCardOutput::kSpeaker;
    SoundCardInit(machine.sound, {output});
    // Comes last, since the thread may use the record as soon as it starts.
    if (config.time == TimeKind::kReal)
        StartTimerThread(machine);
}

// Virtual time is a stored count, so two reads with no advance between them agree exactly. Real
// time uses the steady clock, which a change of the host's date does not disturb.
uint64_t MachineNow(const Machine& machine)
{
    if (machine.config.time == TimeKind::kVirtual)
        return machine.virtualNow;
    const auto elapsed = std::chrono::steady_clock::now() - machine.realStart;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

uint64_t NowNanoseconds()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    return MachineNow(machine);
}

void LogPort(Machine& machine, uint16_t port, uint8_t value, bool write)
{
    if (machine.config.logPorts)
        machine.portLog.push_back({MachineNow(machine), port, value, write});
}

const std::vector<PortAccess>& PortLog()
{
    return TheMachine().portLog;
}

void ClearPortLog()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    machine.portLog.clear();
}

uint8_t VideoMode()
{
    return TheMachine().videoMode;
}

const uint8_t* DisplayMemory()
{
    return TheMachine().frameBuffer;
}

const uint8_t* TextCells()
{
    return TheMachine().console.cells;
}

TextCursor TextCursorPosition()
{
    const TextConsole& console = TheMachine().console;
    return {console.row, console.column};
}

DacEntry DacColour(int index)
{
    // The index wraps to the 256 entries: 256 reads entry 0 and -1 reads entry 255.
    const uint8_t* colour = TheMachine().dac.colours[index & 0xFF];
    return {colour[0], colour[1], colour[2]};
}

uint8_t DacPixelMask()
{
    return TheMachine().dac.pixelMask;
}

bool PushKey(uint16_t keyValue)
{
    Machine& machine = TheMachine();
    bool stored;
    {
        std::lock_guard guard(machine.lock);
        stored = KeyboardBufferPush(machine.keyboard, keyValue);
    }
    // Sent after the lock is released, so that a woken waiter does not run straight into it. A
    // dropped key sends it too, so a wake does not prove that a key is there.
    machine.keyWake.notify_all();
    return stored;
}

// Keys typed and waiting go into the buffer while they fit, in order.
static void MoveTypedKeysIn(Machine& machine)
{
    std::deque<uint16_t>& waiting = machine.typedKeys;
    // A key leaves the queue only once the buffer has taken it, and the first refusal ends the
    // loop, so none overtakes another. With room for two of three waiting keys, two go in and the
    // third stays in front.
    while (!waiting.empty() && KeyboardBufferPush(machine.keyboard, waiting.front()))
        waiting.pop_front();
}

void TypeKeys(const std::vector<uint16_t>& keyValues)
{
    Machine& machine = TheMachine();
    {
        std::lock_guard guard(machine.lock);
        // New keys join the end of the queue even when the buffer has room, so they cannot pass
        // keys already waiting.
        machine.typedKeys.insert(machine.typedKeys.end(), keyValues.begin(), keyValues.end());
        MoveTypedKeysIn(machine);
    }
    machine.keyWake.notify_all();
}

uint8_t TakeKeyCode(Machine& machine)
{
    // The code comes out before the refill, because taking it is what makes the room.
    const uint8_t code = KeyboardBufferPop(machine.keyboard);
    MoveTypedKeysIn(machine);
    return code;
}

const std::string& ConsoleTranscript()
{
    return TheMachine().transcript;
}

void ClearConsoleTranscript()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    machine.transcript.clear();
}

void FailAllocation(uint32_t nth)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    // Replaces a count still running instead of adding to it.
    machine.allocationsUntilFailure = nth;
}

uint32_t LiveBlocks()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    return machine.liveBlocks;
}

void FailFileWritesAfter(int64_t bytes)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    machine.fileWriteBudget = bytes;
}

void FailFileCreation(bool fail)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    machine.failFileCreate = fail;
}

void FailFileClose(bool fail)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    machine.failFileClose = fail;
}

void SeedUniqueFileNames(uint32_t seed)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    // The same seed starts the same sequence again, so seeding twice repeats the names.
    machine.uniqueFileNames.seed(seed);
}

void ObserveFinishedFiles(std::function<void(const std::string& name)> observer)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    machine.finishedFileObserver = std::move(observer);
}

void SetEnvironment(const std::string& name, const std::string& value)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    machine.environment[name] = value;
}

void UnsetEnvironment(const std::string& name)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    // Stores an empty entry instead of erasing the name: an erased name would no longer be an
    // override, and the host's own value would show again.
    machine.environment[name] = std::nullopt;
}

uint32_t BiosTicks()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    return machine.bios.ticks;
}

LocalTime DosNow()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    return BiosClockNow(machine.bios);
}

void SetRealTimeClock(const LocalTime& time)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    // Only the real-time clock moves; the BIOS count, and with it DosNow, stays as it was.
    RealTimeClockSet(machine.rtc, time, MachineNow(machine));
}

LocalTime RealTimeClockTime()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    return RealTimeClockNow(machine.rtc, MachineNow(machine));
}

const std::vector<int16_t>& PlayedSound()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    // Brings the card up to the present first, or the frames since its last update would be
    // missing. The result is the live capture, which later calls can change.
    SoundCardCatchUp(machine.sound, MachineNow(machine));
    return machine.sound.capture;
}

uint32_t PlayedSoundRate()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    // A rate of 0 means that no start has set one yet; the default gives callers a rate they can
    // divide by.
    return machine.sound.captureRate != 0 ? machine.sound.captureRate : kCaptureDefaultRate;
}

void DropPlayedSound()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    SoundCardDropCapture(machine.sound, MachineNow(machine));
}

uint64_t PlayedSoundStart()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    return machine.sound.captureStart;
}

void TakePlayedSound(std::vector<int16_t>& frames)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    SoundCardTakeCapture(machine.sound, MachineNow(machine), frames);
}

void PullSound(int16_t* frames, uint32_t frameCount)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    SoundCardPull(machine.sound, frames, frameCount, MachineNow(machine));
}

uint32_t QueuedSoundFrames()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    // The queue's count is only as recent as the card's last update, so the card catches up before
    // it is read.
    SoundCardCatchUp(machine.sound, MachineNow(machine));
    return machine.sound.speaker.count;
}

double TimerRate()
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    return IntervalTimerRate(machine.timer);
}

void SetStallHandler(std::function<void()> handler)
{
    Machine& machine = TheMachine();
    std::lock_guard guard(machine.lock);
    // Kept in the record, so a reset forgets it; set it after ResetMachine.
    machine.stallHandler = std::move(handler);
}

} // namespace host
