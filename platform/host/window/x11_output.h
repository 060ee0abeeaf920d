// The window's picture on X11, without SDL's window surface, which waits for the X server to
// answer at each frame: two images of the window's size in memory shared with the server
// (MIT-SHM), taking turns, each put where it changed and flushed, with the server's word that
// it has read an image's last put taken before a frame is drawn into it again. Nearly always
// that word came long before; the output waits for it only when it has not. Where the server
// cannot share memory (no MIT-SHM, a display on another machine, the segment refused), one
// image lives in the process and its bands go to the server whole. The server's pixels must be
// 0xRRGGBB in 32 bits, as the canvas's are.
#pragma once
#include <SDL_video.h>

#include <memory>

#include "platform/host/window/picture_output.h"

enum class X11Memory {
    kShared,  // shared with the server when it can, else the process's own
    kPrivate, // the process's own
};

class X11Output final : public PictureOutput {
  public:
    // Null when the window is no X11 window or its pixels are not the canvas's.
    static std::unique_ptr<X11Output> Open(SDL_Window* window, X11Memory memory);
    ~X11Output() override;

    std::optional<PictureCanvas> Canvas() override;
    void Show(const std::vector<SDL_Rect>& bands) override;
    bool ShowsFromAnyThread() const override { return true; }
    void WindowSized(int width, int height) override;

    // Whether the image is shared with the server.
    bool SharesMemory() const;
    // The output's own connection to the X server (a Display *): what is asked on it after
    // Show is answered after the bands have been put.
    void* Connection() const;

    struct State;
    explicit X11Output(std::unique_ptr<State> state);

  private:
    std::unique_ptr<State> state_;
};
