#include "platform/host/window/full_screen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The window a window manager names on a window's _NET_SUPPORTING_WM_CHECK; None if unset.
Window SupportingWindow(Display* display, Window on, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        named = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return named;
}

// Whether a window manager runs on the window's X server: it names a window of its own on
// the root window, and that window names itself too (a manager that has ended leaves the
// first behind). Without one, nobody acts on SDL's request to fill the screen.
bool X11HasWindowManager(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    const Window named = SupportingWindow(display, DefaultRootWindow(display), check);
    if (named == None) {
        return false;
    }
    // The named window may be gone: its error must not end the process.
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    const Window self = SupportingWindow(display, named, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return self == named;
}

bool HasWindowManager(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return true; // Wayland's compositor is the window manager
    }
    return X11HasWindowManager(info.info.x11.display);
}

} // namespace

void EnterFullScreen(FullScreen& state, SDL_Window* window)
{
    if (state.kind != FullScreen::Kind::kWindowed) {
        return;
    }
    SDL_GetWindowPosition(window, &state.windowed.x, &state.windowed.y);
    SDL_GetWindowSize(window, &state.windowed.w, &state.windowed.h);
    if (HasWindowManager(window)) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        state.kind = FullScreen::Kind::kByWindowManager;
        return;
    }
    SDL_Rect display = {0, 0, 0, 0};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) {
        return;
    }
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
    SDL_RaiseWindow(window);
    state.kind = FullScreen::Kind::kCoveringDisplay;
}

void LeaveFullScreen(FullScreen& state, SDL_Window* window)
{
    switch (state.kind) {
    case FullScreen::Kind::kWindowed:
        return;
    case FullScreen::Kind::kByWindowManager:
        SDL_SetWindowFullscreen(window, 0);
        break;
    case FullScreen::Kind::kCoveringDisplay:
        SDL_SetWindowSize(window, state.windowed.w, state.windowed.h);
        SDL_SetWindowPosition(window, state.windowed.x, state.windowed.y);
        break;
    }
    state.kind = FullScreen::Kind::kWindowed;
}

void ToggleFullScreen(FullScreen& state, SDL_Window* window)
{
    // The window manager may have given the window back by a key of its own.
    if (state.kind == FullScreen::Kind::kByWindowManager &&
        (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        state.kind = FullScreen::Kind::kWindowed;
    }
    if (state.kind == FullScreen::Kind::kWindowed) {
        EnterFullScreen(state, window);
    } else {
        LeaveFullScreen(state, window);
    }
}
