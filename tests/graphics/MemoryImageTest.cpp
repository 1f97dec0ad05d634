// Memory image: pixel forms, palette, derived run data, alpha flags, change count, copies.
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quor;

namespace {

// Builds one pixel per listed alpha by shifting it into the top byte over a fixed colour, so the
// cases that use it differ only in alpha.
std::vector<uint32_t> Pixels(const std::vector<uint32_t>& alphas)
{
    std::vector<uint32_t> out;
    for (uint32_t a : alphas)
        out.push_back(a << 24 | 0x00406080);
    return out;
}

// Copies n bytes from a raw run buffer into a vector, so gtest can compare the whole buffer and
// print both sides when they differ.
std::vector<uint8_t> Bytes(const uint8_t* data, size_t n)
{
    return std::vector<uint8_t>(data, data + n);
}

// Each run byte counts the pixels, from its own pixel to the end of the row, that share its
// pixel's class. The classes are clear (0), opaque (255) and translucent (1 to 254). For example,
// {255, 255, 0} gives 2 at the first pixel because two opaque pixels follow from there, then 1 and
// 1.
TEST(MemoryImageTest, RLAlphaRuns)
{
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint32_t> alphas;
        std::vector<uint8_t> expected;
    };
    // For 300 opaque pixels, pixel i still has 300 - i pixels left in its run, and that count is
    // capped at 255. Pixels 0 to 45 (300 down to 255 left) give 255, and the remaining 254 pixels
    // count down from 254 to 1.
    std::vector<uint8_t> long300(46, 255);
    for (int i = 254; i >= 1; i--)
        long300.push_back(static_cast<uint8_t>(i));
    // In "three classes", 128 and 1 are both translucent, so the run starting at pixel 1 is 2
    // long. 255 and 254 fall into different classes. In the two-row case, the second row {0, 128,
    // 255} restarts its counts and gives {1, 1, 1}.
    const Case cases[] = {
        {"opaque then clear", 3, 1, {255, 255, 0}, {2, 1, 1}},
        {"all clear", 3, 1, {0, 0, 0}, {3, 2, 1}},
        {"three classes", 5, 1, {0, 128, 1, 255, 254}, {1, 2, 1, 1, 1}},
        {"runs stop at the row end", 3, 2, {255, 255, 0, 0, 128, 255}, {2, 1, 1, 1, 1, 1}},
        {"one pixel wide", 1, 4, {0, 0, 255, 255}, {1, 1, 1, 1}},
        {"capped at 255", 300, 1, std::vector<uint32_t>(300, 255), long300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage image(nullptr);
        std::vector<uint32_t> pixels = Pixels(c.alphas);
        image.SetBits(pixels.data(), c.width, c.height);
        const uint8_t* runs = image.GetRLAlphaData();
        // ASSERT stops the case here, so a null buffer is never read on the next line.
        ASSERT_NE(runs, nullptr);
        EXPECT_EQ(Bytes(runs, c.expected.size()), c.expected);
    }
}

// Run data must match whichever form holds the pixels: 32-bit bits, a palette, or premultiplied
// NativeAlpha only.
TEST(MemoryImageTest, RLAlphaIsTheSameFromEveryPixelForm)
{
    std::vector<uint32_t> pixels = Pixels({0, 0, 255, 128, 128, 255});
    MemoryImage fromBits(nullptr);
    fromBits.SetBits(pixels.data(), 6, 1);
    std::vector<uint8_t> expected = Bytes(fromBits.GetRLAlphaData(), 6);

    MemoryImage fromPalette(nullptr);
    fromPalette.SetBits(pixels.data(), 6, 1);
    ASSERT_TRUE(fromPalette.Palletize());
    EXPECT_EQ(Bytes(fromPalette.GetRLAlphaData(), 6), expected);
    // Getting run data from the palette form must not bring back the 32-bit pixels.
    EXPECT_EQ(fromPalette.mBits, nullptr);

    MemoryImage fromNative(nullptr);
    fromNative.SetBits(pixels.data(), 6, 1);
    // PurgeBits drops mBits and leaves NativeAlpha in place, as the next two asserts require.
    fromNative.PurgeBits();
    ASSERT_EQ(fromNative.mBits, nullptr);
    ASSERT_NE(fromNative.mNativeAlphaData, nullptr);
    EXPECT_EQ(Bytes(fromNative.GetRLAlphaData(), 6), expected);
    // The runs are read from NativeAlpha without rebuilding mBits.
    EXPECT_EQ(fromNative.mBits, nullptr);
}

// There are two classes here: black after premultiplying and anything else. Pixels 0 and 1 are
// black, so their counts are 2 and 1. Pixels 2 to 4 are not black, whatever their alpha, so they
// count 3, 2 and 1.
TEST(MemoryImageTest, RLAdditiveRuns)
{
    // A fully transparent pixel is premultiplied to black whatever its colour bits.
    std::vector<uint32_t> pixels = {0xFF000000, 0x00FFFFFF, 0xFF010000, 0x80FFFFFF, 0xFFFFFFFF};
    MemoryImage image(nullptr);
    image.SetBits(pixels.data(), 5, 1);
    EXPECT_EQ(Bytes(image.GetRLAdditiveData(nullptr), 5), (std::vector<uint8_t>{2, 1, 3, 2, 1}));

    MemoryImage palette(nullptr);
    palette.SetBits(pixels.data(), 5, 1);
    ASSERT_TRUE(palette.Palletize());
    EXPECT_EQ(Bytes(palette.GetRLAdditiveData(nullptr), 5), (std::vector<uint8_t>{2, 1, 3, 2, 1}));

    // With a width of 1, each row ends after one pixel, so every run is 1 even where the colours
    // match.
    MemoryImage column(nullptr);
    std::vector<uint32_t> col = {0xFF000000, 0xFF000000, 0xFFFFFFFF};
    column.SetBits(col.data(), 1, 3);
    EXPECT_EQ(Bytes(column.GetRLAdditiveData(nullptr), 3), (std::vector<uint8_t>{1, 1, 1}));

    // With 256 equal pixels, pixel 0 has 256 left and is capped to 255. Pixel 1 has exactly 255,
    // pixel 2 has 254, and the last pixel has 1.
    MemoryImage wide(nullptr);
    std::vector<uint32_t> row(256, 0xFF102030);
    wide.SetBits(row.data(), 256, 1);
    const uint8_t* runs = wide.GetRLAdditiveData(nullptr);
    EXPECT_EQ(runs[0], 255);
    EXPECT_EQ(runs[1], 255);
    EXPECT_EQ(runs[2], 254);
    EXPECT_EQ(runs[255], 1);
}

TEST(MemoryImageTest, NativeAlphaPremultipliesAndGetBitsUndoesIt)
{
    std::vector<uint32_t> pixels = {0xFF123456, 0x00FFFFFF, 0x80FF8040};
    MemoryImage image(nullptr);
    image.SetBits(pixels.data(), 3, 1);
    const uint32_t* native = image.GetNativeAlphaData(nullptr);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native[0], 0xFF123456u);  // opaque: unchanged
    EXPECT_EQ(native[1], 0x00000000u);  // transparent: black
    // Alpha 0x80 scales each channel by 129/256 with truncation. Red: 255 * 129 / 256 = 128 =
    // 0x80. Green: 128 * 129 / 256 = 64 = 0x40. Blue: 64 * 129 / 256 = 32 = 0x20.
    EXPECT_EQ(native[2], 0x80804020u);  // channels times 129 / 256
    // A second call must return the same pointer, not a new buffer.
    EXPECT_EQ(image.GetNativeAlphaData(nullptr), native);  // cached

