/*
 * Holds screenshots of 0xAARRGGBB pixels against pictures stored as PNG files and reports how they
 * differ. CompareWithStored does one of two things. When QUOR_UPDATE_GOLDEN is set, it stores the
 * screen, cut by KeptPart to the box the masks leave and written by WriteStoredScreen with that
 * box's place as the PNG's oFFs offset. Otherwise it reads the stored picture back through
 * ReadStoredScreen into a whole screen and compares the two with CompareScreens. Pixels with alpha
 * 0 mark what was not stored, and they are blacked out on both sides before comparing, as masked
 * pixels are. On a mismatch ReportDifference writes got-, want- and diff- pictures and returns a
 * one-line message.
 */
#include "tests/desktop/ScreenMatch.h"

#include "tests/support/GoldenImage.h"
#include "tests/support/StoredPng.h"
#include "tests/support/TestSupport.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace xdesk {

namespace fs = std::filesystem;

namespace {

// The largest difference of the two colours' red, green and blue. Like CompareRun, which calls it
// for each pixel that differs, outside the sanitizers' checks: a checked call cannot be inlined
// there, and it calls nothing checked itself.
__attribute__((no_sanitize("address", "undefined"))) int ChannelDifference(uint32_t a, uint32_t b)
{
    // Only the shifts 0, 8 and 16 are read (blue, green and red), so alpha never counts:
    // 0xFF808091 against 0xFF808080 gives 17, and 0x00808080 against 0xFF808080 gives 0.
    int largest = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        const int difference = x > y ? x - y : y - x;
        largest = difference > largest ? difference : largest;
    }
    return largest;
}

// A name fit for a file: letters, digits, '-', '_' and '.', everything else '_'.
std::string FileName(std::string name)
{
    // Each byte is judged on its own: "a b:c" gives "a_b_c".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    return name;
}

// The offset of a PNG file's picture in pixels (its oFFs chunk), 0, 0 when it has none; false
// when the file is no PNG or its chunks are cut short.
bool PngOffset(const std::string& path, int& x, int& y)
{
    // The offsets start at 0 so that a file without an oFFs chunk, or with one in another unit,
    // reads as placed at 0, 0.
    x = y = 0;
    std::ifstream in(path, std::ios::binary);
    char signature[8];
    // Anything that does not begin with the eight-byte PNG signature is refused, and so is a
    // missing file, whose read fails.
    if (!in.read(signature, 8) || std::string(signature, 8) != "\x89PNG\r\n\x1a\n")
        return false;
    auto big = [](const unsigned char* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; };
    // Walks the chunks one by one: each has a 4-byte big-endian length and a 4-byte type, then its
    // body, then a 4-byte CRC.
    for (;;) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8))
            return false;
        const uint32_t length = big(head);
        const std::string type(reinterpret_cast<char*>(head) + 4, 4);
        if (type == "IDAT" || type == "IEND")
            return true;  // the offset comes before the pixels
        // Only an oFFs chunk of exactly 9 bytes is read: two signed 32-bit big-endian offsets and
        // a unit byte. One of another length is skipped like any other chunk.
        if (type == "oFFs" && length == 9) {
            unsigned char body[9];
            if (!in.read(reinterpret_cast<char*>(body), 9))
                return false;
            // Only libpng's pixel unit sets the offset; an offset in another unit leaves 0, 0 and
            // still ends the search.
            if (body[8] == PNG_OFFSET_PIXEL) {
                x = int(int32_t(big(body)));
                y = int(int32_t(big(body + 4)));
            }
            return true;
        }
        // Skips the body and the 4-byte CRC after it, landing on the next chunk's header.
        if (!in.seekg(std::streamoff(length) + 4, std::ios::cur))
            return false;
    }
}

} // namespace

void ApplyMasks(std::vector<uint32_t>& px, const std::vector<Mask>& masks, int width, uint32_t value)
{
    // The height is taken from the pixel count, so width must divide the picture. Masks are
    // clipped to it, so one partly or wholly off the picture changes only what lies on it.
    const int height = int(px.size() / size_t(width));
    for (const Mask& m : masks)
        for (int y = std::max(0, m.y); y < std::min(height, m.y + m.h); ++y)
            for (int x = std::max(0, m.x); x < std::min(width, m.x + m.w); ++x)
                px[size_t(y) * size_t(width) + size_t(x)] = value;
}

