/*
 * Writes a Presentation as an 8-bit RGB PNG through libpng. WritePng drops the alpha, builds the
 * row pointers and owns the file and all buffers; Encode runs the libpng calls. A libpng error
 * leaves through OnPngError, which keeps the message and jumps back into Encode, so that WritePng
 * can still close the file and report.
 */
#include "platform/host/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

struct PngErrorText {
    std::string text;
};

// libpng requires that an error handler never returns, hence the jump to the setjmp in Encode.
void OnPngError(png_structp png, png_const_charp message)
{
    static_cast<PngErrorText*>(png_get_error_ptr(png))->text = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept apart from WritePng so that no object with a destructor lives across the setjmp.
bool Encode(std::FILE* file, const Presentation& picture, const std::vector<png_bytep>& rows,
            PngErrorText& errorText)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errorText, OnPngError,
                                              OnPngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call comes back here with setjmp returning nonzero; the cleanup
    // also copes with a null info.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const Presentation& picture, std::string& error)
{
    // Sized from width and height while the loop runs over pixels, so pixels must hold width *
    // height entries.
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        rgb[i * 3] = static_cast<uint8_t>(picture.pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(picture.pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(picture.pixels[i]);
    }
    std::vector<png_bytep> rows(picture.height);
    for (int y = 0; y < picture.height; ++y)
        rows[y] = rgb.data() + static_cast<size_t>(y) * picture.width * 3;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    PngErrorText errorText;
    const bool encoded = Encode(file, picture, rows, errorText);
    // Closed whether or not encoding worked.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        error = !encoded ? "cannot encode the picture: " + errorText.text : std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace host
