// The window's size as the X server has it. SDL's own idea of it may differ when nobody acts
// on its requests, as without a window manager. Apart from the tests, as Xlib's macros
// (None, Bool) clash with GoogleTest's names.
#pragma once
#include <SDL_rect.h>
#include <SDL_video.h>

// {0, 0, width, height}; all 0 when the window is not an X11 window.
SDL_Rect XWindowSize(SDL_Window* window);

// Asks the X server to give the window this size, as a user dragging its edge does; safe
// from any thread, as the frame observer may run on the program's.
void ResizeXWindow(SDL_Window* window, int width, int height);
