// The Sound Blaster driver: stereo round a DMA ring at the port, interrupt line and DMA
// channel the caller names. A Pro (DSP 3.xx) plays 8-bit samples in high-speed mode at the
// rate its time constant reaches; a 16 (DSP 4.xx) plays 16-bit samples at the exact rate on
// the 16-bit channel its mixer names, or 8-bit ones on the named channel when it names none
// or its 16-bit transfers do not go there.
//
// The card interrupts at each half of the ring; the play position comes from the DMA count,
// at every call and at every interrupt, so the frames it passed are always silenced behind
// it. Everything here runs with interrupts disabled: in the kit's calls, in the timer's poll
// and in the card's own interrupt.
#include "platform/sound_output.h"

#include <string.h>

#include "platform/dos/blaster_rates.h"
#include "platform/dos/dma_channels.h"
#include "platform/dos/irq_lines.h"
#include "platform/dos/pit_wait.h"
#include "platform/dos/play_tracker.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/sample_bytes.h"
#include "platform/dos/sound_report.h"
#include "platform/dos/wait_counter.h"
#include "platform/interrupts.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace {

// The card's ports, from its base.
enum : uint16_t {
    kMixerIndex = 0x4,
    kMixerData = 0x5,
    kDspReset = 0x6,
    kDspReadData = 0xA,
    kDspWriteStatus = 0xC, // also the write port
    kDspReadStatus = 0xE,  // reading it also acknowledges an 8-bit transfer's interrupt
    kDspAcknowledge16 = 0xF,
};

enum : uint8_t {
    kDspReady = 0xAA,
    kBusy = 0x80, // write status: not ready for a byte; read status: a byte is waiting
    kSetTimeConstant = 0x40,
    kSetRate = 0x41,
    kSetBlockSize = 0x48,
    kHighSpeedRing = 0x90,
    kSingleBytes = 0x14,
    kSpeakerOn = 0xD1,
    kSpeakerOff = 0xD3,
    kGetVersion = 0xE1,
    kMixerOutput = 0x0E, // the Pro's output: stereo and its filter
    kStereo = 0x02,
    kFilterOff = 0x20,
    kMixerDmaChannels = 0x81,
    kSilentByte = 0x80,
};

// Milliseconds a card may take to answer. The reset's 0xAA comes within 100 microseconds;
// the probe's one byte within a millisecond, or a few where the machine is emulated.
enum : uint16_t { kDspAnswerMs = 5, kProbeMs = 60 };
enum : uint32_t { kResetPulseTicks = 5 }; // the reset line held high 3 microseconds or more

// How a card plays round the ring.
struct PlayMode {
    uint8_t bits;
    uint8_t startCommand; // 0: the Pro's block size and high-speed ring instead
    uint8_t format;       // after the 16's start command: stereo, signed or not
    uint8_t exitCommand;  // ends the ring at its next half; 0: only a reset ends it
    uint16_t acknowledge; // the port read that acknowledges the ring's interrupt
};

const PlayMode kProBytes = {8, 0, 0, 0, kDspReadStatus};
const PlayMode kSb16Words = {16, 0xB6, 0x30, 0xD9, kDspAcknowledge16};
const PlayMode kSb16Bytes = {8, 0xC6, 0x20, 0xDA, kDspReadStatus};

struct Blaster {
    bool running;
    uint16_t port;
    const PlayMode* mode;
    const IrqLine* line;
    const DmaChannel* probeChannel; // the channel named: an 8-bit one
    const DmaChannel* ringChannel;
    InterruptRoutine savedRoutine;
    bool lineWasMasked;
    bool stereoSet; // the Pro's mixer changed
    uint8_t savedMixerOutput;
    void* block;
    uint8_t* ring;
    uint16_t ringUnits; // in the ring channel's units
    uint16_t unitsPerFrame;
    uint16_t frameBytes;
    uint16_t rate;
    PlayTracker tracker;
};

Blaster blaster;
SoundOutputReport lastRun;
uint8_t probeByte = kSilentByte;

