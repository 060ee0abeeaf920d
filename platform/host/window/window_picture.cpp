#include "platform/host/window/window_picture.h"

#include <SDL_hints.h>

#include <cstring>

#include "platform/host/window/letterbox.h"

namespace {

bool FitTexture(WindowPicture& picture, SDL_Renderer* renderer, int width, int height)
{
    if (picture.texture != nullptr && picture.width == width && picture.height == height) {
        return true;
    }
    DestroyWindowPicture(picture);
    // Nearest neighbour keeps every pixel of the VGA sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    picture.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
    if (picture.texture == nullptr) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    return true;
}

} // namespace

bool UpdateWindowPicture(WindowPicture& picture, SDL_Renderer* renderer, const uint32_t* pixels,
                         int width, int height)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const bool sameSize =
        picture.texture != nullptr && picture.width == width && picture.height == height;
    if (sameSize && std::memcmp(picture.pixels.data(), pixels, count * sizeof(uint32_t)) == 0) {
        return false;
    }
    if (!FitTexture(picture, renderer, width, height)) {
        return false;
    }
    picture.pixels.assign(pixels, pixels + count);
    SDL_UpdateTexture(picture.texture, nullptr, picture.pixels.data(),
                      width * static_cast<int>(sizeof(uint32_t)));
    return true;
}

void DrawWindowPicture(const WindowPicture& picture, SDL_Renderer* renderer)
{
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    if (picture.texture != nullptr) {
        const SDL_Rect place = LetterboxRect(outputWidth, outputHeight);
        SDL_RenderCopy(renderer, picture.texture, nullptr, &place);
    }
}

void DestroyWindowPicture(WindowPicture& picture)
{
    if (picture.texture != nullptr) {
        SDL_DestroyTexture(picture.texture);
    }
    picture = {};
}
