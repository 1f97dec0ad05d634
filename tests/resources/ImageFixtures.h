// Image files built in code for the image loader tests: PNG and JPEG through libpng and
// libjpeg with every layout the readers meet, TGA and GIF byte by byte.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace imagefixtures {

// Describes one PNG for WritePng. The rows must number height, each laid out for colorType and
// bitDepth; WritePng hands them to libpng without checking their lengths. By default it is a 1x1
// 8-bit RGBA image with no rows.
struct PngDesc {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;  // raw row bytes in the file's layout
    // Written as a PLTE chunk only when non-empty.
    std::vector<png_color> palette;
    // Written as a tRNS chunk only when non-empty; entry i gives the alpha of palette entry i.
    std::vector<uint8_t> trns;               // palette alphas
};

// Writes a PNG in libpng's usual order: header, optional PLTE and tRNS, info, every row, then the
// end chunk. A libpng error returns through the setjmp below, which frees libpng's structures,
// closes the file and turns the failure into std::runtime_error.
inline void WritePng(const std::string& path, const PngDesc& desc)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The jump target must be set before the first libpng call that can fail. A later libpng error
    // lands here with a nonzero value, and the handler cleans up before throwing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng failed on " + path);
    }
    png_init_io(png, f);
    // With Adam7 chosen, png_write_image makes the interlace passes over the full rows itself, so
    // the rows are given once in plain top-to-bottom order.
    png_set_IHDR(png, info, static_cast<png_uint_32>(desc.width),
                 static_cast<png_uint_32>(desc.height), desc.bitDepth, desc.colorType,
                 desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!desc.palette.empty())
        png_set_PLTE(png, info, desc.palette.data(), static_cast<int>(desc.palette.size()));
    if (!desc.trns.empty())
        png_set_tRNS(png, info, desc.trns.data(), static_cast<int>(desc.trns.size()), nullptr);
    png_write_info(png, info);
    // png_write_image takes an array of non-const row pointers, hence the const_cast over the
    // descriptor's rows.
    std::vector<png_bytep> rows;
    for (const auto& row : desc.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// 8-bit RGBA PNG of 0xAARRGGBB pixels.
inline void WriteArgbPng(const std::string& path, int width, int height,
                         const std::vector<uint32_t>& pixels)
{
    // The default descriptor already means 8-bit RGBA without interlace, so only the size and rows
    // are set. pixels must hold width*height entries, row by row.
    PngDesc desc;
    desc.width = width;
    desc.height = height;
    for (int y = 0; y < height; y++) {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; x++) {
            uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            // 0xAARRGGBB is stored as R, G, B, A; for example 0x80FF2010 becomes FF 20 10 80.
            row.insert(row.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
        desc.rows.push_back(row);
    }
    WritePng(path, desc);
}

// A JPEG of the given colour space: samples are 1 (grey), 3 (RGB) or 4 (CMYK) a pixel.
inline void WriteJpeg(const std::string& path, int width, int height, J_COLOR_SPACE space,
                      int components, const std::vector<uint8_t>& samples, int quality = 95)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error("cannot create " + path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // libjpeg's standard error manager ends the process on a fatal error, so a failure here does
    // not throw as WritePng does.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the input fields must be filled before this call.
    jpeg_set_defaults(&cinfo);
    // RGB input is stored as YCbCr, JPEG's usual form; grey and CMYK are stored in the space they
    // came in.
    jpeg_set_colorspace(&cinfo, space == JCS_RGB ? JCS_YCbCr : space);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) *
                                                                 size_t(width) * size_t(components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the compressed data into the FILE, so it must come before the file is
    // closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

// An uncompressed 32-bit TGA as the loader accepts it, with knobs for the refused variants.
struct TgaFixture {
    int width = 1;
    int height = 1;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
    std::string imageId;
    // imageType, depth and descriptor are copied unchecked into header bytes 2, 16 and 17, so a
    // test can set values the loader refuses.
    int imageType = 2;
    int depth = 32;
    int descriptor = 0x28;
    // A nonzero count also sets the colour-map-type byte to 1 and the entry size to 24; every
    // entry is filled with the same filler byte.
    int colorMapEntries = 0;       // a colour map of 24-bit entries before the pixels
    // Trimmed from the full output: header, id, colour map and pixels together.
    size_t cutBytes = 0;           // bytes taken off the end
};

// Builds the 18-byte header with little-endian 16-bit fields, then appends the image id, the
// colour map and the pixels.
inline std::vector<uint8_t> TgaBytes(const TgaFixture& desc)
{
    // The first colour-map index and both origins are written as zero. The id length occupies one
    // byte, so only ids under 256 characters are counted right.
    std::vector<uint8_t> out = {uint8_t(desc.imageId.size()), uint8_t(desc.colorMapEntries ? 1 : 0),
                                uint8_t(desc.imageType), 0, 0,
                                uint8_t(desc.colorMapEntries), uint8_t(desc.colorMapEntries >> 8),
                                uint8_t(desc.colorMapEntries ? 24 : 0), 0, 0, 0, 0,
                                uint8_t(desc.width), uint8_t(desc.width >> 8),
                                uint8_t(desc.height), uint8_t(desc.height >> 8),
                                uint8_t(desc.depth), uint8_t(desc.descriptor)};
    for (char c : desc.imageId)
        out.push_back(uint8_t(c));
    out.insert(out.end(), size_t(desc.colorMapEntries) * 3, 0xEE);
    for (uint32_t p : desc.pixels)
        out.insert(out.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
    out.resize(out.size() - desc.cutBytes);
    return out;
}

// LZW codes packed least significant bit first, with the code width growing exactly as the
// decoder's does (m + 1 bits after a clear code, one more each time the next free code
// reaches a power of two).
inline std::vector<uint8_t> PackCodes(int rootBits, const std::vector<int>& codes)
{
    const int clear = 1 << rootBits;
    // next is the code the decoder would assign next; clear+1 is the end code, so free codes start
    // at clear+2. Example: rootBits 2 gives clear 4, end 5, next 6, width 3, mask 7.
    int width = rootBits + 1, mask = (1 << width) - 1, next = clear + 2;
    bool first = true;
    uint32_t acc = 0;
    int bits = 0;
    std::vector<uint8_t> out;
    for (int c : codes) {
        // Codes are up to 12 bits wide and at most 7 bits are left over, so the accumulator never
        // overflows 32 bits.
        acc |= uint32_t(c) << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
        // A clear code is written at the width in force, then resets the width, mask and next code
        // for the codes after it.
        if (c == clear) {
            width = rootBits + 1;
            mask = (1 << width) - 1;
            next = clear + 2;
            first = true;
            continue;
        }
        // The first code after a clear adds no table entry, so it does not advance next.
        if (first) {
            first = false;
            continue;
        }
        if (next < 4096) {
            next++;
            // The width grows once next passes the mask. With rootBits 2: the second code after a
            // clear makes next 7, and the third makes next 8, so width becomes 4 and mask 15. When
            // next reaches 4096 the width stays at 12.
            if ((next & mask) == 0 && next < 4096) {
                width++;
                mask += next;
            }
        }
    }
    // Flushes the last partial byte, with its unused high bits zero.
    if (bits > 0)
        out.push_back(uint8_t(acc));
    return out;
}

// A GIF file assembled block by block.
class GifBuilder {
public:
    // Writes the 6-byte signature, the logical screen size and three zero bytes for flags,
    // background and aspect, giving no global table. The signature must have at least 6
    // characters.
    explicit GifBuilder(const char* signature = "GIF89a", int width = 0, int height = 0)
    {
        bytes.assign(signature, signature + 6);
        Put16(width);
        Put16(height);
        bytes.insert(bytes.end(), {0, 0, 0});
    }
    // Global colour table of 2^(sizeCode + 1) entries; colours beyond the list are black.
    GifBuilder& GlobalTable(int sizeCode, const std::vector<uint32_t>& colors)
    {
        // Byte 10 is the screen descriptor's packed field: 0x80 marks a global table, and sizeCode
        // is in the low bits. The table is appended at the end, so it follows the descriptor only
        // if this is called before any other block.
        bytes[10] = uint8_t(0x80 | sizeCode);
        PutTable(sizeCode, colors);
        return *this;
    }
    // Writes the '!' introducer, the label, each block after its one-byte length, and a zero
    // terminator. A block over 255 bytes gets a wrapped length byte.
    GifBuilder& Extension(int label, const std::vector<std::vector<uint8_t>>& blocks)
    {
        bytes.push_back('!');
        bytes.push_back(uint8_t(label));
        for (const auto& b : blocks) {
            bytes.push_back(uint8_t(b.size()));
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        bytes.push_back(0);
        return *this;
    }
    // A graphic control extension whose packed byte 1 sets the transparent flag, with delay 0 and
    // the given index.
    GifBuilder& Transparent(int index) { return Extension(0xF9, {{1, 0, 0, uint8_t(index)}}); }
    // Places the image at 0,0. Flag 0x40 marks interlace, and 0x80 with localSizeCode adds a local
    // table. Then come the LZW minimum code size and the packed data. With terminate false the
    // data runs straight into the next appended block.
    GifBuilder& Picture(int width, int height, int rootBits, const std::vector<int>& codes,
                        bool interlaced = false, int localSizeCode = -1,
                        const std::vector<uint32_t>& localColors = {}, bool terminate = true)
    {
        bytes.push_back(',');
        Put16(0);
        Put16(0);
        Put16(width);
        Put16(height);
        uint8_t flags = interlaced ? 0x40 : 0;
        if (localSizeCode >= 0)
            flags |= uint8_t(0x80 | localSizeCode);
        bytes.push_back(flags);
        if (localSizeCode >= 0)
            PutTable(localSizeCode, localColors);
        bytes.push_back(uint8_t(rootBits));
        std::vector<uint8_t> data = PackCodes(rootBits, codes);
        // The data is split into blocks of at most 255 bytes; for example 600 bytes become blocks
        // of 255, 255 and 90.
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            bytes.push_back(uint8_t(n));
            bytes.insert(bytes.end(), data.begin() + long(i), data.begin() + long(i + n));
        }
        if (terminate)
            bytes.push_back(0);
        return *this;
    }
    GifBuilder& Trailer()
    {
        bytes.push_back(';');
        return *this;
    }

    // Public, so tests can read or change the bytes directly.
    std::vector<uint8_t> bytes;

private:
    // Writes the low byte first; bits above 16 are dropped.
    void Put16(int v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void PutTable(int sizeCode, const std::vector<uint32_t>& colors)
    {
        // 2 << sizeCode entries, each R, G, B from 0xRRGGBB with the top byte ignored. For example
        // sizeCode 2 gives 8 entries, 24 bytes.
        for (int i = 0; i < (2 << sizeCode); i++) {
            uint32_t c = size_t(i) < colors.size() ? colors[size_t(i)] : 0;
            bytes.insert(bytes.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    }
};

// Codes for literal pixels: a clear code, then each index as a root code, then the end code.
inline std::vector<int> LiteralCodes(int rootBits, const std::vector<int>& indexes, bool end = true)
{
    // Example: rootBits 2 with indexes {0,1,3} gives {4,0,1,3,5}. Indexes are not checked against
    // 1 << rootBits, and end false leaves off the end code.
    std::vector<int> codes = {1 << rootBits};
    codes.insert(codes.end(), indexes.begin(), indexes.end());
    if (end)
        codes.push_back((1 << rootBits) + 1);
    return codes;
}

} // namespace imagefixtures
