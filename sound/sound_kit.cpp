#include "sound/sound_kit.h"

#include <string.h>

#include "platform/dos_clock.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/sound_output.h"
#include "sound/kit_pace.h"
#include "sound/kit_render.h"

static const uint16_t kLowestRate = 4000; // the card plays no slower
static const uint16_t kPollChunkFrames = 256;
static const uint32_t kMostFramesPerPoll = kSoundOutputRingFrames / 2; // without a card

// The BIOS counts kTimerInputHz / 65536 ticks a second and starts again at midnight, after
// kBiosTicksPerDay.
// A BIOS count that moves on further between two polls was set, not run on.
static const uint32_t kMostTicksPerPoll = 91; // five seconds

// Without a card the music keeps time by the BIOS tick count: the frames a card at the
// mixing rate would have played since the device started.
struct TickClock {
    uint32_t lastTicks;
    uint32_t frames;
    uint32_t framesPerTick;    // whole frames a tick
    uint32_t remainderPerTick; // and the fraction, in 1 / kTimerInputHz of a frame
    uint32_t remainder;
};

// The one device the kit drives. The main flow reaches it only with interrupts disabled,
// so KitPoll in the timer interrupt always finds it whole.
struct Kit {
    bool started;
    bool hasCard;         // false: kind 0, the music mixes into nothing in step with the BIOS ticks
    KitPace pace;         // with a card: the frames written, and how far ahead of it the mix runs
    uint32_t framesMixed; // without a card: since the device started, as the tick clock counts
    bool songWaiting;     // without a card: the song begins at the tick count of the next poll
    TickClock clock;
    KitRenderer renderer;
    int16_t frames[2 * kPollChunkFrames];
};
static Kit kit;

static void TickClockStart(TickClock* clock, uint16_t rate)
{
    const uint32_t perTick = static_cast<uint32_t>(rate) << 16; // in 1 / kTimerInputHz
    clock->lastTicks = BiosTickCount();
    clock->frames = 0;
    clock->framesPerTick = perTick / kTimerInputHz;
    clock->remainderPerTick = perTick % kTimerInputHz;
    clock->remainder = 0;
}

static uint32_t TickClockFrames(TickClock* clock)
{
    const uint32_t now = BiosTickCount();
    uint32_t ticks = now >= clock->lastTicks ? now - clock->lastTicks
                                             : now + kBiosTicksPerDay - clock->lastTicks;
    clock->lastTicks = now;
    if (ticks > kMostTicksPerPoll)
        ticks = 0;
    for (; ticks != 0; --ticks) {
        clock->frames += clock->framesPerTick;
        clock->remainder += clock->remainderPerTick;
        if (clock->remainder >= kTimerInputHz) {
            clock->remainder -= kTimerInputHz;
            ++clock->frames;
        }
    }
    return clock->frames;
}

// The card has played these frames before any were written for them: they go to it as
// silence, which it drops, so that the next frame written is the next one it plays.
static void PassFrames(uint32_t frameCount)
{
    if (frameCount == 0)
        return;
    memset(kit.frames, 0, sizeof kit.frames);
    while (frameCount != 0) {
        const uint16_t chunk = frameCount < kPollChunkFrames ? frameCount : kPollChunkFrames;
        SoundOutputWrite(kit.frames, chunk);
        frameCount -= chunk;
    }
}

// Mixes frameCount frames a chunk at a time, each to the card when there is one.
static void MixFrames(uint32_t frameCount)
{
    while (frameCount != 0) {
        const uint16_t chunk = frameCount < kPollChunkFrames ? frameCount : kPollChunkFrames;
        KitRendererMix(&kit.renderer, kit.frames, chunk);
        if (kit.hasCard)
            SoundOutputWrite(kit.frames, chunk);
        frameCount -= chunk;
    }
}

// Kinds above the last one known count as no card.
static uint8_t CardKind(uint8_t kind)
{
    return kind <= kCardGravisUltraSound ? kind : static_cast<uint8_t>(kCardNone);
}

// Only the Sound Blaster Pro is driven, in stereo; the other cards answer as absent. The
// rate the device plays, 0 when it does not start: a card may play a little off the rate
// asked (its clock divides down in whole steps), and the mix follows the card, so that
// pitch and tempo come out right.
static uint16_t StartOutput(const SoundCardSettings* settings)
{
    switch (CardKind(settings->kind)) {
    case kCardNone:
        kit.hasCard = false;
        kit.framesMixed = 0;
        kit.songWaiting = false;
        TickClockStart(&kit.clock, settings->mixingRate);
        return settings->mixingRate;
    case kCardSoundBlasterPro: {
        const uint16_t rate =
            SoundOutputStart(settings->port, settings->irq, settings->dma, settings->mixingRate);
        kit.hasCard = true;
        KitPaceStart(&kit.pace, static_cast<uint16_t>(static_cast<uint32_t>(rate) *
                                                      kKitMixAheadMilliseconds / 1000));
        return rate;
    }
    default:
        return 0;
    }
}

