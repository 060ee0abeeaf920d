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
    // The sizes of the surface and the frame drawn last, to lay the picture out anew when
    // either changes.
    int surfaceWidth = 0, surfaceHeight = 0;
    int frameWidth = 0, frameHeight = 0;
    // The picture's place in the surface, and how the frame is scaled to it.
    SDL_Rect place = {0, 0, 0, 0};
    PictureScaler scaler;
    // The bands of the surface drawn for the frame.
    std::vector<SDL_Rect> bands;
};

// Draws the frame (0xAARRGGBB pixels) into the window's surface: the rows that changedRows
// flags (one flag a row of the frame), or everything, bars included, when whole is true or
// the window's or the frame's size has changed. Answers whether anything was drawn; false
// also when the window has no surface.
bool DrawWindowPicture(WindowPicture& picture, SDL_Window* window, const host::Presentation& frame,
                       const std::vector<uint8_t>& changedRows, bool whole);

// Shows on screen what the last DrawWindowPicture drew.
void ShowWindowPicture(const WindowPicture& picture, SDL_Window* window);
