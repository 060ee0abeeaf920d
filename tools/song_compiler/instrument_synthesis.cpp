/*
 * Turns an instrument recipe into signed 8-bit samples. The recipe is checked first, then rendered
 * in floating point by one of two routes: a one-shot sound runs from start to end with gliding
 * pitch and decaying layers, while a looped sound repeats one seamless period beneath an envelope.
 * Both routes sum the layers before the recipe's own filter, and the mix is scaled to the
 * requested peak before rounding. The renderers divide by the rate and the period without testing
 * them, so they must run after the checks.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/song_compiler/instrument_recipe.h"
#include "tools/song_compiler/synthesis_math.h"

namespace {

constexpr int kFadeOutSamples = 64; // one-shots end at silence, without a click

// The phase counts in cycles and must lie in 0 to 1, so the callers take off its whole part first.
// The triangle, for example, gives -1 at phase 0, 0 at 0.25, 1 at 0.5 and 0 again at 0.75.
double WaveAt(Wave wave, double phase, double width, NoiseSource& noise)
{
    switch (wave) {
    case Wave::kSine:
        return SynthSine(2 * kPi * phase);
    case Wave::kTriangle:
        return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::kSaw:
        return 2 * phase - 1;
    case Wave::kSquare:
        return phase < 0.5 ? 1 : -1;
    case Wave::kPulse:
        return phase < width ? 1 : -1;
    case Wave::kNoise:
        return noise.Next();
    }
    return 0;
}

// A one-pole low-pass and high-pass pair; a cut-off of 0 lets everything through.
struct Filter {
    // With these defaults `low` copies the input exactly and `highState` stays at 0, so nothing is
    // taken away.
    double lowCoefficient = 1;
    double highCoefficient = 0;
    double low = 0;
    double highState = 0;

    Filter(double lowpass, double highpass, int rate)
    {
        if (lowpass > 0)
            lowCoefficient = 1 - SynthExp(-2 * kPi * lowpass / rate);
        if (highpass > 0)
            highCoefficient = 1 - SynthExp(-2 * kPi * highpass / rate);
    }

    double Run(double input)
    {
        // The high-pass works by subtraction: `highState` follows the slow part of the low-passed
        // signal, and what is left after removing it is the output.
        low += lowCoefficient * (input - low);
        highState += highCoefficient * (low - highState);
        return low - highState;
    }
};

std::vector<double> RenderOneShot(const InstrumentRecipe& recipe, int number)
{
    size_t length = static_cast<size_t>(recipe.length * recipe.rate);
    std::vector<double> mix(length, 0.0);
    for (size_t index = 0; index < recipe.layers.size(); ++index) {
        const Layer& layer = recipe.layers[index];
        // The seed depends only on the instrument number and the layer's index, so a rebuild
        // repeats the same noise while two noise layers differ. Instrument 2, layer 1 gets 15838 +
        // 104729 + 1 = 120568.
        NoiseSource noise{static_cast<uint32_t>(number * 7919 + index * 104729 + 1)};
        Filter filter(layer.lowpass, layer.highpass, recipe.rate);
        double decayFactor = layer.decay > 0 ? SynthExp(-1.0 / (layer.decay * recipe.rate)) : 1;
        double sweepFactor = SynthExp(-1.0 / (layer.sweep * recipe.rate));
        // The glide is the distance still to go to `to`, and it shrinks by a constant factor per
        // sample. From 200 Hz to 50 Hz the base is 50 and the glide 150; after `sweep` seconds
        // about 55 of it is left, giving 105 Hz.
        double glide = layer.to > 0 ? layer.pitch - layer.to : 0;
        double base = layer.to > 0 ? layer.to : layer.pitch;
        double amplitude = layer.level;
        double phase = 0;
        for (size_t t = 0; t < length; ++t) {
            mix[t] += amplitude * filter.Run(WaveAt(layer.wave, phase, layer.width, noise));
            phase += (base + glide) / recipe.rate;
            // The phase is accumulated, not computed from `t`, so that the wave stays continuous
            // while the pitch changes.
            phase -= std::floor(phase);
            glide *= sweepFactor;
            amplitude *= decayFactor;
        }
    }
    Filter filter(recipe.lowpass, recipe.highpass, recipe.rate);
    for (size_t t = 0; t < length; ++t) {
        double attack = recipe.attack > 0 ? std::min(1.0, t / (recipe.attack * recipe.rate)) : 1;
        // The last sample has `length - t` equal to 1 and is played at 1/64 of its level.
        double fade = std::min(1.0, static_cast<double>(length - t) / kFadeOutSamples);
        mix[t] = filter.Run(mix[t]) * attack * fade;
    }
    return mix;
}

// One period of the loop: every layer completes a whole number of cycles in it, and the
// filters have run long enough to settle, so the last sample leads smoothly into the first.
std::vector<double> RenderLoopPeriod(const InstrumentRecipe& recipe, int number)
{
    size_t period = static_cast<size_t>(recipe.loop) * recipe.cycle;
    std::vector<double> raw(period, 0.0);
    for (size_t index = 0; index < recipe.layers.size(); ++index) {
        const Layer& layer = recipe.layers[index];
        NoiseSource noise{static_cast<uint32_t>(number * 7919 + index * 104729 + 1)};
        // A loop of 8 cycles with octave 1 and detune 1 gives 8 * 2 + 1 = 17 cycles per period.
        double cycles = std::ldexp(static_cast<double>(recipe.loop), layer.octave) + layer.detune;
        for (size_t t = 0; t < period; ++t) {
            double phase = cycles * static_cast<double>(t) / static_cast<double>(period);
            phase -= std::floor(phase);
            raw[t] += layer.level * WaveAt(layer.wave, phase, layer.width, noise);
        }
    }
    Filter filter(recipe.lowpass, recipe.highpass, recipe.rate);
    std::vector<double> settled(period);
    // The filter keeps its state from pass to pass and each pass overwrites the one before, so
    // only the fourth, settled one is kept.
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t t = 0; t < period; ++t)
            settled[t] = filter.Run(raw[t]);
    }
    // A pulse of uneven width leans to one side; a held note must not shift the output's
    // midline, so the loop gives up its mean.
    double sum = 0;
    for (double value : settled)
        sum += value;
    for (double& value : settled)
        value -= sum / static_cast<double>(period);
    return settled;
}

std::vector<double> RenderLooped(const InstrumentRecipe& recipe, int number)
{
    std::vector<double> period = RenderLoopPeriod(recipe, number);
    size_t loopStart = static_cast<size_t>(recipe.lead) * recipe.cycle;
    // The attack is cut off at the loop's start, because the looped part must be at the sustain
    // level throughout or its repeats would jump in loudness.
    size_t attackEnd = std::min(loopStart, static_cast<size_t>(recipe.attack * recipe.rate));
    std::vector<double> mix(loopStart + period.size());
    for (size_t t = 0; t < mix.size(); ++t) {
        double envelope = recipe.sustain;
        if (t < attackEnd) {
            envelope = static_cast<double>(t) / attackEnd;
        } else if (t < loopStart) {
            // From the peak down to the sustain level, arriving there as the loop begins.
            double left = static_cast<double>(loopStart - t) / (loopStart - attackEnd);
            envelope = recipe.sustain + (1 - recipe.sustain) * left * left;
        }
        // The looped part is exactly one period long, so its last sample leads into its first at
        // whatever point of the period it begins.
        mix[t] = period[t % period.size()] * envelope;
    }
    return mix;
}

int8_t Quantise(double value)
{
    // Clamping comes before the cast because converting a value outside int8_t's range is
    // undefined.
    return static_cast<int8_t>(std::clamp(std::floor(value + 0.5), -128.0, 127.0));
}

bool Refuse(std::string& error, const InstrumentRecipe& recipe, const char* reason)
{
    char text[160];
    std::snprintf(text, sizeof text, "instrument %s: %s", recipe.name.c_str(), reason);
    error = text;
    return false;
}

} // namespace

// The instrument is left untouched when the recipe is refused. The number serves only to seed the
// noise.
bool SynthesiseInstrument(const InstrumentRecipe& recipe, int number, DsmfInstrument& instrument,
                          std::string& error)
{
    if (recipe.layers.empty())
        return Refuse(error, recipe, "no layers");
    if (recipe.rate < 1000 || recipe.rate > 65535)
        return Refuse(error, recipe, "the rate must lie between 1000 and 65535");
    if (recipe.Looped() && (recipe.cycle < 2 || recipe.lead < 0))
        return Refuse(error, recipe, "a looped sound needs a cycle of 2 or more samples");
    if (!recipe.Looped() && recipe.length <= 0)
        return Refuse(error, recipe, "a sound without a loop needs a length");
    for (const Layer& layer : recipe.layers) {
        if (layer.octave < -8 || layer.octave > 8)
            return Refuse(error, recipe, "a layer's octave lies outside -8 to 8");
        if (recipe.Looped() &&
            std::ldexp(static_cast<double>(recipe.loop), layer.octave) + layer.detune < 1)
            return Refuse(error, recipe, "a layer has no whole cycle in the loop");
        if (!recipe.Looped() && layer.wave != Wave::kNoise && layer.pitch <= 0)
            return Refuse(error, recipe, "a tone without a pitch");
    }
    double samples = recipe.Looped() ? static_cast<double>(recipe.lead + recipe.loop) * recipe.cycle
                                     : recipe.length * recipe.rate;
    if (samples > kDsmfMaxSampleLength)
        return Refuse(error, recipe, "the sample is longer than 65534 bytes");

    std::vector<double> mix =
        recipe.Looped() ? RenderLooped(recipe, number) : RenderOneShot(recipe, number);
    double peak = 0;
    for (double value : mix)
        peak = std::max(peak, std::fabs(value));
    // Silence has no peak to divide by and gets a scale of 0. With a gain of 0.95 the loudest
    // sample becomes 120.65 and is rounded to 121 in size.
    double scale = peak > 0 ? recipe.gain * 127 / peak : 0;

    instrument = DsmfInstrument{};
    instrument.name = recipe.name;
    instrument.volume = static_cast<uint8_t>(recipe.volume);
    instrument.rate = static_cast<uint16_t>(recipe.rate);
    instrument.samples.reserve(mix.size());
    for (double value : mix)
        instrument.samples.push_back(Quantise(value * scale));
    // With a cycle of 32, a lead of 4 and a loop of 8, the loop runs from 128 to 384, the full
    // sample count.
    if (recipe.Looped())
        instrument.loop = DsmfLoop{static_cast<uint32_t>(recipe.lead) * recipe.cycle,
                                   static_cast<uint32_t>(mix.size())};
    return true;
}