// Makes the samples signed: delta coding undone first, then bit 7 flipped on unsigned data.
static void DecodeSamples(Instrument* instrument)
{
    uint8_t* bytes = reinterpret_cast<uint8_t*>(instrument->data);
    const uint32_t length = instrument->header.length;
    const uint16_t flags = instrument->header.flags;
    if (flags & kInstrumentDelta) {
        uint8_t previous = 0;
        for (uint32_t i = 0; i < length; ++i)
            bytes[i] = previous = previous + bytes[i];
    }
    if (!(flags & kInstrumentSigned)) {
        for (uint32_t i = 0; i < length; ++i)
            bytes[i] ^= 0x80;
    }
}

int16_t KitStartDevice(const SoundCardSettings* settings)
{
    DisableInterrupts();
    int16_t result = -1;
    const uint16_t rate =
        !kit.started && settings->mixingRate >= kLowestRate ? StartOutput(settings) : 0;
    if (rate != 0) {
        kit.started = true;
        KitRendererInit(&kit.renderer, rate);
        result = 0;
    }
    EnableInterrupts();
    return result;
}

int16_t KitUploadSample(Instrument* instrument)
{
    DisableInterrupts();
    int16_t result = -1;
    if (kit.started && instrument != nullptr &&
        (instrument->data != nullptr || instrument->header.length == 0)) {
        DecodeSamples(instrument);
        result = 0;
    }
    EnableInterrupts();
    return result;
}

uint16_t KitSampleMemoryKind()
{
    DisableInterrupts();
    uint16_t kind = kit.started ? 1 : 0;
    EnableInterrupts();
    return kind;
}

void KitReleaseSample(Instrument* instrument)
{
    DisableInterrupts();
    if (kit.started && instrument != nullptr)
        KitMixerForgetSamples(&kit.renderer.mixer, instrument->data);
    EnableInterrupts();
}

void KitSetupVoices(uint16_t channelCount, uint16_t masterVolume)
{
    DisableInterrupts();
    if (kit.started)
        KitMixerSetup(&kit.renderer.mixer, channelCount, masterVolume);
    EnableInterrupts();
}

int16_t KitPlaySong(Song* song)
{
    DisableInterrupts();
    int16_t result = -1;
    if (kit.started && !kit.renderer.playing && song != nullptr) {
        KitRendererPlay(&kit.renderer, song);
        kit.songWaiting = true;
        result = 0;
    }
    EnableInterrupts();
    return result;
}

void KitStopSong()
{
    DisableInterrupts();
    if (kit.started)
        KitRendererStop(&kit.renderer);
    EnableInterrupts();
}

void KitSetMusicVolume(uint16_t volume)
{
    DisableInterrupts();
    if (kit.started)
        KitMixerSetMusicVolume(&kit.renderer.mixer, volume & 0xFF);
    EnableInterrupts();
}

// Runs in the timer interrupt. With a card, mixes up to a fixed lead ahead of it and never
// the frames it has played: a song just started begins at the card's play position, and
// after a stall, or on a machine too slow for the music, the card plays silence and the song
// goes on from where it stopped (KitPace). Without a card, mixes the frames that the BIOS
// ticks since the last poll stand for, a bounded number at a time.
void KitPoll()
{
    if (!kit.started)
        return;
    if (!kit.hasCard) {
        const uint32_t played = TickClockFrames(&kit.clock);
        if (kit.songWaiting)
            kit.framesMixed = played;
        kit.songWaiting = false;
        const int32_t owed = static_cast<int32_t>(played - kit.framesMixed);
        if (owed <= 0)
            return;
        const uint32_t frameCount = static_cast<uint32_t>(owed) < kMostFramesPerPoll
                                        ? static_cast<uint32_t>(owed)
                                        : kMostFramesPerPoll;
        MixFrames(frameCount);
        kit.framesMixed += frameCount;
        return;
    }
    const uint32_t played = SoundOutputPlayedFrames();
    uint32_t passed = 0;
    const uint32_t frameCount = KitPaceFramesToMix(&kit.pace, played, &passed);
    PassFrames(passed);
    MixFrames(frameCount);
    KitPaceMixed(&kit.pace, frameCount, played, SoundOutputPlayedFrames());
}

void KitStopDevice()
{
    DisableInterrupts();
    if (kit.started) {
        if (kit.hasCard)
            SoundOutputStop();
        KitRendererStop(&kit.renderer);
        kit.started = false;
    }
    EnableInterrupts();
}

void KitRender(int16_t* frames, uint32_t frameCount)
{
    if (kit.started)
        KitRendererMix(&kit.renderer, frames, frameCount);
    else
        memset(frames, 0, 2 * frameCount * sizeof *frames);
}
