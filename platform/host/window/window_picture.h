// The virtual PC's display in the window: the presented frame scaled up (sharp or nearest)
// into the 4:3 picture in the middle of the window's surface, black around it.
// Drawn on the processor into the window's own surface, and only where the frame changed:
// a scroller moving through a band of the screen costs that band, not the whole window.
#pragma once
#include <SDL_rect.h>
#include <SDL_video.h>
#include <stdint.h>

#include <vector>

#include "platform/host/presentation.h"
#include "platform/host/window/picture_scaler.h"

struct WindowPicture {
    PictureScaling scaling = PictureScaling::kSharp;
    // What the window shows now, to find the rows that change.
    int surfaceWidth = 0, surfaceHeight = 0;
    host::Presentation shown;
    // The picture's place in the surface, and how the frame is scaled to it.
    SDL_Rect place = {0, 0, 0, 0};
    PictureScaler scaler;
    // Working space: which of the frame's rows changed, and the bands of the surface drawn
    // for the frame.
    std::vector<uint8_t> changedRows;
    std::vector<SDL_Rect> bands;
};

// Draws the frame (0xAARRGGBB pixels) into the window's surface: the rows that differ from
// the frame drawn before, or everything, bars included, when whole is true or the window's
// size has changed. Answers whether anything was drawn; false also when the window has no
// surface.
bool DrawWindowPicture(WindowPicture& picture, SDL_Window* window, const host::Presentation& frame,
                       bool whole);

// Shows on screen what the last DrawWindowPicture drew.
void ShowWindowPicture(const WindowPicture& picture, SDL_Window* window);
