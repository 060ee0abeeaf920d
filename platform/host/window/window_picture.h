// The virtual PC's display in the window: the presented frame scaled up (sharp or nearest)
// into the 4:3 picture in the middle of the window's canvas, black around it.
// Drawn on the processor, and only where the frame changed: a scroller moving through a band
// of the screen costs that band, not the whole window.
#pragma once
#include <SDL_rect.h>
#include <stdint.h>

#include <vector>

#include "platform/host/output/picture_scaler.h"
#include "platform/host/output/presentation.h"
#include "platform/host/window/picture_canvas.h"

struct WindowPicture {
    PictureScaling scaling = PictureScaling::kSharp;
    // The sizes of the canvas and the frame drawn last, to lay the picture out anew when
    // either changes.
    int canvasWidth = 0, canvasHeight = 0;
    int frameWidth = 0, frameHeight = 0;
    // The picture's place in the canvas, and how the frame is scaled to it.
    SDL_Rect place = {0, 0, 0, 0};
    PictureScaler scaler;
    // The bands of the canvas drawn for the frame.
    std::vector<SDL_Rect> bands;
    // The canvases drawn into, as an output may hand out two in turn, each with the frame
    // rows changed since it was last drawn; the one drawn last first.
    struct CanvasRows {
        const uint32_t* pixels = nullptr;
        std::vector<uint8_t> missed;
    };
    CanvasRows canvases[2];
};

// Draws the frame (0xAARRGGBB pixels) into the canvas: the rows that changedRows flags (one
// flag a row of the frame) and those that changed since this canvas was last drawn, or
// everything, bars included, when whole is true, the canvas is fresh or not one of the last
// two drawn, or its size or the frame's has changed. Answers whether anything was drawn.
bool DrawWindowPicture(WindowPicture& picture, const PictureCanvas& canvas,
                       const host::Presentation& frame, const std::vector<uint8_t>& changedRows,
                       bool whole);
