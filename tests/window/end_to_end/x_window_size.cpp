/*
 * Reads and changes a window's size by asking the X server directly, through the display and
 * window handles SDL gives.
 */
#include "tests/window/end_to_end/x_window_size.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

SDL_Rect XWindowSize(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes = {};
    // The order matters: the x11 handles are read only once the subsystem is known to be X11.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
        return {0, 0, 0, 0};
    }
    return {0, 0, attributes.width, attributes.height};
}

void ResizeXWindow(SDL_Window* window, int width, int height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XResizeWindow(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        // Xlib buffers requests, so without the flush the resize could wait for a later call.
        XFlush(info.info.x11.display);
    }
}
