#include "sound/kit_mixer.h"

#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/kit_mix_run.h"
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
static_assert(kKitMixChunkFrames == kKitMixRunRightSums, "the right sums follow a chunk's left");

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

// A voice's gains, each side a 32-bit product onto a 32-bit sum.
struct Gains {
    int32_t left, right;

    explicit Gains(const KitVoice* voice) : left(voice->leftGain), right(voice->rightGain) {}
};

template <MixMode mode> static inline void Put(int32_t* sum, int32_t product)
{
    *sum = (mode == kMixAdd ? *sum : 0) + product;
}

// The sample at base[p >> 16] drawn toward the next one by the fraction.
static inline int32_t Interpolate(const int8_t* base, uint32_t p)
{
    const uint32_t at = p >> kKitPositionBits;
    const int32_t first = base[at];
    return first * 256 + (((base[at + 1] - first) * static_cast<int32_t>(p & 0xFFFF)) >> 8);
}

// One frame of a voice, the sample at base[p >> 16], onto the mix: the left sums in its
// first half, the right in its second.
template <MixMode mode>
static inline void MixFrame(const Gains& gains, int32_t* mix, const int8_t* base, uint32_t p)
{
    if (mode == kMixSkip)
        return;
    const int32_t sample = Interpolate(base, p);
    Put<mode>(mix, sample * gains.left);
    Put<mode>(mix + kKitMixChunkFrames, sample * gains.right);
}

static void Silence(int32_t* mix, uint32_t frameCount)
{
    memset(mix, 0, frameCount * sizeof *mix);
    memset(mix + kKitMixChunkFrames, 0, frameCount * sizeof *mix);
}

// One unsigned test for both limits, as a sum rarely clips.
static inline int16_t Clamp(int32_t sum)
{
    const int32_t value = sum >> kOutputBits;
    if (static_cast<uint32_t>(value) + 32768 <= 65535)
        return static_cast<int16_t>(value);
    return static_cast<int16_t>(value < 0 ? -32768 : 32767);
}

// Turns sums into frames one by one, the left sum of each frame, then its right one.
static void PutFramesOneByOne(const int32_t* sums, int16_t* frames, uint32_t frameCount)
{
    for (const int32_t* end = sums + frameCount; sums != end; ++sums) {
        frames[0] = Clamp(sums[0]);
        frames[1] = Clamp(sums[kKitMixChunkFrames]);
        frames += 2;
    }
}

// The mix a frame at a time, all a 386 has: the platform's loop.
struct ScalarForm {
    static const bool kVectors = false;

    // Mixes frameCount frames of a voice from position p on; gives the position after.
    template <MixMode mode>
    static uint32_t MixFrames(const Gains& gains, int32_t* mix, uint32_t frameCount,
                              const int8_t* base, uint32_t p, uint32_t step)
    {
        const KitMixRun run = {base, p, step, gains.left, gains.right};
        return KitMixRunFrames(&run, mix, frameCount, mode == kMixWrite);
    }

    static uint32_t PutFrames(const int32_t*, int16_t*, uint32_t) { return 0; }
};

#if defined(__SSE2__)
// The mix eight frames at a time in SSE2 registers, with the same sums as a frame at a time.
struct VectorForm {
    static const bool kVectors = true;

    // The samples at base[at] and the one after, the first in the low byte.
    static inline int SamplePair(const int8_t* base, uint32_t at)
    {
        uint16_t pair;
        memcpy(&pair, base + at, sizeof pair);
        return pair;
    }

    // Lane `lane` of eight takes the pair at position p, and p moves on a frame. The
    // positions stay in a general register, whose work runs beside the vectors'.
    template <int lane>
    static inline __m128i InsertPair(__m128i pairs, const int8_t* base, uint32_t& p, uint32_t step)
    {
        pairs = _mm_insert_epi16(pairs, SamplePair(base, p >> kKitPositionBits), lane);
        p += step;
        return pairs;
    }

    template <MixMode mode> static inline void Put(int32_t* sums, __m128i products)
    {
        __m128i* to = reinterpret_cast<__m128i*>(sums);
        _mm_storeu_si128(to,
                         mode == kMixAdd ? _mm_add_epi32(_mm_loadu_si128(to), products) : products);
    }