uint32_t LinearOfPointer(const void* pointer)
{
    return LinearOf(gProgramSegment, 0) + reinterpret_cast<uint32_t>(pointer);
}

// Polls port until (value & mask) == want, for at most ms milliseconds.
bool WaitForPort(uint16_t port, uint8_t mask, uint8_t want, uint16_t ms)
{
    PitWait wait = PitWaitStart(PitTicksForMilliseconds(ms), ReadWaitCounter());
    while ((PortIn(port) & mask) != want) {
        if (PitWaitOver(&wait, ReadWaitCounter())) {
            return false;
        }
    }
    return true;
}

bool DspWrite(uint8_t value)
{
    const uint16_t port = uint16_t(blaster.port + kDspWriteStatus);
    if (!WaitForPort(port, kBusy, 0, kDspAnswerMs)) {
        return false;
    }
    PortOut(port, value);
    return true;
}

bool DspRead(uint8_t* value)
{
    if (!WaitForPort(uint16_t(blaster.port + kDspReadStatus), kBusy, kBusy, kDspAnswerMs)) {
        return false;
    }
    *value = PortIn(uint16_t(blaster.port + kDspReadData));
    return true;
}

bool DspWriteWord(uint16_t value)
{
    return DspWrite(uint8_t(value)) && DspWrite(uint8_t(value >> 8));
}

// The reset ends any transfer, high-speed mode included; no card at the port never answers.
bool DspReset()
{
    PortOut(uint16_t(blaster.port + kDspReset), 1);
    PitWait pulse = PitWaitStart(kResetPulseTicks, ReadWaitCounter());
    while (!PitWaitOver(&pulse, ReadWaitCounter())) {
    }
    PortOut(uint16_t(blaster.port + kDspReset), 0);
    PitWait wait = PitWaitStart(PitTicksForMilliseconds(kDspAnswerMs), ReadWaitCounter());
    for (;;) {
        if ((PortIn(uint16_t(blaster.port + kDspReadStatus)) & kBusy) &&
            PortIn(uint16_t(blaster.port + kDspReadData)) == kDspReady) {
            return true;
        }
        if (PitWaitOver(&wait, ReadWaitCounter())) {
            return false;
        }
    }
}

uint8_t MixerRead(uint8_t reg)
{
    PortOut(uint16_t(blaster.port + kMixerIndex), reg);
    return PortIn(uint16_t(blaster.port + kMixerData));
}

void MixerWrite(uint8_t reg, uint8_t value)
{
    PortOut(uint16_t(blaster.port + kMixerIndex), reg);
    PortOut(uint16_t(blaster.port + kMixerData), value);
}

// Points a channel at count units from linear on, once through or round a ring.
void ProgramDma(const DmaChannel* channel, uint8_t mode, uint32_t linear, uint16_t units)
{
    const DmaAddress address = DmaAddressOf(channel, linear);
    const uint16_t lastUnit = uint16_t(units - 1);
    PortOut(channel->maskPort, DmaMaskValue(channel));
    PortOut(channel->flipFlopPort, 0);
    PortOut(channel->modePort, mode);
    PortOut(channel->address, uint8_t(address.offset));
    PortOut(channel->address, uint8_t(address.offset >> 8));
    PortOut(channel->page, address.page);
    PortOut(channel->count, uint8_t(lastUnit));
    PortOut(channel->count, uint8_t(lastUnit >> 8));
    PortOut(channel->maskPort, DmaUnmaskValue(channel));
}

uint16_t ReadDmaCount(const DmaChannel* channel)
{
    PortOut(channel->flipFlopPort, 0);
    const uint8_t low = PortIn(channel->count);
    const uint8_t high = PortIn(channel->count);
    return uint16_t(high << 8 | low);
}

// The count moves while its two bytes are read: two readings that agree are believed.
uint16_t ReadUnitsSent()
{
    enum { kTries = 4 };
    uint16_t first = DmaUnitsSent(ReadDmaCount(blaster.ringChannel), blaster.ringUnits);
    uint16_t second = first;
    for (int i = 0; i < kTries; ++i) {
        second = DmaUnitsSent(ReadDmaCount(blaster.ringChannel), blaster.ringUnits);
        if (DmaReadingsAgree(first, second, blaster.ringUnits)) {
            break;
        }
        first = second;
    }
    return second;
}

