#include "sound/sound_kit.h"

#include <string.h>

#include "platform/interrupts.h"
#include "platform/sound_output.h"
#include "sound/kit_render.h"

static const uint16_t kLowestRate = 4000;     // the card plays no slower
static const uint32_t kLeadMilliseconds = 35; // ahead of the card: 2.5 polls at 70 a second
static const uint16_t kPollChunkFrames = 256;
static const int32_t kMostFramesPerPoll = kSoundOutputRingFrames / 2;

// The one device the kit drives. The main flow reaches it only with interrupts disabled,
// so KitPoll in the timer interrupt always finds it whole.
struct Kit {
    bool started;
    uint16_t leadFrames;
    uint32_t framesWritten; // since the card started; wraps like its play position
    KitRenderer renderer;
    int16_t frames[2 * kPollChunkFrames];
};
static Kit kit;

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
    // Only the Sound Blaster Pro is driven, in stereo.
    if (!kit.started && settings->kind == kCardSoundBlasterPro &&
        settings->mixingRate >= kLowestRate &&
        SoundOutputStart(settings->port, settings->irq, settings->dma, settings->mixingRate)) {
        kit.started = true;
        kit.leadFrames = static_cast<uint16_t>(static_cast<uint32_t>(settings->mixingRate) *
                                               kLeadMilliseconds / 1000);
        kit.framesWritten = 0;
        KitRendererInit(&kit.renderer, settings->mixingRate);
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

// Runs in the timer interrupt: mixes up to a fixed lead ahead of the card. After a stall
// the card has played silence; the frames it passed are still mixed, a bounded number at
// a time, so the song stays where the frames mixed put it.
void KitPoll()
{
    if (!kit.started)
        return;
    uint32_t target = SoundOutputPlayedFrames() + kit.leadFrames;
    int32_t owed = static_cast<int32_t>(target - kit.framesWritten);
    if (owed <= 0)
        return;
    uint32_t frameCount = owed < kMostFramesPerPoll ? owed : kMostFramesPerPoll;
    while (frameCount != 0) {
        uint16_t chunk = frameCount < kPollChunkFrames ? frameCount : kPollChunkFrames;
        KitRendererMix(&kit.renderer, kit.frames, chunk);
        SoundOutputWrite(kit.frames, chunk);
        kit.framesWritten += chunk;
        frameCount -= chunk;
    }
}

void KitStopDevice()
{
    DisableInterrupts();
    if (kit.started) {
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
