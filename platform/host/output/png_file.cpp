/*
 * Encodes a picture as a PNG in memory with libpng, then writes the bytes out in one go, so a
 * failed encoding never touches the file. WritePng prepares the RGB rows and Encode runs libpng,
 * whose callbacks collect the output and the error text in one PngOutput.
 */
#include "platform/host/output/png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/host/output/whole_file.h"

namespace host {

namespace {

struct PngOutput {
    std::vector<uint8_t> bytes;
    std::string problem;
};

void OnPngError(png_structp png, png_const_charp message)
{
    // The text is copied before the jump, since libpng may have built it in a buffer that does not
    // outlast this call.
    static_cast<PngOutput*>(png_get_error_ptr(png))->problem = message;
    // libpng requires that an error handler does not return; this lands in Encode's setjmp.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<uint8_t>& bytes = static_cast<PngOutput*>(png_get_io_ptr(png))->bytes;
    bytes.insert(bytes.end(), data, data + length);
}

void OnPngFlush(png_structp) {}

// Kept apart from WritePng so that no object with a destructor lives across the setjmp.
bool Encode(const Presentation& picture, png_bytepp rows, PngOutput& output)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, OnPngError, OnPngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // The setjmp comes before the calls that write, so an error in one of them comes back here
    // with a non-zero value and both structs are freed.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &output, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::string& path, const Presentation& picture, std::string& error)
{
    std::vector<uint8_t> rgb(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        // Pixels are 0xAARRGGBB; the alpha is dropped.
        rgb[i * 3] = static_cast<uint8_t>(picture.pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(picture.pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(picture.pixels[i]);
    }
    // The row pointers point into rgb, which must stay alive and unresized until Encode returns.
    std::vector<png_bytep> rows(picture.height);
    for (int y = 0; y < picture.height; ++y)
        rows[y] = rgb.data() + static_cast<size_t>(y) * picture.width * 3;
    PngOutput output;
    if (!Encode(picture, rows.data(), output)) {
        error = "cannot encode the picture: " + output.problem;
        return false;
    }
    return WriteWholeFile(path, output.bytes, error);
}

} // namespace host
