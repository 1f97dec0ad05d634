#include "tests/support/StoredPng.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace quortest {

namespace {

// A picture laid out as the rows of one PNG colour type.
struct Rows {
    int colourType = PNG_COLOR_TYPE_RGB;
    size_t stride = 0;                  // bytes a row
    std::vector<png_byte> bytes;        // the rows one after the other
    std::vector<png_color> palette;     // colour-mapped: the colours...
    std::vector<png_byte> alphas;       // ...and the alpha of those not opaque, which come first
};

// Colour-mapped when there are few colours: the palette sorted by pixel value, so that the
// pixels not opaque (alpha below 255) lead and the same picture gives the same palette.
bool MapColours(const std::vector<uint32_t>& px, int w, int h, Rows& rows)
{
    std::map<uint32_t, png_byte> index;
    for (uint32_t p : px)
        if (index.emplace(p, 0).second && index.size() > 256)
            return false;
    for (auto& [p, i] : index) {
        i = png_byte(rows.palette.size());
        rows.palette.push_back({png_byte(p >> 16), png_byte(p >> 8), png_byte(p)});
        if (p >> 24 != 0xFF)
            rows.alphas.push_back(png_byte(p >> 24));
    }
    rows.colourType = PNG_COLOR_TYPE_PALETTE;
    rows.stride = size_t(w);
    rows.bytes.resize(rows.stride * size_t(h));
    for (size_t i = 0; i < px.size(); ++i)
        rows.bytes[i] = index[px[i]];
    return true;
}

Rows TrueColour(const std::vector<uint32_t>& px, int w, int h)
{
    bool opaque = true;
    for (uint32_t p : px)
        opaque = opaque && p >> 24 == 0xFF;
    Rows rows;
    const size_t channels = opaque ? 3 : 4;
    rows.colourType = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    rows.stride = size_t(w) * channels;
    rows.bytes.resize(rows.stride * size_t(h));
    png_byte* to = rows.bytes.data();
    for (uint32_t p : px) {
        *to++ = png_byte(p >> 16);
        *to++ = png_byte(p >> 8);
        *to++ = png_byte(p);
        if (!opaque)
            *to++ = png_byte(p >> 24);
    }
    return rows;
}

void Append(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// One encoding under libpng's error jump (nothing here lives across it); false when libpng gave up.
bool Encode(png_structp png, png_infop info, const Rows& rows, int w, int h, int x, int y, int filters,
            std::vector<unsigned char>* out)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, out, Append, Flush);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, rows.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!rows.palette.empty())
        png_set_PLTE(png, info, rows.palette.data(), int(rows.palette.size()));
    if (!rows.alphas.empty())
        png_set_tRNS(png, info, rows.alphas.data(), int(rows.alphas.size()), nullptr);
    if (x != 0 || y != 0)
        png_set_oFFs(png, info, x, y, PNG_OFFSET_PIXEL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_write_info(png, info);
    for (int r = 0; r < h; ++r)
        png_write_row(png, rows.bytes.data() + size_t(r) * rows.stride);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<unsigned char> EncodeStoredPng(const std::vector<uint32_t>& px, int w, int h, int x, int y)
{
    if (w <= 0 || h <= 0 || px.size() != size_t(w) * size_t(h))
        return {};
    Rows rows;
    if (!MapColours(px, w, h, rows))
        rows = TrueColour(px, w, h);
    // Flat screens compress best unfiltered, shaded ones with a filter: each is tried.
    std::vector<unsigned char> best;
    for (int filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                        PNG_ALL_FILTERS}) {
        std::vector<unsigned char> bytes;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        const bool written = info != nullptr && Encode(png, info, rows, w, h, x, y, filters, &bytes);
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (!written)
            return {};
        if (best.empty() || bytes.size() < best.size())
            best.swap(bytes);
    }
    return best;
}

bool WriteStoredPng(const std::string& path, const std::vector<uint32_t>& px, int w, int h, int x, int y)
{
    const std::vector<unsigned char> bytes = EncodeStoredPng(px, w, h, x, y);
    if (bytes.empty())
        return false;
    const std::string part = path + ".part" + std::to_string(::getpid());
    FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) == 0 && written && std::rename(part.c_str(), path.c_str()) == 0)
        return true;
    std::remove(part.c_str());
    return false;
}

} // namespace quortest
