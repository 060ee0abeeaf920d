#include "platform/host/window/window_picture.h"

#include <SDL_pixels.h>
#include <SDL_surface.h>

#include <cstring>

#include "platform/host/window/letterbox.h"

namespace {

bool SameLayout(const WindowPicture& picture, const SDL_Surface& surface,
                const host::Presentation& frame)
{
    return picture.surfaceWidth == surface.w && picture.surfaceHeight == surface.h &&
           picture.frameWidth == frame.width && picture.frameHeight == frame.height;
}

void Layout(WindowPicture& picture, const SDL_Surface& surface, const host::Presentation& frame)
{
    picture.surfaceWidth = surface.w;
    picture.surfaceHeight = surface.h;
    picture.frameWidth = frame.width;
    picture.frameHeight = frame.height;
    picture.place = LetterboxRect(surface.w, surface.h);
    LayOutScaler(picture.scaler, picture.scaling, picture.place.w, picture.place.h, frame.width,
                 frame.height);
}

// The surface's 32-bit formats that take 0xAARRGGBB pixels as they are.
bool TakesFramePixels(const SDL_Surface& surface)
{
    return surface.format->format == SDL_PIXELFORMAT_RGB888 ||
           surface.format->format == SDL_PIXELFORMAT_ARGB8888;
}

uint8_t* SurfaceRow(SDL_Surface& surface, int y)
{
    return static_cast<uint8_t*>(surface.pixels) + static_cast<size_t>(y) * surface.pitch;
}

// Draws the target rows [first, last) of the picture and notes them as one band.
void DrawBand(WindowPicture& picture, SDL_Surface& surface, const host::Presentation& frame,
              int first, int last)
{
    const SDL_Rect& place = picture.place;
    const int bytesPerPixel = surface.format->BytesPerPixel;
    for (int y = first; y < last; ++y) {
        const uint32_t* row = ScaledRow(picture.scaler, frame.pixels.data(), y);
        uint8_t* target = SurfaceRow(surface, place.y + y) + place.x * bytesPerPixel;
        if (TakesFramePixels(surface)) {
            std::memcpy(target, row, static_cast<size_t>(place.w) * sizeof(uint32_t));
        } else {
            SDL_ConvertPixels(place.w, 1, SDL_PIXELFORMAT_ARGB8888, row, place.w * 4,
                              surface.format->format, target, surface.pitch);
        }
    }
    picture.bands.push_back({place.x, place.y + first, place.w, last - first});
}

} // namespace

bool DrawWindowPicture(WindowPicture& picture, SDL_Window* window, const host::Presentation& frame,
                       const std::vector<uint8_t>& changedRows, bool whole)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        return false;
    }
    if (!SameLayout(picture, *surface, frame)) {
        Layout(picture, *surface, frame);
        whole = true;
    }
    picture.bands.clear();
    BeginScaledFrame(picture.scaler);
    if (SDL_MUSTLOCK(surface)) {
        SDL_LockSurface(surface);
    }
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        DrawBand(picture, *surface, frame, 0, picture.place.h);
        picture.bands.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    } else {
        // Each run of picture rows whose frame rows changed is drawn as one band. A target row
        // that blends two source rows changes with either.
        const auto showsChangedRow = [&picture, &changedRows](int y) {
            const AxisMap& rows = picture.scaler.rows;
            const size_t row = static_cast<size_t>(rows.source[static_cast<size_t>(y)]);
            return changedRows[row] != 0 ||
                   (rows.blend[static_cast<size_t>(y)] != 0 && changedRows[row + 1] != 0);
        };
        int bandStart = -1;
        for (int y = 0; y <= picture.place.h; ++y) {
            const bool changed = y < picture.place.h && showsChangedRow(y);
            if (changed && bandStart < 0) {
                bandStart = y;
            } else if (!changed && bandStart >= 0) {
                DrawBand(picture, *surface, frame, bandStart, y);
                bandStart = -1;
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return !picture.bands.empty();
}

void ShowWindowPicture(const WindowPicture& picture, SDL_Window* window)
{
    SDL_UpdateWindowSurfaceRects(window, picture.bands.data(),
                                 static_cast<int>(picture.bands.size()));
}
