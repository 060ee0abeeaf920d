// The sample mixer: up to 16 voices of 8-bit signed samples, each looped or played once,
// resampled with linear interpolation into 16-bit stereo frames.
#pragma once
#include "sound/music_records.h"
#include <stdint.h>

const uint8_t kKitMaxVoices = 16;
const uint8_t kKitPositionBits = 16;     // fraction bits of a voice's step
const uint32_t kKitMixChunkFrames = 512; // frames mixed in one pass over the voices
const uint8_t kKitFullVolume = 64;
const uint8_t kKitSurroundPan = 0x81; // pans from here up play one side phase-inverted
const uint16_t kKitMinAmplification = 16;

struct KitVoice {
    const int8_t* data; // null: the voice is silent
    uint32_t end;       // the sample plays up to this byte (the loop's end when looped)
    uint32_t loopStart;
    uint32_t loopLength; // 0: the sample plays once
    uint32_t index;      // the sample playing
    uint16_t fraction;   // how far toward the next one, in 1/65536
    uint32_t step;       // samples a frame, kKitPositionBits of fraction
    uint8_t volume;      // 0 to 64
    uint8_t pan;         // 0x00 left, 0x40 centre, 0x80 right, above surround
    // Each side's gain, volume x music volume x side x amplification / 2^16: at most 4064,
    // negative on the phase-inverted side.
    int16_t leftGain;
    int16_t rightGain;
};

// How the mix works out a voice's frames. Both keep each side's sum in 32 bits, a 32-bit
// product onto it a frame, so both give the same frames.
enum KitMixForm : uint8_t {
    kKitMixScalar,  // a frame at a time, with nothing of 64 bits: all a 386 has
    kKitMixVectors, // eight frames at a time in SSE2 registers
};

// The vectors where the processor has SSE2, and only there.
#if defined(__SSE2__)
const KitMixForm kKitNativeMixForm = kKitMixVectors;
#else
const KitMixForm kKitNativeMixForm = kKitMixScalar;
#endif

struct KitMixer {
    uint16_t rate;          // frames a second
    uint32_t stepNumerator; // the period clock in samples a frame, with the position fraction
    uint16_t voiceCount;
    uint16_t amplification; // a full-volume voice peaks at amplification / 256 of full output
    uint8_t musicVolume;    // 0 to 255
    KitMixForm form;        // kKitNativeMixForm; a test may ask for the scalar one anywhere
    KitVoice voices[kKitMaxVoices];
    int32_t mix[2 * kKitMixChunkFrames]; // the left sums, then the right sums
};

// Prepares a silent mixer of 16 voices at this rate (at least 1000 frames a second),
// full music volume, amplification 64, in the processor's own form.
void KitMixerInit(KitMixer* mixer, uint16_t rate);

// Voices in use (at most 16) and the amplification (below 16 counts as 16, above 255 as
// 255); silences all.
void KitMixerSetup(KitMixer* mixer, uint16_t voiceCount, uint16_t amplification);

void KitMixerSetMusicVolume(KitMixer* mixer, uint8_t volume);

// Starts the instrument's samples on a voice from byte offset; an instrument without
// data, or an offset past the end of a sample played once, silences the voice.
void KitVoiceStart(KitMixer* mixer, uint8_t voice, const Instrument* instrument, uint32_t offset);

void KitVoiceStop(KitMixer* mixer, uint8_t voice);

// Silences every voice that plays these samples, before they go away.
void KitMixerForgetSamples(KitMixer* mixer, const int8_t* data);

// Pitch as a period (28 to 6848): the voice plays 3579364 / period samples a second.
void KitVoiceSetPeriod(KitMixer* mixer, uint8_t voice, uint16_t period);

// Volume (0 to 64) and panning of a voice.
void KitVoiceSetVolume(KitMixer* mixer, uint8_t voice, uint8_t volume, uint8_t pan);

// Mixes frameCount frames (interleaved left, right) into frames; the voices move on.
void KitMixerMix(KitMixer* mixer, int16_t* frames, uint32_t frameCount);
