/*
 * Cuts each request into runs that end no later than the song's current tick, so the player
 * changes the voices between two frames, however the requests are sized.
 */
#include "sound/kit_render.h"

void KitRendererInit(KitRenderer* renderer, uint16_t rate)
{
    KitMixerInit(&renderer->mixer, rate);
    renderer->playing = false;
    renderer->tickFramesLeft = 0;
}

void KitRendererPlay(KitRenderer* renderer, const Song* song)
{
    KitPlayerStart(&renderer->player, song);
    renderer->playing = true;
    // With 0 left, the next mix plays the first tick before any frame.
    renderer->tickFramesLeft = 0;
}

void KitRendererStop(KitRenderer* renderer)
{
    renderer->playing = false;
    for (uint8_t i = 0; i < kKitMaxVoices; ++i)
        KitVoiceStop(&renderer->mixer, i);
}

void KitRendererMix(KitRenderer* renderer, int16_t* frames, uint32_t frameCount)
{
    while (frameCount != 0) {
        if (renderer->playing && renderer->tickFramesLeft == 0) {
            renderer->tickFramesLeft =
                KitPlayerTick(&renderer->player, &renderer->mixer, renderer->mixer.rate);
            continue;
        }
        // With 100 frames left in the tick and 256 asked for, 100 are mixed, then a tick is played
        // for the other 156.
        uint32_t run = frameCount;
        if (renderer->playing && run > renderer->tickFramesLeft)
            run = renderer->tickFramesLeft;
        KitMixerMix(&renderer->mixer, frames, run);
        if (renderer->playing)
            renderer->tickFramesLeft -= run;
        frames += 2 * run;
        frameCount -= run;
    }
}