uint8_t SilenceByte()
{
    return blaster.mode->bits == 8 ? kSilentByte : 0;
}

void Silence(RingSpan span)
{
    const uint16_t ringFrames = blaster.tracker.ringFrames;
    const uint16_t firstRun =
        span.count < ringFrames - span.first ? span.count : uint16_t(ringFrames - span.first);
    memset(blaster.ring + uint32_t(span.first) * blaster.frameBytes, SilenceByte(),
           uint32_t(firstRun) * blaster.frameBytes);
    memset(blaster.ring, SilenceByte(), uint32_t(span.count - firstRun) * blaster.frameBytes);
}

void UpdatePlayPosition()
{
    const uint16_t frame = uint16_t(ReadUnitsSent() / blaster.unitsPerFrame);
    Silence(PlayTrackerAdvance(&blaster.tracker, frame));
}

// Frames of 16-bit samples into the ring from ring frame `first` on, in the card's samples.
void CopyFrames(const int16_t* frames, uint16_t first, uint16_t count)
{
    if (blaster.mode->bits == 16) {
        memcpy(blaster.ring + uint32_t(first) * 4, frames, uint32_t(count) * 4);
        return;
    }
    SampleBytesFromFrames(blaster.ring + uint32_t(first) * 2, frames, count);
}

// A line raised while masked still stands in the controller's request register.
bool LineRequested(const IrqLine* line)
{
    PortOut(line->command, kReadRequests);
    return (PortIn(line->command) & line->bit) != 0;
}

uint8_t InServiceRegister(const IrqLine* line)
{
    PortOut(line->command, kReadInService);
    const uint8_t inService = PortIn(line->command);
    PortOut(line->command, kReadRequests);
    return inService;
}

void SetLineMasked(const IrqLine* line, bool masked)
{
    const uint8_t mask = PortIn(line->maskPort);
    PortOut(line->maskPort, uint8_t(masked ? mask | line->bit : mask & ~line->bit));
}

void BlasterInterrupt()
{
    const IrqAnswer answer = IrqAnswerFor(blaster.line, InServiceRegister(blaster.line));
    if (answer.ours) {
        PortIn(uint16_t(blaster.port + blaster.mode->acknowledge));
        if (blaster.running) {
            UpdatePlayPosition();
        }
    }
    for (uint8_t i = 0; i < answer.endCount; ++i) {
        PortOut(answer.endPorts[i], kEndOfInterrupt);
    }
}

// One silent byte, once, on the channel and line named, with the line masked: a card on
// that channel and line raises the line at the end. It goes before the Pro's stereo bit is
// set: in stereo a lone byte pairs with the ring's first and puts every frame a side over.
bool ProbeChannelAndLine()
{
    ProgramDma(blaster.probeChannel, DmaSingleReadMode(blaster.probeChannel),
               LinearOfPointer(&probeByte), 1);
    bool raised = false;
    if (DspWrite(kSingleBytes) && DspWriteWord(0)) {
        PitWait wait = PitWaitStart(PitTicksForMilliseconds(kProbeMs), ReadWaitCounter());
        while (!(raised = LineRequested(blaster.line)) && !PitWaitOver(&wait, ReadWaitCounter())) {
        }
    }
    PortIn(uint16_t(blaster.port + kDspReadStatus));
    PortOut(blaster.probeChannel->maskPort, DmaMaskValue(blaster.probeChannel));
    return raised;
}