Mask KeptPart(const std::vector<Mask>& masks, int width, int height)
{
    // The scratch picture starts opaque white, and ApplyMasks paints masks opaque black by
    // default, so every pixel still unlike black was left by the masks.
    std::vector<uint32_t> kept(size_t(width) * size_t(height), 0xFFFFFFFFu);
    ApplyMasks(kept, masks, width);
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (kept[size_t(y) * size_t(width) + size_t(x)] != 0xFF000000u) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // x1 stays -1 only when no pixel is left. For example, the mask {0,0,40,10} on 40 x 30 leaves
    // rows 10 to 29, giving {0, 10, 40, 20}.
    return x1 < 0 ? Mask{0, 0, 0, 0} : Mask{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool WriteStoredScreen(const std::string& path, const std::vector<uint32_t>& screen, int width, const Mask& part)
{
    const int height = int(screen.size() / size_t(width));
    // The part must be non-empty and lie wholly within the screen, so an empty KeptPart is never
    // written.
    if (part.w <= 0 || part.h <= 0 || part.x < 0 || part.y < 0 || part.x + part.w > width || part.y + part.h > height)
        return false;
    std::vector<uint32_t> kept;
    kept.reserve(size_t(part.w) * size_t(part.h));
    for (int y = part.y; y < part.y + part.h; ++y)
        for (int x = part.x; x < part.x + part.w; ++x) {
            // A pixel not stored is written as clear black, whatever lay under it.
            const uint32_t p = screen[size_t(y) * size_t(width) + size_t(x)];
            // The captured alpha is not kept: any pixel with some alpha is stored opaque, and only
            // alpha 0 survives as kNotStored, so a reader can tell what was left out.
            kept.push_back(p >> 24 == 0 ? kNotStored : p | 0xFF000000u);
        }
    std::error_code ec;
    // The folder is made first and a failure here is ignored; WriteStoredPng's own result decides,
    // and the tests show it failing for a missing folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return quortest::WriteStoredPng(path, kept, part.w, part.h, part.x, part.y);
}

bool ReadStoredScreen(const std::string& path, std::vector<uint32_t>& screen, int width, int height, Mask& part)
{
    std::vector<uint32_t> px;
    int w = 0, h = 0, x = 0, y = 0;
    // The file is opened twice: ReadPng reads the pixels and PngOffset reads the place, which
    // ReadPng does not return.
    if (!quortest::ReadPng(path, px, w, h) || !PngOffset(path, x, y))
        return false;
    // For example, a 40 x 30 picture at 3, 4 fits a 50 x 40 screen, since 43 <= 50 and 34 <= 40.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height)
        return false;
    part = {x, y, w, h};
    // Everything outside the part starts as kNotStored so the comparison skips it; stored row r
    // then lands at screen row y + r from column x.
    screen.assign(size_t(width) * size_t(height), kNotStored);
    for (int r = 0; r < h; ++r)
        std::copy_n(px.begin() + std::ptrdiff_t(size_t(r) * size_t(w)), w,
                    screen.begin() + std::ptrdiff_t(size_t(y + r) * size_t(width) + size_t(x)));
    return true;
}

ScreenDifference CompareScreens(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                const Tolerance& tolerance)
{
    ScreenDifference d;
    // Pictures of different sizes are never compared pixel by pixel; only sizes is cleared, so
    // Within is false whatever the counts.
    if (got.size() != want.size()) {
        d.sizes = false;
        return d;
    }
    CompareRun(got, want, 0, got.size(), tolerance, d);
    return d;
}

// The pixels of screens read many times a second while a test waits: the callers hold pictures of
// one size, and the loop reads only within them, so it is left out of the sanitizers' checks
// (which made it several times as slow), as is all it calls per pixel.
__attribute__((no_sanitize("address", "undefined"))) void CompareRun(const std::vector<uint32_t>& got,
                                                                    const std::vector<uint32_t>& want, size_t first,
                                                                    size_t end, const Tolerance& tolerance,
                                                                    ScreenDifference& d)
{
    const uint32_t* g = got.data();
    const uint32_t* w = want.data();
    // Pixels equal as whole words are skipped at once. Those that differ only in alpha reach
    // ChannelDifference and give 0, so they raise nothing.
    for (size_t i = first; i < end; ++i) {
        if (g[i] == w[i])
            continue;
        const int channel = ChannelDifference(g[i], w[i]);
        // largest follows every difference, even those within the tolerance, so a passing
        // comparison still shows how close it came.
        if (channel > d.largest)
            d.largest = channel;
        // The post-increment counts the pixel and records its index only for the first one beyond
        // the tolerance; the && leaves pixels unchanged for differences within it.
        if (channel > tolerance.channel && d.pixels++ == 0)
            d.first = i;
    }
}

std::vector<uint32_t> DifferencePicture(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                        const Tolerance& tolerance)
{
    std::vector<uint32_t> picture(want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const uint32_t w = want[i];
        // The sum of three channels divided by 12 is a quarter of their mean: 0x60 in each channel
        // gives 288 / 12 = 24, so 0xFF181818.
        const uint32_t grey = (((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF)) / 12;
        picture[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        // Where got is shorter, or the pixel matches exactly, the grey stays. Otherwise the pixel
        // is red beyond the tolerance and yellow within it, and yellow also marks differences in
        // alpha alone.
        if (i >= got.size() || got[i] == w)
            continue;
        picture[i] = ChannelDifference(got[i], w) > tolerance.channel ? 0xFFFF0000u : 0xFFFFFF00u;
    }
    return picture;
}

std::string ReportDifference(const std::string& name, const std::vector<uint32_t>& got,
                             const std::vector<uint32_t>& want, const Tolerance& tolerance, int width)
{
    const ScreenDifference d = CompareScreens(got, want, tolerance);
    // An empty picture also gets the size message, as there would be no pixel to report.
    if (!d.sizes || got.empty())
        return "the screenshot of " + name + " is not of the stored picture's size";
    const int height = int(got.size() / size_t(width));
    const std::string folder = quortest::PicturesFolder().string();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Only the stem of name is used, made fit for a file, so "dir/login screen.png" gives
    // login_screen.png after each prefix.
    const std::string base = FileName(fs::path(name).stem().string()) + ".png";
    quortest::WritePng(folder + "/got-" + base, got, width, height);
    quortest::WritePng(folder + "/want-" + base, want, width, height);
    quortest::WritePng(folder + "/diff-" + base, DifferencePicture(got, want, tolerance), width, height);
    // With no pixel beyond the tolerance, d.first stays 0; the min keeps the index inside got. The
    // index splits by the width into column and row: 85 at width 40 is 5,2.
    const size_t at = std::min(d.first, got.size() - 1);
    // snprintf cuts the line to 299 characters when the name is long.
    char line[300];
    std::snprintf(line, sizeof line,
                  "%zu pixels differ from %s by more than %d a channel (%zu allowed), the first at %zu,%zu: got "
                  "%06x, want %06x",
                  d.pixels, name.c_str(), tolerance.channel, tolerance.pixels, at % size_t(width), at / size_t(width),
                  got[at] & 0xFFFFFFu, want[at] & 0xFFFFFFu);
    return std::string(line) + " (pictures got-, want-, diff-" + base + " kept in " +
           quortest::KeptPicturesFolder().string() + " if the test fails)";
}

std::string CompareWithStored(const std::string& path, const std::vector<uint32_t>& got, int width,
                              const Tolerance& tolerance, const std::vector<Mask>& masks)
{
    const int height = int(got.size() / size_t(width));
    // The copy is made fully opaque so the captured alpha neither marks pixels as not stored when
    // writing nor enters the comparison.
    std::vector<uint32_t> seen = got;
    for (uint32_t& p : seen)
        p |= 0xFF000000u;
    if (std::getenv("QUOR_UPDATE_GOLDEN") != nullptr) {
        // Masked pixels become kNotStored and KeptPart trims the file to the box around the rest.
        // Masks that cover everything give an empty part, and so the cannot-write message.
        ApplyMasks(seen, masks, width, kNotStored);
        const Mask part = KeptPart(masks, width, height);
        return WriteStoredScreen(path, seen, width, part) ? "" : "cannot write " + path;
    }
    std::vector<uint32_t> want;
    Mask part;
    // Also fails when the stored part does not fit a screen of this width and height.
    if (!ReadStoredScreen(path, want, width, height, part))
        return "cannot read " + path + " as a part of a " + std::to_string(width) + " x " + std::to_string(height) +
               " screen";
    // Left out: what the masks cover and what was not stored.
    ApplyMasks(seen, masks, width);
    // Masked pixels become opaque black on both sides, so they match whatever was drawn under
    // them.
    ApplyMasks(want, masks, width);
    // Each pixel the stored picture did not keep (alpha 0 in want) becomes opaque black on both
    // sides. A later run may then mask less and still compare only what was stored.
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] >> 24 == 0)
            seen[i] = want[i] = 0xFF000000u;
    if (CompareScreens(seen, want, tolerance).Within(tolerance))
        return "";
    // The stored file's path serves as the name, and its stem names the got-, want- and diff-
    // pictures.
    return ReportDifference(path, seen, want, tolerance, width);
}

} // namespace xdesk
