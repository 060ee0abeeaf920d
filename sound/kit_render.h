// The player and the mixer together: the frames a song makes, in the order the card plays
// them. The song's timing comes only from the frames mixed.
#pragma once
#include "sound/kit_mixer.h"
#include "sound/kit_player.h"
#include <stdint.h>

struct KitRenderer {
    KitMixer mixer;
    KitPlayer player;
    bool playing;
    uint32_t tickFramesLeft; // frames still to mix before the next tick
};

// A silent renderer at this rate (at least 1000 frames a second).
void KitRendererInit(KitRenderer* renderer, uint16_t rate);

// Starts the song from its first row on the next frame mixed.
void KitRendererPlay(KitRenderer* renderer, const Song* song);

// Ends the song and silences the voices.
void KitRendererStop(KitRenderer* renderer);

// Mixes frameCount frames (interleaved left, right) into frames, playing the song's ticks
// as they fall due.
void KitRendererMix(KitRenderer* renderer, int16_t* frames, uint32_t frameCount);

// The started kit's frames, by the path KitPoll feeds the card from, straight into frames
// (silence before KitStartDevice). For tools and tests that drive the kit without a timer;
// the card's own output is not fed by it.
void KitRender(int16_t* frames, uint32_t frameCount);
