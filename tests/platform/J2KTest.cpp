// JPEG-2000 codec library: entry points by name, stream callbacks, decoding and its checks.
#include "platform/J2K.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct MemoryStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    int closes = 0;
};

int Seek(void* handle, long offset)
{
    auto* s = static_cast<MemoryStream*>(handle);
    if (offset < 0 || size_t(offset) > s->bytes.size())
        return -1;
    s->pos = size_t(offset);
    return 0;
}

long Read(void* buffer, long count, void* handle)
{
    auto* s = static_cast<MemoryStream*>(handle);
    size_t n = std::min(size_t(count), s->bytes.size() - s->pos);
    std::memcpy(buffer, s->bytes.data() + s->pos, n);
    s->pos += n;
    return long(n);
}

void Close(void* handle)
{
    static_cast<MemoryStream*>(handle)->closes++;
}

// Rewrites the picture and tile sizes in the SIZ segment of a codestream, raw or in a JP2 file,
// and the picture size in the JP2 file's image header.
std::vector<uint8_t> WithSizes(std::vector<uint8_t> bytes, uint32_t width, uint32_t height, uint32_t tileW, uint32_t tileH)
{
    auto find = [&](const std::vector<uint8_t>& marker) {
        return std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    };
    auto put = [&](std::vector<uint8_t>::iterator at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            at[i] = uint8_t(value >> (24 - 8 * i));
    };
    const auto siz = find({0xFF, 0x4F, 0xFF, 0x51});
    EXPECT_NE(siz, bytes.end());
    put(siz + 8, width);
    put(siz + 12, height);
    put(siz + 24, tileW);
    put(siz + 28, tileH);
    if (const auto header = find({'i', 'h', 'd', 'r'}); header != bytes.end()) {
        put(header + 4, height);
        put(header + 8, width);
    }
    return bytes;
}

template <typename Fn>
Fn Proc(plat::J2KLibrary* lib, const char* name)
{
    return reinterpret_cast<Fn>(plat::J2KGetProc(lib, name));
}

// The codec library opened by its name, its entry points looked up by theirs.
struct Codec {
    plat::J2KLibrary* lib = plat::J2KLoadLibrary("j2k-codec.dll");
    plat::J2KOpenCustomFn open = Proc<plat::J2KOpenCustomFn>(lib, "_J2K_OpenCustom@8");
    plat::J2KCloseFn close = Proc<plat::J2KCloseFn>(lib, "_J2K_Close@4");
    plat::J2KGetInfoFn info = Proc<plat::J2KGetInfoFn>(lib, "_J2K_GetInfo@16");
    plat::J2KGetResolutionDimensionsFn dims =
        Proc<plat::J2KGetResolutionDimensionsFn>(lib, "_J2K_GetResolutionDimensions@16");
    plat::J2KDecodeFn decode = Proc<plat::J2KDecodeFn>(lib, "_J2K_Decode@20");
    plat::J2KGetLastErrorFn lastError = Proc<plat::J2KGetLastErrorFn>(lib, "_J2K_getLastError@0");
    plat::J2KGetErrorStrFn errorStr = Proc<plat::J2KGetErrorStrFn>(lib, "_J2K_getErrorStr@4");
    const plat::J2KStreamCallbacks callbacks = {Seek, Read, Close};
    ~Codec() { plat::J2KFreeLibrary(lib); }
};

TEST(J2KCodec, LibraryAndEntryPointsByName)
{
    EXPECT_EQ(plat::J2KLoadLibrary("other.dll"), nullptr);
    plat::J2KLibrary* lib = plat::J2KLoadLibrary("J2K-Codec.dll");
    ASSERT_NE(lib, nullptr);
    for (const char* name : {"_J2K_OpenCustom@8", "_J2K_OpenFile@4", "_J2K_Close@4", "_J2K_GetInfo@16",
                             "_J2K_GetResolutionDimensions@16", "_J2K_Decode@20",
                             "_J2K_getLastError@0", "_J2K_getErrorStr@4"})
        EXPECT_NE(plat::J2KGetProc(lib, name), nullptr) << name;
    EXPECT_EQ(plat::J2KGetProc(lib, "_J2K_Decode@16"), nullptr);
    EXPECT_EQ(plat::J2KGetProc(nullptr, "_J2K_Close@4"), nullptr);
    plat::J2KFreeLibrary(lib);
}

