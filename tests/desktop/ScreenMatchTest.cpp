// The comparison of screenshots with stored pictures: channel tolerance, the bounded count of
// pixels beyond it, the picture of the difference, and stored pictures that keep only the part
// of the screen their masks leave, at its place, written as light as the picture allows.
#include "tests/desktop/ScreenMatch.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StoredPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace xdesk;

TEST(ScreenMatch, CountsOnlyPixelsBeyondTheChannelToleranceAndAllowsABoundedNumber)
{
    // Up to 16 a channel counts as equal, and at most 2 pixels may go beyond that.
    const Tolerance tolerance{16, 2};
    const std::vector<uint32_t> want(8, 0xFF808080u);
    struct Case {
        const char* what;
        std::vector<uint32_t> changed;  // the new values of the first pixels
        size_t beyond;
        int largest;
        bool within;
    };
    // Against 0x80 in every channel, 0x90 and 0x70 are exactly 16 away, so nothing is beyond; 0x91
    // is 17 away. 0x00 is 128 away and 0xFF is 127, so largest is 128, and three such pixels
    // exceed the 2 allowed. 0x00808080 differs only in alpha, which is never read.
    const Case cases[] = {
        {"equal", {}, 0, 0, true},
        {"every channel at the tolerance", {0xFF909090u, 0xFF707070u}, 0, 16, true},
        {"one channel a step beyond", {0xFF808091u}, 1, 17, true},
        {"as many beyond as allowed", {0xFF000000u, 0xFFFFFFFFu}, 2, 128, true},
        {"one more than allowed", {0xFF800080u, 0xFF008080u, 0xFF80FF80u}, 3, 128, false},
        {"alpha is not compared", {0x00808080u}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes a fresh copy, so no case sees another's pixels.
        std::vector<uint32_t> got = want;
        for (size_t i = 0; i < c.changed.size(); ++i)
            got[i] = c.changed[i];
        const ScreenDifference d = CompareScreens(got, want, tolerance);
        EXPECT_EQ(d.pixels, c.beyond);
        EXPECT_EQ(d.largest, c.largest);
        EXPECT_EQ(d.Within(tolerance), c.within);
    }
    // Seven pixels against eight: the sizes differ, so Within is false although no pixel was
    // counted.
    EXPECT_FALSE(CompareScreens(std::vector<uint32_t>(7, 0xFF808080u), want, tolerance).Within(tolerance));
}

TEST(ScreenMatch, TheDifferencePictureMarksWhatStraysBeyondAndWithinTheTolerance)
{
    const std::vector<uint32_t> want{0xFF606060u, 0xFF606060u, 0xFF606060u};
    const std::vector<uint32_t> got{0xFF606060u, 0xFF686060u, 0xFFFF6060u};
    // No pixel is allowed, so the tolerance only picks the colour. Want's 0x60 dims to 0x18. 0x68
    // is 8 away in red, within 16, so it is yellow; 0xFF is 159 away, so it is red.
    const std::vector<uint32_t> picture = DifferencePicture(got, want, Tolerance{16, 0});
    EXPECT_EQ(picture, (std::vector<uint32_t>{0xFF181818u, 0xFFFFFF00u, 0xFFFF0000u}));
}

// A screen of 40 x 30 whose every pixel differs from the next.
std::vector<uint32_t> Numbered()
{
    std::vector<uint32_t> px(40 * 30);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return px;
}

TEST(ScreenMatch, AStoredScreenKeepsThePartItsMasksLeaveAtItsPlace)
{
    struct Case {
        const char* what;
        std::vector<Mask> masks;
        Mask part;
    };
    // In "all but a box" the masks cover rows 0-11, columns 0-4 and 25-39 below them, and rows
    // 20-29 between them. That leaves columns 5-24 of rows 12-19: 20 x 8 at 5, 12.
    const Case cases[] = {
        {"no masks: the whole screen", {}, {0, 0, 40, 30}},
        {"a band at the top left out", {{0, 0, 40, 10}}, {0, 10, 40, 20}},
        {"all but a box", {{0, 0, 40, 12}, {0, 12, 5, 18}, {25, 12, 15, 18}, {5, 20, 20, 10}}, {5, 12, 20, 8}},
        {"a hole inside stays inside the part", {{0, 0, 3, 30}, {10, 10, 4, 4}}, {3, 0, 37, 30}},
    };
    quortest::TempDir dir;
    const std::vector<uint32_t> screen = Numbered();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // KeptPart only bounds what is left, so the hole case keeps columns 3-39 whole, with the
        // hole written as not stored inside it.
        const Mask part = KeptPart(c.masks, 40, 30);
        EXPECT_EQ((std::vector<int>{part.x, part.y, part.w, part.h}),
                  (std::vector<int>{c.part.x, c.part.y, c.part.w, c.part.h}));
        std::vector<uint32_t> cut = screen;
        // The masked pixels become kNotStored, as CompareWithStored makes them before writing.
        ApplyMasks(cut, c.masks, 40, kNotStored);
        // Every case writes over the same file.
        const std::string path = dir.File("stored.png");
        ASSERT_TRUE(WriteStoredScreen(path, cut, 40, part));
        std::vector<uint32_t> back;
        Mask read{};
        ASSERT_TRUE(ReadStoredScreen(path, back, 40, 30, read));
        EXPECT_EQ((std::vector<int>{read.x, read.y, read.w, read.h}),
                  (std::vector<int>{part.x, part.y, part.w, part.h}));
        // The part comes back at its place, pixel for pixel, with what was left out (inside it
        // and around it) not stored.
        EXPECT_EQ(back, cut);
    }
    // A part reaching column 50 of a 40-wide screen is refused.
    EXPECT_FALSE(WriteStoredScreen(dir.File("beyond.png"), screen, 40, Mask{30, 0, 20, 10}));
    std::vector<uint32_t> whole;
    Mask read{};
    // A file that does not exist cannot be read.
    EXPECT_FALSE(ReadStoredScreen(dir.File("missing.png"), whole, 40, 30, read));
}

