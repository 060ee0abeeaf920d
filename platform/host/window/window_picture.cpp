#include "platform/host/window/window_picture.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/host/output/letterbox.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

bool SameLayout(const WindowPicture& picture, const PictureCanvas& canvas,
                const host::Presentation& frame)
{
    return picture.canvasWidth == canvas.width && picture.canvasHeight == canvas.height &&
           picture.frameWidth == frame.width && picture.frameHeight == frame.height;
}

void Layout(WindowPicture& picture, const PictureCanvas& canvas, const host::Presentation& frame)
{
    picture.canvasWidth = canvas.width;
    picture.canvasHeight = canvas.height;
    picture.frameWidth = frame.width;
    picture.frameHeight = frame.height;
    const PictureRect place = LetterboxRect(canvas.width, canvas.height);
    picture.place = {place.x, place.y, place.width, place.height};
    LayOutScaler(picture.scaler, picture.scaling, picture.place.w, picture.place.h, frame.width,
                 frame.height);
}

void FillBlack(const PictureCanvas& canvas, int x, int y, int width, int height)
{
    for (int row = y; row < y + height; ++row) {
        uint32_t* start = canvas.pixels + static_cast<size_t>(row) * canvas.pitch + x;
        std::fill_n(start, width, kBlack);
    }
}

// The bars around the picture.
void FillBars(const PictureCanvas& canvas, const SDL_Rect& place)
{
    FillBlack(canvas, 0, 0, canvas.width, place.y);
    FillBlack(canvas, 0, place.y, place.x, place.h);
    FillBlack(canvas, place.x + place.w, place.y, canvas.width - place.x - place.w, place.h);
    FillBlack(canvas, 0, place.y + place.h, canvas.width, canvas.height - place.y - place.h);
}

// Draws the picture rows [first, last) and notes them as one band.
void DrawBand(WindowPicture& picture, const PictureCanvas& canvas, const host::Presentation& frame,
              int first, int last)
{
    const SDL_Rect& place = picture.place;
    uint32_t* origin = canvas.pixels + static_cast<size_t>(place.y) * canvas.pitch + place.x;
    DrawScaledRows(picture.scaler, frame.pixels.data(), first, last, origin, canvas.pitch);
    picture.bands.push_back({place.x, place.y + first, place.w, last - first});
}

// The frame rows to draw into this canvas: those changed now and those it missed while the
// other canvas was drawn; none, to draw it whole, when it is fresh or not one of the last two
// drawn.
// Notes what the other one misses now.
std::optional<std::vector<uint8_t>> RowsToDraw(WindowPicture& picture, const PictureCanvas& canvas,
                                               const std::vector<uint8_t>& changedRows)
{
    WindowPicture::CanvasRows* records = picture.canvases;
    // Fresh pixels may stand where a canvas now gone stood.
    for (int slot = 0; slot < 2 && canvas.fresh; ++slot) {
        if (records[slot].pixels == canvas.pixels) {
            records[slot] = {};
        }
    }
    if (records[1].pixels == canvas.pixels) {
        std::swap(records[0], records[1]);
    }
    std::optional<std::vector<uint8_t>> rows;
    if (records[0].pixels == canvas.pixels) {
        rows = std::move(records[0].missed);
        rows->resize(changedRows.size());
    } else {
        records[1] = std::move(records[0]);
        records[0].pixels = canvas.pixels;
    }
    records[0].missed.assign(changedRows.size(), 0);
    records[1].missed.resize(changedRows.size());
    for (size_t row = 0; row < changedRows.size(); ++row) {
        records[1].missed[row] |= changedRows[row];
        if (rows) {
            (*rows)[row] |= changedRows[row];
        }
    }
    return rows;
}

} // namespace

bool DrawWindowPicture(WindowPicture& picture, const PictureCanvas& canvas,
                       const host::Presentation& frame, const std::vector<uint8_t>& changedRows,
                       bool whole)
{
    if (!SameLayout(picture, canvas, frame)) {
        Layout(picture, canvas, frame);
        // Whatever other canvas there was holds another layout.
        picture.canvases[0] = picture.canvases[1] = {};
        whole = true;
    }
    const std::optional<std::vector<uint8_t>> rows = RowsToDraw(picture, canvas, changedRows);
    whole = whole || !rows;
    picture.bands.clear();
    BeginScaledFrame(picture.scaler);
    if (whole) {
        FillBars(canvas, picture.place);
        DrawBand(picture, canvas, frame, 0, picture.place.h);
        picture.bands.assign(1, SDL_Rect{0, 0, canvas.width, canvas.height});
        return true;
    }
    // Each run of picture rows whose frame rows changed is drawn as one band. A target row
    // that blends two source rows changes with either.
    const std::vector<uint8_t>& drawn = *rows;
    const auto showsChangedRow = [&picture, &drawn](int y) {
        const AxisMap& map = picture.scaler.rows;
        const size_t row = static_cast<size_t>(map.source[static_cast<size_t>(y)]);
        return drawn[row] != 0 || (map.blend[static_cast<size_t>(y)] != 0 && drawn[row + 1] != 0);
    };
    int bandStart = -1;
    for (int y = 0; y <= picture.place.h; ++y) {
        const bool changed = y < picture.place.h && showsChangedRow(y);
        if (changed && bandStart < 0) {
            bandStart = y;
        } else if (!changed && bandStart >= 0) {
            DrawBand(picture, canvas, frame, bandStart, y);
            bandStart = -1;
        }
    }
    return !picture.bands.empty();
}
