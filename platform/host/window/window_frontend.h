// What the window frontend offers besides RunWindow: a look at each frame before it is
// shown, through which the end-to-end tests read the picture back and inject events.
#pragma once
#include <SDL_render.h>

#include <functional>

// Called on the window's thread with the frame drawn and not yet shown; empty: none.
void SetWindowFrameObserver(std::function<void(SDL_Renderer*)> observer);
