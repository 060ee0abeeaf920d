#include "sound/kit_mixer.h"

#include <string.h>

#include "sound/kit_tables.h"

static const uint8_t kCentrePan = 0x40;
static const uint8_t kRightPan = 0x80;
static const uint32_t kLargestSample = 65535; // the most bytes a position addresses

// The scale of the mix. An interpolated sample runs to +-32768 (8 bits of sample, 8 of
// fraction); a side's gain is volume x music volume x side x amplification / 2^16, at most
// 4064, so one voice adds up to 2^27 to a side and sixteen stay inside 32 bits. The output
// keeps 1/2^12 of a side's sum: a full-volume voice peaks at amplification / 256 of full
// scale, so at 64 a quarter, which leaves an ordinary song of eight channels room before it
// clips without making one of four faint.
static const uint8_t kGainBits = 16;
static const uint8_t kOutputBits = 12;
static const uint16_t kMaxAmplification = 255;

static void UpdateGains(const KitMixer* mixer, KitVoice* voice)
{
    const uint32_t base =
        static_cast<uint32_t>(voice->volume) * mixer->musicVolume * mixer->amplification;
    const int16_t full = static_cast<int16_t>(base * kKitFullVolume >> kGainBits);
    voice->leftGain = full;
    voice->rightGain = full;
    if (voice->pan >= kKitSurroundPan)
        voice->rightGain = static_cast<int16_t>(-full);
    else if (voice->pan < kCentrePan)
        voice->rightGain = static_cast<int16_t>(base * voice->pan >> kGainBits);
    else
        voice->leftGain = static_cast<int16_t>(base * (kRightPan - voice->pan) >> kGainBits);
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
    mixer->form = kKitNativeMixForm;
    KitMixerSetup(mixer, kKitMaxVoices, 64);
}

void KitMixerSetup(KitMixer* mixer, uint16_t voiceCount, uint16_t amplification)
{
    mixer->voiceCount = voiceCount < kKitMaxVoices ? voiceCount : kKitMaxVoices;
    mixer->amplification = amplification < kKitMinAmplification ? kKitMinAmplification
                           : amplification > kMaxAmplification  ? kMaxAmplification
                                                                : amplification;
    for (uint8_t i = 0; i < kKitMaxVoices; ++i) {
        KitVoiceStop(mixer, i);
        UpdateGains(mixer, &mixer->voices[i]);
    }
}

void KitMixerSetMusicVolume(KitMixer* mixer, uint8_t volume)
{
    mixer->musicVolume = volume;
    for (uint8_t i = 0; i < kKitMaxVoices; ++i)
        UpdateGains(mixer, &mixer->voices[i]);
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
        if (!looped)
            length = 0;
    }
    v->data = instrument->data != nullptr && length != 0 ? instrument->data : nullptr;
    v->index = offset;
    v->fraction = 0;
}

void KitVoiceStop(KitMixer* mixer, uint8_t voice)
{
    mixer->voices[voice].data = nullptr;
}

void KitMixerForgetSamples(KitMixer* mixer, const int8_t* data)
{
    for (uint8_t i = 0; i < kKitMaxVoices; ++i) {
        if (mixer->voices[i].data == data)
            KitVoiceStop(mixer, i);
    }
}

void KitVoiceSetPeriod(KitMixer* mixer, uint8_t voice, uint16_t period)
{
    if (period < kKitMinPeriod)
        period = kKitMinPeriod;
    mixer->voices[voice].step = mixer->stepNumerator / period;
}

void KitVoiceSetVolume(KitMixer* mixer, uint8_t voice, uint8_t volume, uint8_t pan)
{
    KitVoice* v = &mixer->voices[voice];
    v->volume = volume < kKitFullVolume ? volume : kKitFullVolume;
    v->pan = pan;
    UpdateGains(mixer, v);
}

// How a voice meets the mix: the first voice of a chunk writes it, the others add to it,
// and one that both sides hear at gain 0 only moves on.
enum MixMode { kMixWrite, kMixAdd, kMixSkip };

// The sample at base[p >> 16] drawn toward the next one by the fraction, worked out in the
// width of the sums it goes onto.
template <class Sum> static inline Sum Interpolate(const int8_t* base, uint32_t p)
{
    const size_t at = p >> kKitPositionBits;
    const Sum first = base[at];
    return first * 256 + (((base[at + 1] - first) * static_cast<Sum>(p & 0xFFFF)) >> 8);
}

// A voice's gains in the form of sums a 32-bit processor can afford: each side a 32-bit
// product onto a 32-bit sum, the left sums in the first half of the mix, the right in the
// second.
struct SideSums {
    typedef int32_t Sum;
    int32_t left, right;

    explicit SideSums(const KitVoice* voice) : left(voice->leftGain), right(voice->rightGain) {}
    static Sum* Mix(KitMixer* mixer) { return mixer->mix.sides; }
    template <MixMode mode> void Put(Sum* frame, Sum sample) const
    {
        frame[0] = (mode == kMixAdd ? frame[0] : 0) + sample * left;
        frame[kKitMixChunkFrames] =
            (mode == kMixAdd ? frame[kKitMixChunkFrames] : 0) + sample * right;
    }
    static void Silence(Sum* frame, uint32_t frameCount)
    {
        memset(frame, 0, frameCount * sizeof *frame);
        memset(frame + kKitMixChunkFrames, 0, frameCount * sizeof *frame);
    }
    static int32_t Left(const Sum* frame) { return frame[0]; }
    static int32_t Right(const Sum* frame) { return frame[kKitMixChunkFrames]; }
};

// Both gains in one 64-bit multiplier, the left's 2^32 times plus the right's, so that one
// multiply and one add serve both sides of a frame where the registers hold 64 bits.
struct PackedSums {
    typedef int64_t Sum;
    int64_t gains;

