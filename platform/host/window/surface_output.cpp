// The window's picture through SDL's window surface: on Wayland and every other display
// than X11, and on an X11 display whose pixels are not 0xRRGGBB in 32 bits.
#include <SDL_surface.h>

#include "platform/host/window/picture_output.h"

namespace {

// The surface's 32-bit formats that take 0xAARRGGBB pixels as they are.
bool TakesCanvasPixels(const SDL_Surface& surface)
{
    return surface.format->format == SDL_PIXELFORMAT_RGB888 ||
           surface.format->format == SDL_PIXELFORMAT_ARGB8888;
}

PictureCanvas CanvasOf(SDL_Surface& surface, bool fresh)
{
    return {static_cast<uint32_t*>(surface.pixels), surface.w, surface.h,
            static_cast<size_t>(surface.pitch) / sizeof(uint32_t), fresh};
}

class SurfaceOutput final : public PictureOutput {
  public:
    explicit SurfaceOutput(SDL_Window* window) : window_(window) {}
    ~SurfaceOutput() override { SDL_FreeSurface(converted_); }

    std::optional<PictureCanvas> Canvas() override
    {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) {
            return std::nullopt;
        }
        // SDL makes the window a new surface when its size changes.
        const bool fresh = surface != surface_ || surface->w != width_ || surface->h != height_;
        surface_ = surface;
        width_ = surface->w;
        height_ = surface->h;
        if (TakesCanvasPixels(*surface)) {
            SDL_FreeSurface(converted_);
            converted_ = nullptr;
            return CanvasOf(*surface, fresh);
        }
        if (fresh || converted_ == nullptr) {
            SDL_FreeSurface(converted_);
            converted_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
            if (converted_ == nullptr) {
                return std::nullopt;
            }
        }
        return CanvasOf(*converted_, fresh);
    }

    void Show(const std::vector<SDL_Rect>& bands) override
    {
        if (converted_ != nullptr) {
            for (const SDL_Rect& band : bands) {
                SDL_Rect place = band;
                SDL_BlitSurface(converted_, &band, surface_, &place);
            }
        }
        SDL_UpdateWindowSurfaceRects(window_, bands.data(), static_cast<int>(bands.size()));
    }

    // SDL's surface calls belong to the window's thread, which knows the size from them.
    bool ShowsFromAnyThread() const override { return false; }
    void WindowSized(int, int) override {}

  private:
    SDL_Window* window_;
    // The window's surface drawn last, and the canvas converted into it, if any.
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    SDL_Surface* converted_ = nullptr;
};

} // namespace

std::unique_ptr<PictureOutput> OpenSurfaceOutput(SDL_Window* window)
{
    if (SDL_GetWindowSurface(window) == nullptr) {
        return nullptr;
    }
    return std::make_unique<SurfaceOutput>(window);
}
