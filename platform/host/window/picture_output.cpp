/*
 * Tries the X11 output first and falls back to the surface output when that gives null.
 */
#include "platform/host/window/picture_output.h"

#include "platform/host/window/x11_output.h"

std::unique_ptr<PictureOutput> OpenPictureOutput(SDL_Window* window)
{
    if (std::unique_ptr<PictureOutput> x11 = X11Output::Open(window, X11Memory::kShared)) {
        return x11;
    }
    return OpenSurfaceOutput(window);
}