    explicit PackedSums(const KitVoice* voice)
        : gains(static_cast<int64_t>(voice->leftGain) * 4294967296LL + voice->rightGain)
    {
    }
    static Sum* Mix(KitMixer* mixer) { return mixer->mix.packed; }
    template <MixMode mode> void Put(Sum* frame, Sum sample) const
    {
        *frame = (mode == kMixAdd ? *frame : 0) + sample * gains;
    }
    static void Silence(Sum* frame, uint32_t frameCount)
    {
        memset(frame, 0, frameCount * sizeof *frame);
    }
    // The right side's sum is the low half, signed. Rounding the whole at 2^32 takes the
    // left side's sum out from above it, whatever the right side's sign.
    static int32_t Left(const Sum* frame)
    {
        return static_cast<int32_t>(
            static_cast<uint32_t>((static_cast<uint64_t>(*frame) + 0x80000000u) >> 32));
    }
    static int32_t Right(const Sum* frame)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(*frame));
    }
};

// One frame of a voice, the sample at base[p >> 16], onto the mix.
template <class Sums, MixMode mode>
static inline void MixFrame(const Sums& sums, typename Sums::Sum* frame, const int8_t* base,
                            uint32_t p)
{
    if (mode != kMixSkip)
        sums.template Put<mode>(frame, Interpolate<typename Sums::Sum>(base, p));
}

// Mixes frameCount frames of one voice into the mix. Runs in which the next sample lies
// inside the sample go without checks; the last sample before the end is interpolated
// toward the loop's first sample, so the seam does not click, or toward silence. A voice
// that writes the mix and ends early leaves the rest of it silent.
template <class Sums, MixMode mode>
static void MixVoice(KitVoice* voice, typename Sums::Sum* mix, uint32_t frameCount)
{
    const uint32_t step = voice->step;
    const Sums sums(voice);
    while (frameCount != 0) {
        const uint32_t index = voice->index;
        if (index + 1 < voice->end) {
            // Positions count from the run's first sample, so they stay small.
            const int8_t* base = voice->data + index;
            uint32_t limit = (voice->end - 1 - index) << kKitPositionBits;
            uint32_t p = voice->fraction;
            // Frames until p reaches the limit, rounded up; counted without adding the step
            // first, which could pass 2^32 on a long sample at a high pitch.
            uint32_t run = (limit - p - 1) / step + 1;
            if (run > frameCount)
                run = frameCount;
            frameCount -= run;
            typename Sums::Sum* stop = mix + run;
            for (uint32_t single = run & 7; single != 0; --single) {
                MixFrame<Sums, mode>(sums, mix++, base, p);
                p += step;
            }
            while (mix != stop) {
                for (uint32_t k = 0; k < 8; ++k)
                    MixFrame<Sums, mode>(sums, mix + k, base, p + k * step);
                mix += 8;
                p += 8 * step;
            }
            voice->index = index + (p >> kKitPositionBits);
            voice->fraction = static_cast<uint16_t>(p);
            continue;
        }
        if (index >= voice->end) {
            if (voice->loopLength == 0) {
                voice->data = nullptr;
                if (mode == kMixWrite)
                    Sums::Silence(mix, frameCount);
                return;
            }
            uint32_t past = index - voice->end;
            voice->index = voice->loopStart + past % voice->loopLength;
            continue;
        }
        const int8_t next = voice->loopLength != 0 ? voice->data[voice->loopStart] : 0;
        const int8_t seam[2] = {voice->data[index], next};
        MixFrame<Sums, mode>(sums, mix++, seam, voice->fraction);
        uint32_t p = voice->fraction + step;
        voice->index = index + (p >> kKitPositionBits);
        voice->fraction = static_cast<uint16_t>(p);
        --frameCount;
    }
}

static inline int16_t Clamp(int32_t sum)
{
    const int32_t value = sum >> kOutputBits;
    return static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

// Mixes the voices chunk by chunk into the mix, each chunk then out into frames.
template <class Sums> static void MixChunks(KitMixer* mixer, int16_t* frames, uint32_t frameCount)
{
    typename Sums::Sum* mix = Sums::Mix(mixer);
    while (frameCount != 0) {
        uint32_t chunk = frameCount < kKitMixChunkFrames ? frameCount : kKitMixChunkFrames;
        bool written = false;
        for (uint16_t i = 0; i < mixer->voiceCount; ++i) {
            KitVoice* voice = &mixer->voices[i];
            if (voice->data == nullptr)
                continue;
            if (voice->leftGain == 0 && voice->rightGain == 0) {
                MixVoice<Sums, kMixSkip>(voice, mix, chunk);
            } else if (written) {
                MixVoice<Sums, kMixAdd>(voice, mix, chunk);
            } else {
                MixVoice<Sums, kMixWrite>(voice, mix, chunk);
                written = true;
            }
        }
        if (!written)
            Sums::Silence(mix, chunk);
        for (uint32_t i = 0; i < chunk; ++i) {
            frames[2 * i] = Clamp(Sums::Left(mix + i));
            frames[2 * i + 1] = Clamp(Sums::Right(mix + i));
        }
        frames += 2 * chunk;
        frameCount -= chunk;
    }
}

void KitMixerMix(KitMixer* mixer, int16_t* frames, uint32_t frameCount)
{
    // On a 32-bit processor the first test is false as compiled, and the packed form goes.
    if (kKitNativeMixForm == kKitMixPacked && mixer->form == kKitMixPacked)
        MixChunks<PackedSums>(mixer, frames, frameCount);
    else
        MixChunks<SideSums>(mixer, frames, frameCount);
}