    // Rebuilding the pixels from NativeAlpha alone: exact for opaque pixels, approximate else.
    image.PurgeBits();
    ASSERT_EQ(image.mBits, nullptr);
    // With mBits gone, GetBits divides the premultiplied channels back out. The truncation on the
    // way in is why the translucent pixel is checked within 2.
    const uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0xFF123456u);
    EXPECT_EQ(bits[1], 0x00000000u);
    EXPECT_EQ(bits[2] >> 24, 0x80u);
    EXPECT_NEAR(static_cast<int>((bits[2] >> 16) & 0xFF), 0xFF, 2);
    EXPECT_NEAR(static_cast<int>((bits[2] >> 8) & 0xFF), 0x80, 2);
    EXPECT_NEAR(static_cast<int>(bits[2] & 0xFF), 0x40, 2);
    // The buffer holds one extra word past the last pixel, and it must hold the sentinel.
    EXPECT_EQ(bits[3], MEMORYIMAGE_SENTINEL);
    EXPECT_NE(image.mNativeAlphaData, nullptr);  // NativeAlpha stays
}

TEST(MemoryImageTest, PalletizeKeepsAtMost256Colours)
{
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 256; i++)
        pixels.push_back(0xFF000000 | ((255 - i) * 0x010101));  // descending values
    // Pixel 256 repeats pixel 7, so it must reuse index 7 rather than add a 257th entry.
    pixels.push_back(pixels[7]);

    MemoryImage image(nullptr);
    image.SetBits(pixels.data(), 257, 1);
    ASSERT_TRUE(image.Palletize());
    EXPECT_TRUE(image.mWantPalette);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mPaletteColors, nullptr);
    // Colours in order of first appearance; pixel 0 has index 0.
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(image.mPaletteColors[i], pixels[static_cast<size_t>(i)]);
        EXPECT_EQ(image.mPaletteIndices[i], i);
    }
    EXPECT_EQ(image.mPaletteIndices[256], 7);

    uint32_t* table = image.mPaletteColors;
    // A second Palletize on an image that is already palletized succeeds and keeps the same table.
    EXPECT_TRUE(image.Palletize());  // already palletized: unchanged
    EXPECT_EQ(image.mPaletteColors, table);

    // Back to 32-bit pixels: the table look-ups, and the palette form is gone.
    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 257), pixels);
    EXPECT_EQ(bits[257], MEMORYIMAGE_SENTINEL);
    EXPECT_EQ(image.mPaletteColors, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);

    // The pixels now hold 258 values, 257 of them distinct, one more than a palette can take.
    pixels.push_back(0xFF000001);  // a 257th distinct value
    MemoryImage tooMany(nullptr);
    tooMany.SetBits(pixels.data(), 258, 1);
    // Setting the wish first shows that a refused Palletize clears it again.
    tooMany.mWantPalette = true;
    EXPECT_FALSE(tooMany.Palletize());
    EXPECT_FALSE(tooMany.mWantPalette);
    EXPECT_EQ(tooMany.mPaletteColors, nullptr);
    ASSERT_NE(tooMany.mBits, nullptr);
    // The refused image keeps its 32-bit pixels, including the value that did not fit.
    EXPECT_EQ(tooMany.mBits[257], 0xFF000001u);
}