// The ring, half a ring between interrupts.
bool StartRing()
{
    const uint16_t ringFrames = blaster.tracker.ringFrames;
    ProgramDma(blaster.ringChannel, DmaRingReadMode(blaster.ringChannel),
               LinearOfPointer(blaster.ring), blaster.ringUnits);
    const uint16_t halfSamples = ringFrames; // two a frame, half the ring's frames
    if (blaster.mode->startCommand == 0) {
        return DspWrite(kSetBlockSize) && DspWriteWord(uint16_t(halfSamples - 1)) &&
               DspWrite(kHighSpeedRing);
    }
    const RateBytes rate = Sb16RateBytes(blaster.rate);
    return DspWrite(kSetRate) && DspWrite(rate.high) && DspWrite(rate.low) &&
           DspWrite(blaster.mode->startCommand) && DspWrite(blaster.mode->format) &&
           DspWriteWord(uint16_t(halfSamples - 1));
}

// Gives back whatever the start took, in the reverse order.
void GiveBack(bool hooked)
{
    if (hooked) {
        SetLineMasked(blaster.line, true);
        if (blaster.mode->exitCommand != 0) {
            DspWrite(blaster.mode->exitCommand);
        }
    }
    DspReset();
    DspWrite(kSpeakerOff);
    if (blaster.stereoSet) {
        MixerWrite(kMixerOutput, uint8_t(blaster.savedMixerOutput & ~kStereo));
        blaster.stereoSet = false;
    }
    PortOut(blaster.probeChannel->maskPort, DmaMaskValue(blaster.probeChannel));
    PortOut(blaster.ringChannel->maskPort, DmaMaskValue(blaster.ringChannel));
    // A transfer's interrupt may stand unacknowledged: the reset has dropped it, and these
    // reads clear it on cards that keep it.
    PortIn(uint16_t(blaster.port + kDspReadStatus));
    if (blaster.mode->bits == 16) {
        PortIn(uint16_t(blaster.port + kDspAcknowledge16));
    }
    if (hooked) {
        SetInterruptVector(blaster.line->vector, blaster.savedRoutine);
        SetLineMasked(blaster.line, blaster.lineWasMasked);
    }
    MemoryRelease(blaster.block);
    blaster.block = nullptr;
    blaster.running = false;
}

// The card's kind from its DSP version, and the rate it will really play.
bool ChooseMode(uint16_t rate)
{
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!DspWrite(kGetVersion) || !DspRead(&major) || !DspRead(&minor)) {
        return false;
    }
    if (major < 3) {
        return false; // no stereo before the Pro
    }
    blaster.ringChannel = blaster.probeChannel;
    if (major == 3) {
        blaster.mode = &kProBytes;
        blaster.rate = ProFrameRate(ProTimeConstant(rate, 2), 2);
        return true;
    }
    const DmaChannel* words = FindDmaChannel(Sb16WordChannel(MixerRead(kMixerDmaChannels)));
    blaster.mode = words != nullptr ? &kSb16Words : &kSb16Bytes;
    blaster.ringChannel = words != nullptr ? words : blaster.probeChannel;
    blaster.rate = rate;
    return true;
}

// A block twice the largest ring's size (the mode chosen first, or the 16's bytes after it):
// room for the ring on one side of a page boundary.
bool AllocateBlock()
{
    blaster.block = MemoryAllocate(2 * uint32_t(kSoundOutputRingFrames) * (blaster.mode->bits / 4));
    return blaster.block != nullptr;
}

void PlaceRing()
{
    const uint16_t ringFrames = kSoundOutputRingFrames;
    blaster.frameBytes = uint16_t(blaster.mode->bits / 4);
    const uint32_t ringBytes = uint32_t(ringFrames) * blaster.frameBytes;
    const uint32_t blockLinear = LinearOfPointer(blaster.block);
    const uint32_t ringLinear = DmaRingStart(blaster.ringChannel, blockLinear, ringBytes);
    blaster.ring = static_cast<uint8_t*>(blaster.block) + (ringLinear - blockLinear);
    const uint16_t unitBytes = DmaUnitBytes(blaster.ringChannel);
    blaster.ringUnits = uint16_t(ringBytes / unitBytes);
    blaster.unitsPerFrame = uint16_t(blaster.frameBytes / unitBytes);
    PlayTrackerStart(&blaster.tracker, ringFrames);
    memset(blaster.ring, SilenceByte(), ringBytes);
}

