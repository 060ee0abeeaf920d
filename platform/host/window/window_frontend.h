// What the window frontend offers besides RunWindow: a look at each frame before it is
// shown, through which the end-to-end tests read the picture back and inject events.
#pragma once
#include <SDL_video.h>

#include <functional>

#include "platform/host/window/picture_canvas.h"

// Called with each frame drawn, with the canvas it was drawn into (what the screen shows
// next), before it is shown; empty: none. It runs on the thread that presents: on X11 most
// often the program's, as it halts, so it must not call SDL's window functions that change
// the window; pushing events is safe.
void SetWindowFrameObserver(std::function<void(SDL_Window*, const PictureCanvas&)> observer);
