// Full screen and back for the window, with a window manager or on a bare X server.
#pragma once
#include <SDL_rect.h>
#include <SDL_video.h>

struct FullScreen {
    enum class Kind {
        kWindowed,
        // The window manager (or Wayland's compositor) fills the screen with the window.
        kByWindowManager,
        // No window manager: the window itself is moved over the whole display.
        kCoveringDisplay,
    };
    Kind kind = Kind::kWindowed;
    // Where the window stood before, to put it back there.
    SDL_Rect windowed = {0, 0, 0, 0};
};

void EnterFullScreen(FullScreen& state, SDL_Window* window);
void LeaveFullScreen(FullScreen& state, SDL_Window* window);
// Alt+Enter: the one or the other.
void ToggleFullScreen(FullScreen& state, SDL_Window* window);