// Once the ring has started, the channel's count must move.
bool RingMoves()
{
    PitWait wait = PitWaitStart(PitTicksForMilliseconds(kProbeMs), ReadWaitCounter());
    while (ReadUnitsSent() == 0) {
        if (PitWaitOver(&wait, ReadWaitCounter())) {
            return false;
        }
    }
    return true;
}

// A 16 whose 16-bit transfers do not go on the channel its mixer names (an emulator set to
// send them on the 8-bit one) plays 8-bit samples on the named channel instead.
bool PlayBytesInstead()
{
    DspReset();
    PortOut(blaster.ringChannel->maskPort, DmaMaskValue(blaster.ringChannel));
    blaster.mode = &kSb16Bytes;
    blaster.ringChannel = blaster.probeChannel;
    lastRun.bits = blaster.mode->bits;
    PlaceRing();
    return StartRing() && RingMoves();
}

} // namespace

uint16_t SoundOutputStart(uint16_t port, uint8_t irq, uint8_t dma, uint16_t rate)
{
    const IrqLine* line = FindIrqLine(irq);
    const DmaChannel* channel = FindDmaChannel(dma);
    if (blaster.running || rate == 0 || line == nullptr || channel == nullptr || channel->words) {
        return 0;
    }
    blaster = Blaster{};
    blaster.port = port;
    blaster.line = line;
    blaster.probeChannel = channel;
    if (!DspReset()) {
        return 0;
    }
    if (!ChooseMode(rate) || !AllocateBlock()) {
        DspReset();
        return 0;
    }
    PlaceRing();
    lastRun = SoundOutputReport{0, blaster.mode->bits, 0};
    DspWrite(kSpeakerOn);
    if (!DspWrite(kSetTimeConstant) || !DspWrite(ProTimeConstant(rate, 2)) ||
        !ProbeChannelAndLine()) {
        GiveBack(false);
        return 0;
    }
    if (blaster.mode == &kProBytes) {
        blaster.savedMixerOutput = MixerRead(kMixerOutput);
        blaster.stereoSet = true;
        MixerWrite(kMixerOutput, uint8_t(blaster.savedMixerOutput | kStereo | kFilterOff));
    }
    blaster.savedRoutine = GetInterruptVector(line->vector);
    SetInterruptVector(line->vector, BlasterInterrupt);
    blaster.lineWasMasked = (PortIn(line->maskPort) & line->bit) != 0;
    SetLineMasked(line, false);
    if (!(StartRing() && RingMoves()) && !(blaster.mode == &kSb16Words && PlayBytesInstead())) {
        GiveBack(true);
        return 0;
    }
    blaster.running = true;
    lastRun.rate = blaster.rate;
    return blaster.rate;
}

void SoundOutputStop()
{
    if (!blaster.running) {
        return;
    }
    lastRun.underrunFrames = blaster.tracker.underrunFrames;
    GiveBack(true);
}

uint32_t SoundOutputPlayedFrames()
{
    if (!blaster.running) {
        return 0;
    }
    UpdatePlayPosition();
    return blaster.tracker.played;
}

void SoundOutputWrite(const int16_t* frames, uint16_t frameCount)
{
    if (!blaster.running) {
        return;
    }
    UpdatePlayPosition();
    const RingWrite write = PlayTrackerWrite(&blaster.tracker, frameCount);
    const uint16_t ringFrames = blaster.tracker.ringFrames;
    const int16_t* from = frames + 2 * write.dropped;
    const uint16_t first = write.span.first;
    const uint16_t firstRun =
        write.span.count < ringFrames - first ? write.span.count : uint16_t(ringFrames - first);
    CopyFrames(from, first, firstRun);
    CopyFrames(from + 2 * firstRun, 0, uint16_t(write.span.count - firstRun));
}

SoundOutputReport SoundOutputLastRun()
{
    if (blaster.running) {
        lastRun.underrunFrames = blaster.tracker.underrunFrames;
    }
    return lastRun;
}
