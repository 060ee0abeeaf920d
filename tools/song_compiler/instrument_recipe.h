// How the song source describes an instrument: the sample's format, an envelope, and
// layers of oscillators or noise that are summed.
#pragma once
#include <string>
#include <vector>

#include "lib/dsmf/dsmf_song.h"

enum class Wave { kSine, kTriangle, kSaw, kSquare, kPulse, kNoise };

struct Layer {
    Wave wave = Wave::kSine;
    double level = 1; // share of the mix
    // One-shot sounds: pitch in Hz, gliding to `to` with time constant `sweep` seconds.
    double pitch = 0;
    double to = 0; // 0: no glide
    double sweep = 0.05;
    double decay = 0;   // seconds for the level to fall to 1/e; 0: no decay
    double lowpass = 0; // one-pole cut-off in Hz, 0: none
    double highpass = 0;
    double width = 0.5; // duty cycle of the pulse
    // Looped sounds: the layer's octave above the fundamental and extra cycles per loop,
    // which detune it against the other layers while keeping the loop seamless.
    int octave = 0;
    int detune = 0;
};

struct InstrumentRecipe {
    std::string name;
    int rate = 16000;
    int volume = 64;
    double gain = 0.95; // the loudest sample as a share of full scale
    double length = 0;  // one-shot sounds: seconds
    // Looped sounds: samples per cycle of the fundamental (at note 49), cycles before the
    // loop (where the envelope attacks and settles) and cycles in the loop.
    int cycle = 0;
    int lead = 0;
    int loop = 0;
    double attack = 0;  // seconds
    double sustain = 1; // the level the envelope has settled at when the loop begins
    double lowpass = 0; // on the whole sound
    double highpass = 0;
    std::vector<Layer> layers;

    bool Looped() const { return loop > 0; }
};

// Fills instrument from the recipe; answers false with a message in `error` when the recipe
// cannot be made (no layers, a looped sound without its cycle, a sample too long).
bool SynthesiseInstrument(const InstrumentRecipe& recipe, int number, DsmfInstrument& instrument,
                          std::string& error);
