// The virtual PC's display on the window: a texture of the presented frame, stretched
// sharply onto the 4:3 picture in the middle of the window.
#pragma once
#include <SDL_render.h>
#include <stdint.h>

#include <vector>

struct WindowPicture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // the frame in the texture, 0xAARRGGBB
};

// Brings the texture to this frame of width x height pixels, 0xAARRGGBB each. False when
// the frame is the one the texture holds already (nothing to draw again), or when no
// texture could be made.
bool UpdateWindowPicture(WindowPicture& picture, SDL_Renderer* renderer, const uint32_t* pixels,
                         int width, int height);

// Draws the picture letterboxed into the renderer's whole output, black around it.
void DrawWindowPicture(const WindowPicture& picture, SDL_Renderer* renderer);

void DestroyWindowPicture(WindowPicture& picture);