// A large picture whose 257th value stands where no sample looks (one pixel in a flat field, or
// the very last pixel) is refused all the same; one of exactly 256 values spread everywhere is
// palletized in order of first appearance.
TEST(MemoryImageTest, PalletizeOfLargePicturesLooksAtEveryPixel)
{
    // Because 7919 is odd, multiplying by it permutes the values mod 256. Every run of 256
    // consecutive pixels therefore holds all 256 greys, exactly 256 values in all.
    const int w = 300, h = 200;
    std::vector<uint32_t> spread(size_t(w) * h);
    for (size_t i = 0; i < spread.size(); i++)
        spread[i] = 0xFF000000u | uint32_t((i * 7919) % 256) * 0x010101u;
    MemoryImage fits(nullptr);
    fits.SetBits(spread.data(), w, h);
    ASSERT_TRUE(fits.Palletize());
    for (size_t i = 0; i < spread.size(); i++)
        ASSERT_EQ(fits.mPaletteColors[fits.mPaletteIndices[i]], spread[i]) << i;

    // The extra value goes at the second pixel, just past the middle, and at the last pixel, so
    // any check that skips pixels would miss at least one of them.
    for (size_t where : {size_t(1), spread.size() / 2 + 1, spread.size() - 1}) {
        std::vector<uint32_t> one = spread;
        one[where] = 0x12345678;
        MemoryImage tooMany(nullptr);
        tooMany.SetBits(one.data(), w, h);
        EXPECT_FALSE(tooMany.Palletize()) << where;
        EXPECT_FALSE(tooMany.mWantPalette);
        ASSERT_NE(tooMany.mBits, nullptr);
        // After a refusal, every pixel is still in mBits unchanged.
        EXPECT_EQ(std::vector<uint32_t>(tooMany.mBits, tooMany.mBits + one.size()), one);
    }
}