TEST(ScreenMatch, AStoredPartComparesWithTheScreenOnlyWhereBothAreKept)
{
    quortest::TempDir dir;
    const std::string path = dir.File("stored.png");
    // The masks leave columns 0-19 of rows 10-29, so the stored part is {0, 10, 20, 20}.
    const std::vector<Mask> masks = {{0, 0, 40, 10}, {20, 10, 20, 20}};
    std::vector<uint32_t> screen = Numbered();
    // Storing depends only on the variable being set; it is removed at once so the calls below
    // compare.
    setenv("QUOR_UPDATE_GOLDEN", "1", 1);
    const std::string stored = CompareWithStored(path, screen, 40, Tolerance{}, masks);
    unsetenv("QUOR_UPDATE_GOLDEN");
    ASSERT_EQ(stored, "");
    // Anything may change where the masks were, also when a later run masks less; a change in
    // the kept part is found.
    std::vector<uint32_t> later = screen;
    // Pixel 5,5 lies under the first mask and 30,15 under the second, both outside the stored
    // part.
    later[5 * 40 + 5] = later[15 * 40 + 30] = 0xFFFFFFFFu;
    EXPECT_EQ(CompareWithStored(path, later, 40, Tolerance{16, 0}, masks), "");
    // Without masks the two changed pixels still pass: want holds them as not stored, so both
    // sides turn black there.
    EXPECT_EQ(CompareWithStored(path, later, 40, Tolerance{16, 0}), "");
    // Pixel 5,15 lies in the stored part. Flipping the top bit of each channel moves it by 128,
    // beyond 16 with no pixel allowed.
    later[15 * 40 + 5] ^= 0x808080u;
    EXPECT_NE(CompareWithStored(path, later, 40, Tolerance{16, 0}, masks), "");
}

// A picture of `colours` different pixels (at most 40 x 30), some of them not opaque when `clear`.
std::vector<uint32_t> Coloured(size_t colours, bool clear)
{
    const std::vector<uint32_t> numbered = Numbered();
    std::vector<uint32_t> px(numbered.size());
    for (size_t i = 0; i < px.size(); ++i) {
        px[i] = numbered[i % colours];
        // With clear set, every colour index divisible by 3 loses its opacity: even ones (0, 6)
        // get alpha 0 and odd ones (3, 9) get 0x80.
        if (clear && i % colours % 3 == 0)
            px[i] = (px[i] & 0xFFFFFFu) | uint32_t(i % colours % 2 == 0 ? 0 : 0x80) << 24;
    }
    return px;
}

TEST(ScreenMatch, AStoredPictureComesBackPixelForPixelAndColourMappedWhenItHasFewColours)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> px;
        bool mapped;
    };
    // The first three fit a palette of 256 entries, alpha included; with 257 colours or more, the
    // file must hold full colour.
    const Case cases[] = {
        {"three colours", Coloured(3, false), true},
        {"few colours, some clear or half clear", Coloured(7, true), true},
        {"as many colours as a palette holds", Coloured(256, true), true},
        {"one colour more", Coloured(257, false), false},
        {"every pixel its own colour", Numbered(), false},
        {"every pixel its own, some clear", Coloured(40 * 30, true), false},
    };
    quortest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("light.png");
        // The offset 3, 4 goes into the oFFs chunk, so ReadStoredScreen below places the 40 x 30
        // picture there within 50 x 40.
        ASSERT_TRUE(quortest::WriteStoredPng(path, c.px, 40, 30, 3, 4));
        std::vector<uint32_t> back;
        int w = 0, h = 0;
        ASSERT_TRUE(quortest::ReadPng(path, back, w, h));
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
        // The round trip is exact in every case, clear and half-clear pixels included.
        EXPECT_EQ(back, c.px);
        Mask part{};
        std::vector<uint32_t> screen;
        ASSERT_TRUE(ReadStoredScreen(path, screen, 50, 40, part));
        EXPECT_EQ((std::vector<int>{part.x, part.y, part.w, part.h}), (std::vector<int>{3, 4, 40, 30}));
        // The colour type in the header: 3 for a palette.
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(bytes.size(), 25u);
        // Byte 25 of a PNG is the IHDR colour type: before it come 8 signature bytes, then 4 each
        // of length, type, width and height, and 1 of bit depth.
        EXPECT_EQ(bytes[25] == 3, c.mapped);
        // The encoding equals the bytes the file holds, so writing adds nothing to it.
        EXPECT_EQ(quortest::EncodeStoredPng(c.px, 40, 30, 3, 4), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    // 1200 pixels are not 40 x 29 = 1160, so the encoding is empty.
    EXPECT_TRUE(quortest::EncodeStoredPng(Numbered(), 40, 29).empty());
    // The folder is not made here; WriteStoredScreen makes it before writing.
    EXPECT_FALSE(quortest::WriteStoredPng(dir.File("no-folder/light.png"), Numbered(), 40, 30));
}

} // namespace
