// Filling pictures and writing them as PNG.
#include "tools/mkcontent/Canvas.h"

#include <png.h>

#include <algorithm>
#include "tools/mkcontent/Table.h"

namespace mkcontent {

namespace {

// libpng's write callback: it appends each block of encoded bytes to the vector that WritePng
// registered as the io pointer, so the whole file builds up in memory.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// There is nothing to flush, because the output is a vector in memory.
void PngFlush(png_structp) {}

// Warnings are dropped. Only an error, which arrives as a long jump, makes the encoding fail.
void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump; nothing here needs destroying when it does. A picture
// without any transparency is written without its alpha channel: a quarter smaller.
bool WritePng(png_structp png, png_infop info, std::vector<uint8_t>* out, const uint8_t* rgba, int width, int height,
              bool opaque) {
    // After a libpng error, setjmp returns here a second time with a nonzero value. The caller
    // then destroys the structs and throws.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The pixels stay 4 bytes each in memory. With an RGB header, the filler call tells libpng
    // that each row holds an extra byte after the colour, which it drops, so the same RGBA rows
    // can be passed in.
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    // Row y starts y * width * 4 bytes in, computed in size_t.
    for (int y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    png_write_end(png, info);
    return true;
}

} // namespace

// Every pixel starts from Rgba's defaults: transparent black.
Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

std::vector<uint8_t> Canvas::EncodePng() const {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool opaque = std::all_of(mPixels.begin(), mPixels.end(), [](const Rgba& p) { return p.a == 255; });
    bool ok = info != nullptr && WritePng(png, info, &out, reinterpret_cast<const uint8_t*>(mPixels.data()),
                                          mWidth, mHeight, opaque);
    // This runs on both paths, success or long-jump failure, so the structs are freed before the
    // error is thrown.
    png_destroy_write_struct(&png, &info);
    if (!ok) throw ContentError("PNG encoding failed");
    return out;
}

} // namespace mkcontent
