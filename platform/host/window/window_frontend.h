// What the window frontend offers besides RunWindow: a look at each frame before it is
// shown, through which the end-to-end tests read the picture back and inject events.
#pragma once
#include <SDL_video.h>

#include <functional>

// Called on the window's thread with each frame drawn into the window's surface and not yet
// shown; empty: none.
void SetWindowFrameObserver(std::function<void(SDL_Window*)> observer);