TEST(J2KCodec, DecodesThroughTheCallbacks)
{
    const Codec j2k;

    MemoryStream junk;
    junk.bytes.assign(40, 0x5A);
    EXPECT_EQ(j2k.open(&junk, &j2k.callbacks), nullptr);
    EXPECT_NE(j2k.lastError(), 0);
    EXPECT_STRNE(j2k.errorStr(j2k.lastError()), "");

    MemoryStream stream;
    stream.bytes = quortest::ReadFile(quortest::DataFile("images/rgba.jp2"));
    stream.pos = 17;  // the codec seeks to the start itself
    plat::J2KImage* image = j2k.open(&stream, &j2k.callbacks);
    ASSERT_NE(image, nullptr);
    int w = 0, h = 0, comps = 0;
    ASSERT_EQ(j2k.info(image, &w, &h, &comps), 0);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(comps, 4);
    ASSERT_EQ(j2k.dims(image, 1, &w, &h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);

    std::vector<uint8_t> pixels(6 * 4 * 4, 0xCC);
    unsigned char* buffer = pixels.data();
    int size = int(pixels.size()) - 1, pitch = 24;
    EXPECT_NE(j2k.decode(image, &buffer, &size, "bpp=4,rl=0", &pitch), 0);  // buffer too small
    size = int(pixels.size());
    EXPECT_NE(j2k.decode(image, &buffer, &size, "bpp=3,rl=0", &pitch), 0);  // only 4 bytes a pixel
    ASSERT_EQ(j2k.decode(image, &buffer, &size, "bpp=4,rl=0", &pitch), 0);
    // Pixel (1, 0): red 50, green 3, blue 100, alpha 255 (odd x + y).
    EXPECT_EQ(pixels[4], 100);
    EXPECT_EQ(pixels[5], 3);
    EXPECT_EQ(pixels[6], 50);
    EXPECT_EQ(pixels[7], 255);
    EXPECT_EQ(pixels[3], 0);  // pixel (0, 0) is transparent in the file
    j2k.close(image);

    // A lower resolution level decodes a smaller picture.
    stream.pos = 0;
    image = j2k.open(&stream, &j2k.callbacks);
    ASSERT_NE(image, nullptr);
    std::vector<uint8_t> small(3 * 2 * 4);
    buffer = small.data();
    size = int(small.size());
    pitch = 12;
    EXPECT_EQ(j2k.decode(image, &buffer, &size, "bpp=4,rl=1", &pitch), 0);
    j2k.close(image);
}

// A header that declares a great many tiny tiles, which a file of a few hundred bytes can do and
// which would keep the decoder setting them up for seconds, or a picture wider than allowed, is
// refused before the header is read; up to 1024 tile components (tiles times components) open.
TEST(J2KCodec, PicturesOfTooManyTilesAreRefusedUnread)
{
    const Codec j2k;
    const struct {
        const char* file;  // three components in the codestream, four in the JP2 file
        uint32_t width, height, tileW, tileH;
        bool opens;
    } cases[] = {
        {"images/rgb.j2k", 341, 3, 1, 3, true},       // 341 tiles, 1023 tile components
        {"images/rgb.j2k", 342, 3, 1, 3, false},      // 1026
        {"images/rgb.j2k", 14000, 2, 7, 2, false},    // 2000 tiles
        {"images/rgb.j2k", 16385, 3, 16385, 3, false}, // one tile, too wide
        {"images/rgba.jp2", 16, 16, 1, 16, true},     // 64 tiles of four components
        {"images/rgba.jp2", 4096, 4, 4, 4, false},    // 1024 tiles
        {"images/rgba.jp2", 6, 16385, 6, 16385, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        MemoryStream stream;
        stream.bytes = WithSizes(quortest::ReadFile(quortest::DataFile(c.file)), c.width, c.height, c.tileW, c.tileH);
        plat::J2KImage* image = j2k.open(&stream, &j2k.callbacks);
        EXPECT_EQ(image != nullptr, c.opens) << j2k.errorStr(j2k.lastError());
        if (!c.opens) {
            EXPECT_STREQ(j2k.errorStr(j2k.lastError()), "the picture is too large");
        }
        if (image != nullptr)
            j2k.close(image);
    }
}

} // namespace
