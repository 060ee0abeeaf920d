#include "sound/kit_mixer.h"

#include <string.h>

#include "sound/kit_tables.h"

static const uint32_t kPositionMask = (1u << kKitPositionBits) - 1;
static const uint8_t kCentrePan = 0x40;
static const uint8_t kRightPan = 0x80;
static const uint32_t kLargestSample = 65535;  // the most bytes a position addresses

// The scale of the mix: an interpolated sample runs to +-32768 (8 bits of sample, 8 of
// fraction) and a gain to 4080, so one voice adds up to 2^27 and sixteen stay inside 32
// bits. The output keeps 1/2^20 of the sum times the amplification: a full-volume voice
// at amplification 64 peaks at a quarter of full scale, which leaves an ordinary song of
// eight channels room before it clips without making one of four faint.
static const uint8_t kMixDropBits = 8;
static const uint8_t kAmplificationBits = 12;

static void UpdateGains(const KitMixer* mixer, KitVoice* voice)
{
    int32_t base = static_cast<int32_t>(voice->volume) * mixer->musicVolume;
    int32_t full = base * kKitFullVolume >> 8;
    if (voice->pan >= kKitSurroundPan) {
        voice->leftGain = full;
        voice->rightGain = -full;
    } else if (voice->pan < kCentrePan) {
        voice->leftGain = full;
        voice->rightGain = base * voice->pan >> 8;
    } else {
        voice->leftGain = base * (kRightPan - voice->pan) >> 8;
        voice->rightGain = full;
    }
}

void KitMixerInit(KitMixer* mixer, uint16_t rate)
{
    memset(mixer, 0, sizeof *mixer);
    mixer->rate = rate;
    // The period clock over the rate, in 32 bits: the whole part, then the fraction.
    uint32_t whole = kKitPeriodClock / rate;
    uint32_t rest = kKitPeriodClock % rate;
    mixer->stepNumerator = (whole << kKitPositionBits) + (rest << kKitPositionBits) / rate;
    mixer->musicVolume = 255;
    KitMixerSetup(mixer, kKitMaxVoices, 64);
}

void KitMixerSetup(KitMixer* mixer, uint16_t voiceCount, uint16_t amplification)
{
    mixer->voiceCount = voiceCount < kKitMaxVoices ? voiceCount : kKitMaxVoices;
    mixer->amplification = amplification < kKitMinAmplification ? kKitMinAmplification
                                                                 : amplification;
    for (uint8_t i = 0; i < kKitMaxVoices; ++i) KitVoiceStop(mixer, i);
}

void KitMixerSetMusicVolume(KitMixer* mixer, uint8_t volume)
{
    mixer->musicVolume = volume;
    for (uint8_t i = 0; i < kKitMaxVoices; ++i) UpdateGains(mixer, &mixer->voices[i]);
}

void KitVoiceStart(KitMixer* mixer, uint8_t voice, const Instrument* instrument, uint32_t offset)
{
    KitVoice* v = &mixer->voices[voice];
    const InstrumentHeader& header = instrument->header;
    uint32_t length = header.length < kLargestSample ? header.length : kLargestSample;
    uint32_t loopEnd = header.loopEnd < length ? header.loopEnd : length;
    bool looped = (header.flags & kInstrumentLooped) && header.loopStart < loopEnd;
    v->end = looped ? loopEnd : length;
    v->loopStart = looped ? header.loopStart : 0;
    v->loopLength = looped ? loopEnd - header.loopStart : 0;
    if (offset >= v->end) {
        // An offset past the end falls into the loop, or leaves nothing to play.
        offset = v->loopStart;
        if (!looped) length = 0;
    }
    v->data = instrument->data != nullptr && length != 0 ? instrument->data : nullptr;
    v->position = offset << kKitPositionBits;
}

void KitVoiceStop(KitMixer* mixer, uint8_t voice)
{
    mixer->voices[voice].data = nullptr;
}

void KitMixerForgetSamples(KitMixer* mixer, const int8_t* data)
{
    for (uint8_t i = 0; i < kKitMaxVoices; ++i) {
        if (mixer->voices[i].data == data) KitVoiceStop(mixer, i);
    }
}

void KitVoiceSetPeriod(KitMixer* mixer, uint8_t voice, uint16_t period)
{
    if (period < kKitMinPeriod) period = kKitMinPeriod;
    mixer->voices[voice].step = mixer->stepNumerator / period;
}

void KitVoiceSetVolume(KitMixer* mixer, uint8_t voice, uint8_t volume, uint8_t pan)
{
    KitVoice* v = &mixer->voices[voice];
    v->volume = volume < kKitFullVolume ? volume : kKitFullVolume;
    v->pan = pan;
    UpdateGains(mixer, v);
}

// Adds frameCount frames of one voice to the mix. Runs in which the next sample lies inside
// the sample go without checks; the last sample before the end is interpolated toward the
// loop's first sample, so the seam does not click, or toward silence.
static void MixVoice(KitVoice* voice, int32_t* mix, uint32_t frameCount)
{
    const int8_t* data = voice->data;
    const uint32_t step = voice->step;
    const int32_t left = voice->leftGain;
    const int32_t right = voice->rightGain;
    const uint32_t runLimit = (voice->end - 1) << kKitPositionBits;
    uint32_t position = voice->position;
    while (frameCount != 0) {
        if (position < runLimit) {
            uint32_t run = (runLimit - position + step - 1) / step;
            if (run > frameCount) run = frameCount;
            frameCount -= run;
            const int32_t* stop = mix + 2 * run;
            do {
                uint32_t index = position >> kKitPositionBits;
                int32_t first = data[index];
                int32_t fraction = static_cast<int32_t>(position & kPositionMask);
                int32_t sample = first * 256 + (((data[index + 1] - first) * fraction) >> 7);
                mix[0] += sample * left;
                mix[1] += sample * right;
                mix += 2;
                position += step;
            } while (mix != stop);
            continue;
        }
        uint32_t index = position >> kKitPositionBits;
        if (index >= voice->end) {
            if (voice->loopLength == 0) {
                voice->data = nullptr;
                return;
            }
            do index -= voice->loopLength;
            while (index >= voice->end);
            position = (index << kKitPositionBits) | (position & kPositionMask);
            continue;
        }
        int32_t first = data[index];
        int32_t next = voice->loopLength != 0 ? data[voice->loopStart] : 0;
        int32_t fraction = static_cast<int32_t>(position & kPositionMask);
        int32_t sample = first * 256 + (((next - first) * fraction) >> 7);
        mix[0] += sample * left;
        mix[1] += sample * right;
        mix += 2;
        position += step;
        --frameCount;
    }
    voice->position = position;
}

static int16_t Saturate(int32_t sum, int32_t amplification)
{
    int32_t value = ((sum >> kMixDropBits) * amplification) >> kAmplificationBits;
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<int16_t>(value);
}

void KitMixerMix(KitMixer* mixer, int16_t* frames, uint32_t frameCount)
{
    const int32_t amplification = mixer->amplification;
    while (frameCount != 0) {
        uint32_t chunk = frameCount < kKitMixChunkFrames ? frameCount : kKitMixChunkFrames;
        memset(mixer->mix, 0, 2 * chunk * sizeof mixer->mix[0]);
        for (uint16_t i = 0; i < mixer->voiceCount; ++i) {
            if (mixer->voices[i].data != nullptr) MixVoice(&mixer->voices[i], mixer->mix, chunk);
        }
        for (uint32_t i = 0; i < 2 * chunk; ++i) frames[i] = Saturate(mixer->mix[i], amplification);
        frames += 2 * chunk;
        frameCount -= chunk;
    }
}