// mHasTrans is expected when some alpha is 0, and mHasAlpha when some alpha is from 1 to 254.
// Alpha 255 sets neither.
TEST(MemoryImageTest, AlphaFlags)
{
    struct Case {
        std::vector<uint32_t> alphas;
        bool trans, alpha;
    };
    const Case cases[] = {
        {{255, 255}, false, false}, {{0, 255}, true, false}, {{1, 255}, false, true},
        {{0, 254}, true, true},
    };
    for (const Case& c : cases) {
        MemoryImage image(nullptr);
        std::vector<uint32_t> pixels = Pixels(c.alphas);
        // Passing true makes SetBits scan the flags at once, so the scan-pending mark is expected
        // to be clear afterwards.
        image.SetBits(pixels.data(), 2, 1, true);
        EXPECT_EQ(image.mHasTrans, c.trans);
        EXPECT_EQ(image.mHasAlpha, c.alpha);
        EXPECT_FALSE(image.mBitsChangedSinceScan);
    }

    // Forced flags survive a rescan.
    MemoryImage forced(nullptr);
    std::vector<uint32_t> pixels = Pixels({0, 128});
    forced.SetBits(pixels.data(), 2, 1, false);
    // Flags forced by SetAlphaFlags are not replaced by RescanAlphaFlags, even though pixels 0 and
    // 128 would set both.
    forced.SetAlphaFlags(false, false);
    forced.RescanAlphaFlags();
    EXPECT_FALSE(forced.mHasTrans);
    EXPECT_FALSE(forced.mHasAlpha);

    // No pixel form at all: transparent, not translucent.
    MemoryImage empty(nullptr);
    // An image with no pixels in any form rescans to trans true and alpha false, whatever
    // mHasAlpha held before.
    empty.mHasAlpha = true;
    empty.BitsChanged();
    empty.RescanAlphaFlags();
    EXPECT_TRUE(empty.mHasTrans);
    EXPECT_FALSE(empty.mHasAlpha);
}

TEST(MemoryImageTest, SetBitsCreateClearAndTheChangeCount)
{
    MemoryImage image(nullptr);
    std::vector<uint32_t> pixels = {1, 2, 3, 4, 5, 6};
    image.SetBits(pixels.data(), 3, 2);
    EXPECT_EQ(image.mWidth, 3);
    EXPECT_EQ(image.mHeight, 2);
    EXPECT_EQ(image.mBits[6], MEMORYIMAGE_SENTINEL);
    int count = image.mChangeCount;
    // Builds run data so the next steps can show which calls keep it and which drop it.
    image.GetRLAlphaData();

    // Passing the image its own buffer at the same size leaves the count and the derived data
    // untouched.
    image.SetBits(image.mBits, 3, 2);  // its own buffer: nothing at all
    EXPECT_EQ(image.mChangeCount, count);
    EXPECT_NE(image.mRLAlphaData, nullptr);

    // BitsChanged bumps the change count by one and drops the run data.
    image.BitsChanged();
    EXPECT_EQ(image.mChangeCount, count + 1);
    EXPECT_EQ(image.mRLAlphaData, nullptr);

    // Create sets both alpha flags and allocates no mBits until GetBits, which returns zeroed
    // pixels with the sentinel after pixel 20.
    image.Create(4, 5);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_EQ(image.mBits, nullptr);
    const uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(bits[i], 0u);
    EXPECT_EQ(bits[20], MEMORYIMAGE_SENTINEL);

    image.mBits[3] = 0xFFFFFFFF;
    count = image.mChangeCount;
    // Clear zeroes the pixels in place and counts as one change.
    image.Clear();
    EXPECT_EQ(image.mBits[3], 0u);
    EXPECT_EQ(image.mChangeCount, count + 1);
}

TEST(MemoryImageTest, CreateDropsAPaletteOfAnotherSize)
{
    std::vector<uint32_t> pixels = {0xFF0000FF, 0xFF00FF00};
    MemoryImage image(nullptr);
    image.SetBits(pixels.data(), 2, 1);
    ASSERT_TRUE(image.Palletize());
    // Creating a 64x64 image from a 2x1 palette image drops the palette, and the new pixels come
    // back zero.
    image.Create(64, 64);
    EXPECT_EQ(image.mPaletteColors, nullptr);
    const uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[64 * 64 - 1], 0u);
    EXPECT_EQ(bits[64 * 64], MEMORYIMAGE_SENTINEL);

    // Same size: the palette form stays and gives the pixels.
    MemoryImage same(nullptr);
    same.SetBits(pixels.data(), 2, 1);
    ASSERT_TRUE(same.Palletize());
    // At the same size, Create keeps the palette, and GetBits gives back the palette's colours.
    same.Create(2, 1);
    EXPECT_EQ(same.GetBits()[1], 0xFF00FF00u);
}

