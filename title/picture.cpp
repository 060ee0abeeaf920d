/*
 * Puts a picture from the program's static data on the screen through a view that copies the
 * header and palette but borrows the pixel rows. The fill value given at creation stays in the
 * view, and destruction reads it back to decide whether the rows are freed.
 */
#include "title/picture.h"

#include <string.h>

#include "assets/builtin_picture.h"
#include "platform/memory.h"
#include "platform/video.h"

PictureView* PictureViewCreate(PictureView* view, uint16_t fill)
{
    if (view == nullptr) {
        view = static_cast<PictureView*>(MemoryAllocate(sizeof(PictureView)));
        if (view == nullptr) {
            return nullptr;
        }
    }
    // With fill 0 only these two fields are set; header, palette and pixels must be filled before
    // a draw.
    view->pixels = nullptr;
    view->builtIn = fill;
    if (fill != 0) {
        view->pixels = kBuiltInPicture.pixels;
        memcpy(view->palette, kBuiltInPicture.palette, sizeof(view->palette));
        memcpy(&view->header, &kBuiltInPicture.header, sizeof(view->header));
    }
    return view;
}

void PictureViewDestroy(PictureView* view, uint16_t flags)
{
    if (view == nullptr) {
        return;
    }
    if (view->pixels != nullptr && view->builtIn == 0) {
        // Rows that are not the built-in ones were allocated for this view.
        MemoryRelease(const_cast<uint8_t*>(view->pixels));
    }
    if ((flags & 1) != 0) {
        MemoryRelease(view);
    }
}

void PictureViewDraw(const PictureView* view, int16_t x, int16_t y)
{
    const int16_t width = view->header.xmax;
    uint8_t* dst = FrameBuffer() + static_cast<int32_t>(y) * kScreenWidth + x;
    const uint8_t* src = view->pixels;
    for (int16_t row = 0; row < view->header.ymax; ++row) {
        memcpy(dst, src, static_cast<size_t>(width));
        dst += kScreenWidth;
        // The source rows are packed, so they step by the width.
        src += width;
    }
}
