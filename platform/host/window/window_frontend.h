// The window frontend: the program in an SDL2 window with sound, in real time; and a look at
// each frame before it is shown, through which the end-to-end tests read the picture back and
// inject events.
#pragma once
#include <SDL_video.h>

#include <functional>
#include <string>

#include "platform/host/frontends.h"
#include "platform/host/output/picture_scaler.h"
#include "platform/host/window/picture_canvas.h"

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0; // window size in multiples of 320 x 240; 0: 960 x 720 or what fits
    PictureScaling scaling = PictureScaling::kSharp;
    std::string record;  // empty: no recording
    int recordScale = 4; // the recording at this many times 320 x 240 (1: 320 x 200)
};
int RunWindow(const WindowOptions& options, ProgramEntry entry);

// Called with each frame drawn, with the canvas it was drawn into (what the screen shows
// next), before it is shown; empty: none. It runs on the thread that presents: on X11 most
// often the program's, as it halts, so it must not call SDL's window functions that change
// the window; pushing events is safe.
void SetWindowFrameObserver(std::function<void(SDL_Window*, const PictureCanvas&)> observer);