TEST(MemoryImageTest, CopiesOwnTheirBuffersAndLeaveTheSourceAsItWas)
{
    std::vector<uint32_t> pixels = {0xFF112233, 0x80445566, 0x00000000, 0xFFFFFFFF};
    MemoryImage source(nullptr);
    source.SetBits(pixels.data(), 2, 2);
    // Leaves the source with NativeAlpha only, so the copy must rebuild its own pixels.
    source.PurgeBits();  // NativeAlpha only
    ASSERT_EQ(source.mBits, nullptr);
    uint32_t* native = source.mNativeAlphaData;

    // The copy gets 32-bit pixels and its own NativeAlpha buffer, while the source keeps exactly
    // what it had.
    MemoryImage copy(source);
    EXPECT_EQ(source.mBits, nullptr);
    EXPECT_EQ(source.mNativeAlphaData, native);
    ASSERT_NE(copy.mBits, nullptr);
    EXPECT_EQ(copy.mBits[0], 0xFF112233u);
    EXPECT_EQ(copy.mBits[4], MEMORYIMAGE_SENTINEL);
    ASSERT_NE(copy.mNativeAlphaData, nullptr);
    EXPECT_NE(copy.mNativeAlphaData, native);
    EXPECT_EQ(copy.mWidth, 2);
    // The copy carries mPurgeBits set, as the source had after PurgeBits.
    EXPECT_TRUE(copy.mPurgeBits);

    MemoryImage palette(nullptr);
    palette.SetBits(pixels.data(), 2, 2);
    ASSERT_TRUE(palette.Palletize());
    palette.GetNativeAlphaData(nullptr);  // the converted colour table
    // A copy of a palette image stays in palette form, with no mBits, and still yields the
    // source's pixels.
    MemoryImage paletteCopy(palette);
    EXPECT_EQ(paletteCopy.mBits, nullptr);
    ASSERT_NE(paletteCopy.mPaletteColors, nullptr);
    EXPECT_EQ(paletteCopy.GetBits()[1], 0x80445566u);
}

TEST(MemoryImageTest, DerivedDataIsDroppedOnRequest)
{
    std::vector<uint32_t> pixels = {0xFF112233, 0x80445566};
    MemoryImage image(nullptr);
    image.SetBits(pixels.data(), 2, 1);
    image.GetRLAlphaData();
    image.GetRLAdditiveData(nullptr);
    // Drops NativeAlpha and the additive runs but keeps the alpha runs.
    image.DeleteNativeAndAdditiveData();
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_EQ(image.mRLAdditiveData, nullptr);
    EXPECT_NE(image.mRLAlphaData, nullptr);

    // With only NativeAlpha left, dropping derived data first rebuilds the pixels.
    image.PurgeBits();
    ASSERT_EQ(image.mBits, nullptr);
    // NativeAlpha is the only form holding the pixels here, so DeleteDerivedData must rebuild
    // mBits before freeing it.
    image.DeleteDerivedData();
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_EQ(image.mRLAlphaData, nullptr);
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mBits[0], 0xFF112233u);
}

TEST(MemoryImageTest, LoadOptionsPalletizeThenPurge)
{
    std::vector<uint32_t> pixels = {0xFF112233, 0xFF445566, 0xFF112233};
    MemoryImage image(nullptr);
    image.SetBits(pixels.data(), 3, 1);
    image.mWantPalette = true;
    image.mPurgeBits = true;
    // With both options set, the image is palletized first and then purged. This leaves the
    // palette, with NativeAlpha holding the converted table in index order.
    image.ApplyLoadOptions();
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mPaletteColors, nullptr);
    ASSERT_NE(image.mNativeAlphaData, nullptr);  // the converted colour table
    // Entry 1 is the second colour to appear, 0xFF445566.
    EXPECT_EQ(image.mNativeAlphaData[1], 0xFF445566u);
    EXPECT_EQ(image.GetBits()[2], 0xFF112233u);
}

} // namespace

#include "app/QuorAppBase.h"

namespace {

TEST(MemoryImageTest, RegistersWithItsApplication)
{
    QuorAppBase app;
    // Constructing the application makes it the program-wide one that gQuorAppBase points to.
    ASSERT_EQ(gQuorAppBase, &app);
    size_t before = app.mMemoryImageSet.size();
    {
        MemoryImage forApp(&app);
        MemoryImage forProgram;  // the program-wide application
        MemoryImage copy(forApp);
        EXPECT_EQ(forProgram.mApp, &app);
        EXPECT_EQ(copy.mApp, &app);
        // Every image registers itself: the one built for app, the default-built one and the copy,
        // three in all.
        EXPECT_EQ(app.mMemoryImageSet.size(), before + 3);
        EXPECT_EQ(app.mMemoryImageSet.count(&copy), 1u);
    }
    // Leaving the scope destroys the three images, and each one unregisters.
    EXPECT_EQ(app.mMemoryImageSet.size(), before);
}

} // namespace
