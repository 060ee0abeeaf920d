// The window's size as the X server has it. SDL's own idea of it may differ when nobody acts
// on its requests, as without a window manager. Apart from the tests, as Xlib's macros
// (None, Bool) clash with GoogleTest's names.
#pragma once
#include <SDL_rect.h>
#include <SDL_video.h>

// {0, 0, width, height}; all 0 when the window is not an X11 window.
SDL_Rect XWindowSize(SDL_Window* window);
