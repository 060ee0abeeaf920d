// The window's pixels as the X server shows them, apart from the tests as Xlib's macros
// clash with GoogleTest's names.
#pragma once
#include <SDL_video.h>
#include <stdint.h>

#include <vector>

// The top left width x height pixels of the window as 0x00RRGGBB, row by row, read on this
// connection to the server (a Display *; null: SDL's own); empty when it cannot read them.
std::vector<uint32_t> XWindowPixels(void* connection, SDL_Window* window, int width, int height);
