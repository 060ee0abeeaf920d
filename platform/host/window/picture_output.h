// Where the window's picture is drawn and how it reaches the screen: on X11 an image of the
// window's own (x11_output.h), elsewhere SDL's window surface.
#pragma once
#include <SDL_rect.h>
#include <SDL_video.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/host/window/picture_canvas.h"

class PictureOutput {
  public:
    virtual ~PictureOutput() = default;
    // The canvas to draw the next frame into, as large as the window is now, once the screen
    // has taken what was shown from it before; none while the window has no pixels.
    virtual std::optional<PictureCanvas> Canvas() = 0;
    // Puts these rectangles of the canvas on the screen.
    virtual void Show(const std::vector<SDL_Rect>& bands) = 0;
    // Whether Canvas and Show may be called from another thread than the window's, one
    // thread at a time: an output that speaks to the server on a connection of its own.
    virtual bool ShowsFromAnyThread() const = 0;
    // The window's size in pixels, as the window's thread learnt it from SDL: an output
    // drawn from another thread keeps it, as SDL's window is the window thread's alone.
    virtual void WindowSized(int width, int height) = 0;
};

// The window's X11 output when the window is an X11 window whose pixels take the canvas's as
// they are, or else its surface output; null when the window has neither.
std::unique_ptr<PictureOutput> OpenPictureOutput(SDL_Window* window);

// SDL's window surface, through a canvas of its own when the surface's pixels are of another
// format; null when the window has no surface.
std::unique_ptr<PictureOutput> OpenSurfaceOutput(SDL_Window* window);