    // Mixes blocks of eight frames of a voice from position p on; gives the position after.
    template <MixMode mode>
    static uint32_t MixBlocks(const Gains& gains, int32_t* mix, uint32_t blocks, const int8_t* base,
                              uint32_t p, uint32_t step)
    {
        // The eight frames' fractions, the low halves of their positions, wrap in 16-bit
        // lanes as the positions carry.
        __m128i fractions =
            _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(p)),
                          _mm_mullo_epi16(_mm_set1_epi16(static_cast<int16_t>(step)),
                                          _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0)));
        const __m128i fractionStep = _mm_set1_epi16(static_cast<int16_t>(8 * step));
        const __m128i raise = _mm_set1_epi16(256);
        // Each 32-bit lane a gain and 0, for the products of samples paired with 0.
        const __m128i left = _mm_set1_epi32(gains.left & 0xFFFF);
        const __m128i right = _mm_set1_epi32(gains.right & 0xFFFF);
        const __m128i zero = _mm_setzero_si128();
        for (uint32_t block = 0; block != blocks; ++block) {
            __m128i pairs = _mm_setzero_si128();
            pairs = InsertPair<0>(pairs, base, p, step);
            pairs = InsertPair<1>(pairs, base, p, step);
            pairs = InsertPair<2>(pairs, base, p, step);
            pairs = InsertPair<3>(pairs, base, p, step);
            pairs = InsertPair<4>(pairs, base, p, step);
            pairs = InsertPair<5>(pairs, base, p, step);
            pairs = InsertPair<6>(pairs, base, p, step);
            pairs = InsertPair<7>(pairs, base, p, step);
            // First x 256 + (next - first) x fraction / 2^8 in 16-bit lanes, which may wrap on
            // the way but hold the sample itself; the product is made unsigned by adding 256
            // to the difference (1 to 511 then) and taking 256 x fraction off again.
            const __m128i firsts256 = _mm_slli_epi16(pairs, 8);
            const __m128i raised = _mm_add_epi16(
                _mm_sub_epi16(_mm_srai_epi16(pairs, 8), _mm_srai_epi16(firsts256, 8)), raise);
            const __m128i low = _mm_mullo_epi16(raised, fractions);
            const __m128i high = _mm_mulhi_epu16(raised, fractions);
            const __m128i drawn = _mm_or_si128(_mm_srli_epi16(low, 8), _mm_slli_epi16(high, 8));
            const __m128i samples = _mm_add_epi16(firsts256, _mm_sub_epi16(drawn, fractions));
            const __m128i firstSamples = _mm_unpacklo_epi16(samples, zero);
            const __m128i secondSamples = _mm_unpackhi_epi16(samples, zero);
            Put<mode>(mix, _mm_madd_epi16(firstSamples, left));
            Put<mode>(mix + 4, _mm_madd_epi16(secondSamples, left));
            Put<mode>(mix + kKitMixChunkFrames, _mm_madd_epi16(firstSamples, right));
            Put<mode>(mix + kKitMixChunkFrames + 4, _mm_madd_epi16(secondSamples, right));
            mix += 8;
            fractions = _mm_add_epi16(fractions, fractionStep);
        }
        return p;
    }

    // Turns the sums into frames four at a pass up to a multiple of four, and gives how many:
    // shifted, each left sum beside its right, packed with saturation.
    static uint32_t PutFrames(const int32_t* mix, int16_t* frames, uint32_t frameCount)
    {
        uint32_t i = 0;
        for (; i + 4 <= frameCount; i += 4) {
            const __m128i left = _mm_srai_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i)), kOutputBits);
            const __m128i right = _mm_srai_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + kKitMixChunkFrames + i)),
                kOutputBits);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(frames + 2 * i),
                _mm_packs_epi32(_mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right)));
        }
        return i;
    }
};
#endif

// Mixes frameCount frames of one voice into the mix. Runs in which the next sample lies
// inside the sample go without checks; the last sample before the end is interpolated
// toward the loop's first sample, so the seam does not click, or toward silence. A voice
// that writes the mix and ends early leaves the rest of it silent.
template <class Form, MixMode mode>
static void MixVoice(KitVoice* voice, int32_t* mix, uint32_t frameCount)
{
    const uint32_t step = voice->step;
    const Gains gains(voice);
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
            if constexpr (mode == kMixSkip) {
                p += run * step;
            } else if constexpr (Form::kVectors) {
                int32_t* at = mix;
                for (uint32_t single = run & 7; single != 0; --single) {
                    MixFrame<mode>(gains, at++, base, p);
                    p += step;
                }
                p = Form::template MixBlocks<mode>(gains, at, run >> 3, base, p, step);
            } else {
                p = Form::template MixFrames<mode>(gains, mix, run, base, p, step);
            }
            mix += run;
            voice->index = index + (p >> kKitPositionBits);
            voice->fraction = static_cast<uint16_t>(p);
            continue;
        }
        if (index >= voice->end) {
            if (voice->loopLength == 0) {
                voice->data = nullptr;
                if (mode == kMixWrite)
                    Silence(mix, frameCount);
                return;
            }
            uint32_t past = index - voice->end;
            voice->index = voice->loopStart + past % voice->loopLength;
            continue;
        }
        const int8_t next = voice->loopLength != 0 ? voice->data[voice->loopStart] : 0;
        const int8_t seam[2] = {voice->data[index], next};
        MixFrame<mode>(gains, mix++, seam, voice->fraction);
        uint32_t p = voice->fraction + step;
        voice->index = index + (p >> kKitPositionBits);
        voice->fraction = static_cast<uint16_t>(p);
        --frameCount;
    }
}

// Mixes the voices chunk by chunk into the mix, each chunk then out into frames.
template <class Form> static void MixChunks(KitMixer* mixer, int16_t* frames, uint32_t frameCount)
{
    int32_t* mix = mixer->mix;
    while (frameCount != 0) {
        uint32_t chunk = frameCount < kKitMixChunkFrames ? frameCount : kKitMixChunkFrames;
        bool written = false;
        for (uint16_t i = 0; i < mixer->voiceCount; ++i) {
            KitVoice* voice = &mixer->voices[i];
            if (voice->data == nullptr)
                continue;
            if (voice->leftGain == 0 && voice->rightGain == 0) {
                MixVoice<Form, kMixSkip>(voice, mix, chunk);
            } else if (written) {
                MixVoice<Form, kMixAdd>(voice, mix, chunk);
            } else {
                MixVoice<Form, kMixWrite>(voice, mix, chunk);
                written = true;
            }
        }
        if (!written)
            Silence(mix, chunk);
        const uint32_t put = Form::PutFrames(mix, frames, chunk);
        PutFramesOneByOne(mix + put, frames + 2 * put, chunk - put);
        frames += 2 * chunk;
        frameCount -= chunk;
    }
}

void KitMixerMix(KitMixer* mixer, int16_t* frames, uint32_t frameCount)
{
#if defined(__SSE2__)
    if (mixer->form == kKitMixVectors) {
        MixChunks<VectorForm>(mixer, frames, frameCount);
        return;
    }
#endif
    MixChunks<ScalarForm>(mixer, frames, frameCount);
}
