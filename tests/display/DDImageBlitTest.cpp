// The display image's drawing into 16- and 32-bit surfaces: fill, blit and line formulas per
// pixel layout, the choice between surface and 32-bit pixels, the transformed blits, golden
// scenes, and agreement with the memory image where both compute the same pixels.
#include "app/MTRand.h"
#include "app/QuorAppBase.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Matrix.h"
#include "graphics/MemoryImageHost.h"
#include "graphics/SWTri.h"
#include "graphics/SampleTrim.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StoredPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Quor;

namespace {

// Hands every message to the platform's default handling; the tests draw into surfaces and never
// look at the window's messages.
intptr_t Proc(plat::WindowId w, uint32_t m, uint32_t wp, uint32_t lp)
{
    return plat::DefWindowProc(w, m, wp, lp);
}

// A pixel layout under test: the name picks the golden file and MidGrey's value, the format goes
// to the display when Open is called.
struct Layout {
    const char* name;
    plat::PixelFormat format;
};

// The formula tables in FillFormulasPerLayout and BlitFormulasPerLayout are indexed by position in
// this array, so their rows must follow this order; OpaqueFillCoversExactlyItsRectangle takes
// entries 0 and 2.
const Layout kLayouts[] = {
    {"565", plat::kFormatRGB565},
    {"1555", plat::kFormatXRGB1555},
    {"8888", plat::kFormatXRGB8888},
    {"BGR565", plat::kFormatBGR565},
};

class Surfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static local makes the registration happen once per process, however many tests of
        // the fixture run; its value is only kept so the call is made.
        static bool registered = plat::RegisterWindowClass("SurfaceTestWindow", Proc, 0);
        (void)registered;
        // The app's size matches the 64 x 48 popup made below.
        mApp = std::make_unique<QuorAppBase>();
        mApp->mWidth = 64;
        mApp->mHeight = 48;
        // A visible popup at the origin; Open hands its id to InitDisplay as the window the
        // display belongs to.
        mWindow = plat::CreateWindow(0, "SurfaceTestWindow", "surfaces", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 64, 48);
        ASSERT_NE(mWindow, 0u);
    }
    void TearDown() override
    {
        // The display goes first: it was built on mApp and this window under mSettings. The
        // settings pointer is then cleared, before the window and the app go.
        mDisplay.reset();
        plat::SetVideoTestSettings(nullptr);
        plat::DestroyWindow(mWindow);
        mApp.reset();
    }
    // A display whose surfaces have the given layout.
    void Open(const plat::PixelFormat& f)
    {
        // Open can run several times in one test, once per layout; the old display is dropped
        // before the settings it was made under change.
        mDisplay.reset();
        // mSettings is given by pointer to SetVideoTestSettings and handed null again in TearDown;
        // as a fixture member it lives until then.
        mSettings = plat::VideoTestSettings{};
        mSettings.refreshSet = true;
        mSettings.refreshHz = 60;
        // A 16-bit layout is offered as the display's 16-bit format and a 32-bit one as the
        // desktop's; InitDisplay's second argument asks for 32 bits exactly when the layout has
        // them.
        if (f.bitCount == 16)
            mSettings.format16 = f;
        else
            mSettings.desktopFormat = f;
        plat::SetVideoTestSettings(&mSettings);
        mDisplay = std::make_unique<DDInterface>(mApp.get());
        mApp->mFullScreenBits = f.bitCount;
        // The window id travels as the opaque handle InitDisplay takes, widened through uintptr_t.
        ASSERT_EQ(mDisplay->InitDisplay(reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)), f.bitCount == 32),
                  DDInterface::RESULT_OK);
        // An ASSERT in this helper only returns from Open; the test goes on after it, and its own
        // expectations then fail too.
        ASSERT_EQ(mDisplay->mRGBBits, f.bitCount);
        ASSERT_EQ(mDisplay->mRedMask, f.redMask);
    }
    // An opaque image with a surface whose every pixel holds the raw value.
    std::unique_ptr<DDImage> Dest(int w, int h, uint32_t raw)
    {
        // The opaque black bits give the image something to make a surface from; the loop then
        // overwrites the surface with the raw word, which is what the formula tables hold.
        auto img = std::make_unique<DDImage>(mDisplay.get());
        std::vector<uint32_t> px(static_cast<size_t>(w * h), 0xFF000000);
        img->SetBits(px.data(), w, h);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(img->CreateSurface());
        EXPECT_TRUE(img->LockSurface());
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                Put(*img, x, y, raw);
        img->UnlockSurface();
        return img;
    }
    // Writes one raw word through the descriptor of a lock the caller holds. Rows are `pitch`
    // bytes apart, which may be more than the width times the word size; a 16-bit layout takes
    // only the low half of `raw`.
    static void Put(DDImage& img, int x, int y, uint32_t raw)
    {
        const plat::SurfaceDesc& d = img.mLockedSurfaceDesc;
        auto* row = static_cast<uint8_t*>(d.pixels) + y * d.pitch;
        if (d.format.bitCount == 16)
            reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(raw);
        else
            reinterpret_cast<uint32_t*>(row)[x] = raw;
    }
    // Takes and lets go of its own lock around each read, so it can be called between draws
    // without the caller holding one; a 16-bit word comes back zero-extended.
    static uint32_t Raw(DDImage& img, int x, int y)
    {
        EXPECT_TRUE(img.LockSurface());
        const plat::SurfaceDesc& d = img.mLockedSurfaceDesc;
        auto* row = static_cast<uint8_t*>(d.pixels) + y * d.pitch;
        uint32_t v = d.format.bitCount == 16 ? reinterpret_cast<uint16_t*>(row)[x] : reinterpret_cast<uint32_t*>(row)[x];
        img.UnlockSurface();
        return v;
    }
    // A memory image with no application around the given 0xAARRGGBB words; most tests blit from
    // it, and some use it as the reference drawing.
    static std::unique_ptr<MemoryImage> Source(const std::vector<uint32_t>& px, int w, int h)
    {
        auto img = std::make_unique<MemoryImage>(nullptr);
        img->SetBits(px.data(), w, h);
        return img;
    }

    std::unique_ptr<QuorAppBase> mApp;
    // Made by Open, and replaced each time Open is called for another layout.
    std::unique_ptr<DDInterface> mDisplay;
    plat::WindowId mWindow = 0;
    plat::VideoTestSettings mSettings;
};

// Destination value of the formula tables, per layout (a mid grey).
uint32_t MidGrey(const std::string& name)
{
    // 0x8410 in 565 sets only the top bit of the red (bits 15..11), green (10..5) and blue (4..0)
    // fields: 16 of 31, 32 of 63, 16 of 31. 0x4210 does the same for the three 5-bit fields of
    // 1555. BGR565 gets 565's value.
    return name == "8888" ? 0x808080 : (name == "1555" ? 0x4210 : 0x8410);
}

TEST_F(Surfaces, FillFormulasPerLayout)
{
    struct Case {
        const char* layout;
        uint32_t want[6]; // opaque white, opaque colour, alpha 128, alpha 0, additive, additive alpha 128
    } cases[] = {
        {"565", {0xFFFF, 0xE2B, 0xA38B, 0x8410, 0xFF36, 0xE593}},
        {"1555", {0x7FFF, 0x70B, 0x51CB, 0x4210, 0x7F96, 0x72D3}},
        {"8888", {0xFEFEFE, 0x9C759, 0xA47259, 0x808080, 0xFFE4B2, 0xE4B299}},
        {"BGR565", {0xFFFF, 0x5E21, 0x5B94, 0x8410, 0xB73F, 0x9D9C}},
    };
    // l indexes kLayouts and cases together, so both must list the layouts in one order.
    for (size_t l = 0; l < 4; l++) {
        SCOPED_TRACE(kLayouts[l].name);
        Open(kLayouts[l].format);
        const uint32_t grey = MidGrey(kLayouts[l].name);
        struct Op {
            Color color;
            int mode;
        } ops[] = {{Color::White, 0},          {Color(10, 200, 90), 0},     {Color(200, 100, 50, 128), 0},
                   {Color(200, 100, 50, 0), 0}, {Color(200, 100, 50), 1},   {Color(200, 100, 50, 128), 1}};
        for (int i = 0; i < 6; i++) {
            // On 32 bits the destination's top byte is set to 0xAB: the untouched pixel (0, 0)
            // must keep it, while the table's words for the filled column have a clear top byte,
            // so a fill writes the whole word.
            auto img = Dest(3, 2, mDisplay->mRGBBits == 32 ? 0xAB000000 | grey : grey);
            // Column 1 on both rows; row 1 is the one checked, so a fill that stopped after its
            // first row would show.
            img->FillRect(Rect(1, 0, 1, 2), ops[i].color, ops[i].mode);
            EXPECT_EQ(Raw(*img, 1, 1), cases[l].want[i]) << "op " << i;
            EXPECT_EQ(Raw(*img, 0, 0), mDisplay->mRGBBits == 32 ? 0xAB000000 | grey : grey) << "op " << i;
            EXPECT_EQ(img->mBits, nullptr); // the surface holds the only copy
        }
    }
}

// Translucent fills go several pixels at a time through a wide row (47 pixels: every step width
// of the wide loops and a rest); one-pixel fills take the word loop. Over rows of random words
// they must agree on every layout.
TEST_F(Surfaces, WideTranslucentFillsMatchOnePixelFills)
{
    // Seeded, so a failure comes back with the same colours and words.
    std::mt19937 rng(9);
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        Open(layout.format);
        const bool is16 = mDisplay->mRGBBits == 16;
        for (int alpha : {0, 1, 77, 128, 254}) {
            SCOPED_TRACE(alpha);
            const Color color(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                              static_cast<int>(rng() % 256), alpha);
            // 49 columns, so that columns 0 and 48 lie outside the 47-wide fill and are compared
            // as well: neither path may touch them.
            auto wide = Dest(49, 3, 0);
            auto narrow = Dest(49, 3, 0);
            ASSERT_TRUE(wide->LockSurface());
            ASSERT_TRUE(narrow->LockSurface());
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 49; x++) {
                    // Any raw word at all, so every channel value and, on 32 bits, every top byte
                    // appears under the fill.
                    const uint32_t raw = is16 ? rng() & 0xFFFF : static_cast<uint32_t>(rng());
                    Put(*wide, x, y, raw);
                    Put(*narrow, x, y, raw);
                }
            wide->UnlockSurface();
            narrow->UnlockSurface();
            // One call fills the 47 x 3 block; the loop below fills the same 141 pixels with one
            // call each.
            wide->FillRect(Rect(1, 0, 47, 3), color, 0);
            for (int y = 0; y < 3; y++)
                for (int x = 1; x < 48; x++)
                    narrow->FillRect(Rect(x, y, 1, 1), color, 0);
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 49; x++)
                    ASSERT_EQ(Raw(*wide, x, y), Raw(*narrow, x, y)) << x << "," << y;
        }
    }
}

TEST_F(Surfaces, BlitFormulasPerLayout)
{
    // Per source pixel (opaque, alpha 128, alpha 0, opaque white): white, grey, colour,
    // additive white, additive colour, volatile.
    struct Case {
        const char* layout;
        uint32_t want[4][6];
    } cases[] = {
        {"565", {{0xCB26, 0x6183, 0xBA03, 0xFF36, 0xFD30, 0xC326}, {0x5352, 0x4AAD, 0x5AE9, 0x955A, 0x8C70, 0x5352}, {0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410}, {0xFFFF, 0x7BEF, 0xDBE3, 0xFFFF, 0xFF10, 0xF7DE}}},
        {"1555", {{0x6586, 0x30C3, 0x5D03, 0x7F96, 0x7E90, 0x6186}, {0x29B2, 0x254D, 0x2D69, 0x4ABA, 0x4630, 0x29B2}, {0x4210, 0x4210, 0x4210, 0x4210, 0x4210, 0x4210}, {0x7FFF, 0x3DEF, 0x6DE3, 0x7FFF, 0x7F90, 0x7BDE}}},
        {"8888", {{0xFFC86432, 0x643219, 0xB8431C, 0xFFE4B2, 0xFFA780, 0xC76432}, {0x80546890, 0x4A5468, 0x5D5D4E, 0x94A8D0, 0x8F8F80, 0x546890}, {0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080}, {0xFFFFFFFF, 0x7F7F7F, 0xE37F1C, 0xFFFFFF, 0xFFE380, 0xFEFEFE}}},
        {"BGR565", {{0x3339, 0x198C, 0x1A17, 0xB73F, 0x853F, 0x3318}, {0x934A, 0x6AA9, 0x4AEB, 0xD552, 0x8471, 0x8B2A}, {0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410}, {0xFFFF, 0x7BEF, 0x1BFB, 0xFFFF, 0x871F, 0xF7DE}}},
    };
    // One source pixel for each row of a case's table. The third is fully clear, so its row in
    // every table is the plain destination grey.
    const std::vector<uint32_t> src = {0xFFC86432, 0x802850A0, 0x00000000, 0xFFFFFFFF};
    struct Op {
        Color color;
        int mode;
        bool isVolatile;
    } ops[] = {{Color::White, 0, false},           {Color(128, 128, 128), 0, false}, {Color(255, 128, 0, 200), 0, false},
               {Color::White, 1, false},           {Color(255, 128, 0, 200), 1, false}, {Color::White, 0, true}};
    for (size_t l = 0; l < 4; l++) {
        SCOPED_TRACE(kLayouts[l].name);
        Open(kLayouts[l].format);
        const uint32_t grey = MidGrey(kLayouts[l].name);
        for (int i = 0; i < 6; i++) {
            // A fresh source for each op, because mVolatile is set per op and mDrawn is checked
            // after each blit.
            auto s = Source(src, 4, 1);
            s->mVolatile = ops[i].isVolatile;
            // Six wide with the blit at x = 1, so columns 0 and 5 must stay grey.
            auto img = Dest(6, 1, grey);
            img->Blt(s.get(), 1, 0, Rect(0, 0, 4, 1), ops[i].color, ops[i].mode);
            EXPECT_TRUE(s->mDrawn);
            for (int p = 0; p < 4; p++)
                EXPECT_EQ(Raw(*img, 1 + p, 0), cases[l].want[p][i]) << "op " << i << " pixel " << p;
            EXPECT_EQ(Raw(*img, 0, 0), grey);
            EXPECT_EQ(Raw(*img, 5, 0), grey);
            // The mirrored forms put source column i at the far end; they never take path V.
            if (!ops[i].isVolatile) {
                // Four wide at x = 0: the mirror puts source pixel p at column 3 - p, and that
                // column must hold the plain blit's word for p.
                auto m = Dest(4, 1, grey);
                m->BltMirror(s.get(), 0, 0, Rect(0, 0, 4, 1), ops[i].color, ops[i].mode);
                for (int p = 0; p < 4; p++)
                    EXPECT_EQ(Raw(*m, 3 - p, 0), cases[l].want[p][i]) << "mirror op " << i << " pixel " << p;
            }
        }
        // A draw mode other than 0 or 1 draws nothing.
        auto s = Source(src, 4, 1);
        // Here Blt, BltMirror and FillRect draw nothing with mode 2, while StretchBlt and
        // BltRotated add with it (see StretchBlits and RotatedBlitWeightsAndLimits).
        auto img = Dest(4, 1, grey);
        img->Blt(s.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 2);
        img->BltMirror(s.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 2);
        img->FillRect(Rect(0, 0, 4, 1), Color::White, 2);
        for (int p = 0; p < 4; p++)
            EXPECT_EQ(Raw(*img, p, 0), grey);
    }
}

TEST_F(Surfaces, OpaqueAndKeyedCopiesAndColouredRuns)
{
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Open(l.format);
        const uint32_t grey = MidGrey(l.name);
        // Transparent pixels but no translucent ones: path O copies the opaque words exactly.
        auto s = Source({0xFFFF0000, 0x00FFFFFF, 0xFF00FF00, 0xFF0000FF}, 4, 1);
        // (32-bit words keep their alpha byte.)
        const uint32_t top = l.format.bitCount == 32 ? 0xFF000000 : 0;
        // A white blit of this source: the clear pixel 1 keeps the grey, and each opaque pure
        // channel comes out as exactly that channel's mask, wherever the layout puts it.
        auto img = Dest(4, 1, grey);
        img->Blt(s.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
        EXPECT_EQ(Raw(*img, 0, 0), top | mDisplay->mRedMask);
        EXPECT_EQ(Raw(*img, 1, 0), grey);
        EXPECT_EQ(Raw(*img, 2, 0), top | mDisplay->mGreenMask);
        EXPECT_EQ(Raw(*img, 3, 0), top | mDisplay->mBlueMask);
        // With a colour the same pixels are scaled (path A): red at half strength.
        auto c = Dest(4, 1, grey);
        // Red 128 of 255 halves the red channel. Green and blue are 255, but the source's red
        // pixel has none of them, so no other bits may appear.
        c->Blt(s.get(), 0, 0, Rect(0, 0, 4, 1), Color(128, 255, 255), 0);
        const uint32_t redHalf = Raw(*c, 0, 0);
        EXPECT_LT(redHalf, mDisplay->mRedMask);
        EXPECT_GT(redHalf, 0u);
        EXPECT_EQ(redHalf & ~mDisplay->mRedMask, 0u);
        EXPECT_EQ(Raw(*c, 1, 0), grey);
        // A one-pixel-wide mirrored blit lands at x.
        auto m = Dest(4, 1, grey);
        // A one-column source rectangle at x = 2: the mirror of one column is the column itself,
        // so neighbours 1 and 3 stay grey.
        m->BltMirror(s.get(), 2, 0, Rect(0, 0, 1, 1), Color::White, 0);
        EXPECT_EQ(Raw(*m, 2, 0), top | mDisplay->mRedMask);
        EXPECT_EQ(Raw(*m, 1, 0), grey);
        EXPECT_EQ(Raw(*m, 3, 0), grey);
        // Additive white over white stays at the channel maximum.
        auto w = Dest(2, 1, mDisplay->mRedMask | mDisplay->mGreenMask | mDisplay->mBlueMask);
        auto ws = Source({0xFFFFFFFF, 0xFFFFFFFF}, 2, 1);
        w->Blt(ws.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, 1);
        EXPECT_EQ(Raw(*w, 0, 0), mDisplay->mRedMask | mDisplay->mGreenMask | mDisplay->mBlueMask);
    }
}

// An opaque palette picture is copied eight words a step; it must land as the same picture
// without its palette does, whatever the row's length.
TEST_F(Surfaces, OpaquePaletteCopiesMatchTheWordCopies)
{
    // Seeded, so the same pictures come back in every run.
    std::mt19937 rng(4);
    const uint32_t colours[5] = {0xFF102030, 0xFFFFFFFF, 0xFF00FF00, 0xFFAB0000, 0xFF0000CD};
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Open(l.format);
        // Widths around the eight-word step: 1 (no step), 7 (just under one), 8 (exactly one), 9
        // (one and a rest) and 23 (two and a rest).
        for (int w : {1, 7, 8, 9, 23}) {
            SCOPED_TRACE(w);
            // Only five opaque colours, so Palletize has a small palette to build.
            std::vector<uint32_t> px(w * 3);
            for (uint32_t& p : px)
                p = colours[rng() % 5];
            auto words = Source(px, w, 3);
            auto palette = Source(px, w, 3);
            // If Palletize failed, both blits would be plain word copies and the comparison would
            // prove nothing, hence the ASSERT.
            ASSERT_TRUE(palette->Palletize());
            // Two columns wider with the blit at x = 1, so both neighbour columns are compared as
            // well.
            auto a = Dest(w + 2, 3, 0);
            auto b = Dest(w + 2, 3, 0);
            a->Blt(words.get(), 1, 0, Rect(0, 0, w, 3), Color::White, 0);
            b->Blt(palette.get(), 1, 0, Rect(0, 0, w, 3), Color::White, 0);
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < w + 2; x++)
                    ASSERT_EQ(Raw(*b, x, y), Raw(*a, x, y)) << x << "," << y;
        }
    }
}

// The opaque copy against the plain loop over the picture's display words: each pixel of the
// copy's overlap with the destination is its word (the low 16 bits on a 16-bit surface), every
// other pixel stays. A picture copied again and again is copied from the rows kept of it on a
// 16-bit surface, and a picture that changed is copied as it now is.
TEST_F(Surfaces, OpaqueCopiesMatchThePlainLoop)
{
    std::mt19937 rng(8);
    constexpr int W = 45, H = 9; // rows of several 16-pixel steps and a tail
    // Five copies: the whole picture at the origin; an inner rectangle moved; the whole picture
    // from (-4, -3), cut at top and left; the whole picture at (20, 4), running past the right and
    // bottom of the 51 x 13 destination; and a one-column strip.
    struct Copy {
        int x, y;
        Rect src;
    } copies[] = {{0, 0, Rect(0, 0, W, H)},   {3, 2, Rect(5, 1, 33, 7)}, {-4, -3, Rect(0, 0, W, H)},
                  {20, 4, Rect(0, 0, W, H)}, {7, 1, Rect(17, 2, 1, 5)}};
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Open(l.format);
        const bool is16 = l.format.bitCount == 16;
        const uint32_t back = MidGrey(l.name);
        // Opaque words only, so every copy takes the opaque path.
        std::vector<uint32_t> px(W * H);
        for (uint32_t& p : px)
            p = 0xFF000000 | (rng() & 0xFFFFFF);
        auto s = Source(px, W, H);
        // Rounds 0 to 2 copy the same picture again. Round 3 first rewrites every pixel and calls
        // BitsChanged, and the copies must then show the new words.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            if (round == 3) {
                uint32_t* bits = s->GetBits();
                ASSERT_NE(bits, nullptr);
                for (int i = 0; i < W * H; ++i)
                    bits[i] = 0xFF000000 | (rng() & 0xFFFFFF);
                s->BitsChanged();
            }
            for (const Copy& c : copies) {
                auto d = Dest(W + 6, H + 4, back);
                d->Blt(s.get(), c.x, c.y, c.src, Color::White, 0);
                // Read after each blit, so in round 3 these are the changed picture's words.
                const uint32_t* words = s->GetNativeAlphaData(mDisplay.get());
                ASSERT_NE(words, nullptr);
                for (int y = 0; y < H + 4; ++y)
                    for (int x = 0; x < W + 6; ++x) {
                        // (i, j) is the destination pixel's place in the source rectangle; outside
                        // it the background must be left as it was.
                        const int i = x - c.x, j = y - c.y;
                        const bool inside = i >= 0 && i < c.src.mWidth && j >= 0 && j < c.src.mHeight;
                        const uint32_t word = inside ? words[(c.src.mY + j) * W + c.src.mX + i] : 0;
                        const uint32_t expected = !inside ? back : (is16 ? word & 0xFFFF : word);
                        ASSERT_EQ(Raw(*d, x, y), expected) << "copy at " << c.x << "," << c.y << ", pixel " << x << "," << y;
                    }
            }
        }
        if (is16) {
            // After the rounds, the kept rows hold one word for each of the picture's 45 x 9
            // pixels.
            ASSERT_NE(s->mKeptRows16, nullptr);
            EXPECT_EQ(s->mKeptRows16->pixels.size(), size_t(W * H));
        }
    }
}

TEST_F(Surfaces, RunLengthsPastTheRowEndAreCut)
{
    Open(plat::kFormatXRGB8888);
    // Two rows: opaque red, then transparent. Run lengths that claim more than the row must
    // not spill into the next row or past the data.
    auto s = Source({0xFFFF0000, 0xFFFF0000, 0x80FF0000, 0x00000000, 0x00000000, 0x00000000}, 3, 2);
    // Both run-length tables are built first, so the loop below has entries to overwrite; the
    // additive one is built for the display's format.
    ASSERT_NE(s->GetRLAlphaData(), nullptr);
    ASSERT_NE(s->GetRLAdditiveData(mDisplay.get()), nullptr);
    for (int i = 0; i < 6; i++) {
        // Each of the first six entries of both tables now claims a run of 255 pixels, far past a
        // 3-pixel row.
        s->mRLAlphaData[i] = 255;
        s->mRLAdditiveData[i] = 255;
    }
    auto img = Dest(3, 2, 0x000000);
    img->Blt(s.get(), 0, 0, Rect(0, 0, 3, 2), Color::White, 0);
    EXPECT_EQ(Raw(*img, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Raw(*img, 2, 0), 0x80800000u); // the run's first word decides: copied as it is
    EXPECT_EQ(Raw(*img, 0, 1), 0u);
    auto add = Dest(3, 2, 0x000000);
    // The additive blit reads the same corrupted table, and the clear row 1 must still stay black.
    add->Blt(s.get(), 0, 0, Rect(0, 0, 3, 2), Color::White, 1);
    EXPECT_EQ(Raw(*add, 0, 1), 0u);
    auto mir = Dest(3, 2, 0x000000);
    // Source columns 1..2: the mirror puts column 2 (translucent) at destination 0 and column 1
    // (red) at 1; the two-pixel width leaves destination column 2 alone.
    mir->BltMirror(s.get(), 0, 0, Rect(1, 0, 2, 2), Color::White, 0);
    EXPECT_EQ(Raw(*mir, 1, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Raw(*mir, 2, 0), 0u);
}

TEST_F(Surfaces, BlitsAndFillsPastTheEdgesDrawOnlyTheOverlap)
{
    // On this layout the three pure channels are 0xF800, 0x07E0 and 0x001F, as the table below
    // spells them.
    Open(plat::kFormatRGB565);
    auto s = Source({0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, 3, 1);
    struct Case {
        int x;
        bool mirror;
        uint32_t want[3];
    } cases[] = {
        {-1, false, {0x07E0, 0x001F, 0}},
        {1, false, {0, 0xF800, 0x07E0}},
        {-1, true, {0x07E0, 0xF800, 0}},
        {1, true, {0, 0x001F, 0x07E0}},
    };
    // At x = -1 the source's first column is cut, and green and blue land at 0 and 1; at x = 1 the
    // last column falls off the right. Mirrored, the order reverses before the cut: blue, green,
    // red from x = -1 leaves green at 0 and red at 1.
    for (const Case& c : cases) {
        auto img = Dest(3, 1, 0);
        if (c.mirror)
            img->BltMirror(s.get(), c.x, 0, Rect(0, 0, 3, 1), Color::White, 0);
        else
            img->Blt(s.get(), c.x, 0, Rect(0, 0, 3, 1), Color::White, 0);
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(Raw(*img, x, 0), c.want[x]) << c.x << (c.mirror ? " mirrored" : "") << " at " << x;
    }
    auto img = Dest(3, 2, 0);
    // Columns -5..94 and rows 1..7 on a 3 x 2 image: only row 1 is inside, and it turns white.
    img->FillRect(Rect(-5, 1, 100, 7), Color::White, 0);
    // On a 3 x 1 source this leaves columns 1 and 2 of row 0. Green is added at destination 0 and
    // blue at 1, so column 2 of row 0 and the white row 1 stay as they were.
    img->Blt(s.get(), 0, 0, Rect(1, 0, 5, 3), Color::White, 1); // source rectangle past the image
    EXPECT_EQ(Raw(*img, 2, 1), 0xFFFFu);
    EXPECT_EQ(Raw(*img, 0, 0), 0x07E0u);
    EXPECT_EQ(Raw(*img, 2, 0), 0u);
}

// Opaque fills store whole pixel pairs where they can; every start column and width must still
// set exactly the rectangle's pixels and no neighbour.
TEST_F(Surfaces, OpaqueFillCoversExactlyItsRectangle)
{
    // Entries 0 and 2 of kLayouts: one 16-bit and one 32-bit layout.
    for (const Layout& l : {kLayouts[0], kLayouts[2]}) {
        Open(l.format);
        // White reads 0xFFFF on 565; on 32 bits it reads 0xFEFEFE, because a fill of 255 stores
        // 254 and the top byte is written clear.
        const uint32_t fill = l.format.bitCount == 16 ? 0xFFFFu : 0x00FEFEFEu;
        // Start columns 0 to 3 cover both parities of a pair's start; widths 0 to 9 include the
        // empty fill, a single pixel and odd tails.
        for (int x0 = 0; x0 < 4; x0++)
            for (int w = 0; w <= 9; w++) {
                // The background 0x1234 marks every pixel the fill must leave alone, including
                // rows 0 and 2.
                auto img = Dest(16, 3, 0x1234);
                img->FillRect(Rect(x0, 1, w, 1), Color::White, 0);
                for (int y = 0; y < 3; y++)
                    for (int x = 0; x < 16; x++) {
                        const bool in = y == 1 && x >= x0 && x < x0 + w;
                        ASSERT_EQ(Raw(*img, x, y), in ? fill : 0x1234u)
                            << l.name << " x0 " << x0 << " width " << w << " at " << x << "," << y;
                    }
            }
    }
}

TEST_F(Surfaces, MemoryCopiesFollowTheSurfaceDraws)
{
    Open(plat::kFormatRGB565);
    // A fill whose surface cannot be locked keeps the pixels.
    auto img = Dest(4, 4, 0x1234);
    // GetBits first, so that mBits exists; the draws below must then leave it in place while they
    // cannot reach the surface.
    ASSERT_NE(img->GetBits(), nullptr);
    plat::SurfaceDesc held;
    // The surface is locked directly rather than through the image, so the image's own lock fails
    // in each of the draws that follow.
    ASSERT_EQ(img->mSurface->Lock(held), plat::DD_OK);
    img->FillRect(Rect(0, 0, 2, 2), Color::White, 0);
    img->DrawLine(0, 0, 3, 2, Color::White, 0);
    img->Blt(Source({0xFFFFFFFF}, 1, 1).get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    ASSERT_NE(img->mBits, nullptr);
    img->mSurface->Unlock();
    // Once the direct lock is let go, pixel (0, 0) still holds 0x1234: none of the three draws
    // reached the surface.
    EXPECT_EQ(Raw(*img, 0, 0), 0x1234u);
    // A line with draw mode 2 draws nothing, yet the memory copies go.
    img->DrawLine(0, 0, 3, 2, Color::White, 2);
    EXPECT_EQ(img->mBits, nullptr);
    EXPECT_EQ(Raw(*img, 1, 1), 0x1234u);
    // Reading back after a draw rebuilds the pixels from the surface; white reads 248/252/248.
    img->FillRect(Rect(0, 0, 1, 1), Color::White, 0);
    ASSERT_NE(img->GetBits(), nullptr);
    // The 565 white 0xFFFF, read back: 31 x 8 = 248 and 63 x 4 = 252, each field moved to the top
    // of its byte with zeros below.
    EXPECT_EQ(img->mBits[0], 0xFFF8FCF8u);
    // An antialiased additive line draws nothing.
    img->DrawLineAA(0, 0, 3.5, 2.5, Color::White, 1);
    EXPECT_EQ(Raw(*img, 1, 1), 0x1234u);
}

TEST_F(Surfaces, LinesOnTheSurface)
{
    Open(plat::kFormatXRGB8888);
    auto img = Dest(16, 12, 0);
    // A horizontal line from 10.7 to 3.2 fills the Rect (3, 5, 8, 1) (a 32-bit fill of 255
    // stores 254).
    img->DrawLine(10.7, 5, 3.2, 5, Color(255, 0, 0), 0);
    // x from 3 to 10 inclusive: the eight pixels of that rectangle, and nothing on either side.
    for (int x = 0; x < 16; x++)
        EXPECT_EQ(Raw(*img, x, 5), (x >= 3 && x <= 10) ? 0xFE0000u : 0u) << x;
    // A diagonal: one pixel per row from (1, 1) to (6, 6); 255 * 255 + 127 >> 8 is 254.
    img->DrawLine(1, 1, 6, 6, Color(0, 0, 255), 0);
    for (int i = 1; i <= 6; i++)
        EXPECT_EQ(Raw(*img, i, i), 0xFEu) << i;
    EXPECT_EQ(Raw(*img, 7, 7), 0u);
    EXPECT_EQ(Raw(*img, 2, 1), 0u);
    // A flat line steps its rows by the error term and stays in the end points' box.
    img->DrawLine(0, 8, 9, 10, Color(0, 255, 0), 0);
    int drawn = 0;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++)
            if (Raw(*img, x, y) == 0xFE00u) {
                drawn++;
                EXPECT_TRUE(y >= 8 && y <= 10 && x <= 9) << x << "," << y;
            }
    EXPECT_EQ(drawn, 10);
    // Antialiased: the pixels of a shallow line share their weight with the row below.
    auto aa = Dest(16, 12, 0);
    // With slope 1/2, at x = 3 the line is at y = 1.5, so rows 1 and 2 share its weight; their sum
    // must come close to 256 without going above it.
    aa->DrawLineAA(0, 0, 10, 5, Color::White, 0);
    EXPECT_EQ(Raw(*aa, 0, 0), 0xFDFDFDu); // 254 (no rounding term) at weight 255
    uint32_t a = Raw(*aa, 3, 1) & 0xFF, b = Raw(*aa, 3, 2) & 0xFF;
    EXPECT_GT(a + b, 240u);
    EXPECT_LE(a + b, 256u);
}

TEST_F(Surfaces, DispatchBetweenSurfaceAndPixels)
{
    Open(plat::kFormatXRGB8888);
    auto s = Source({0xFFFF0000}, 1, 1);
    // A destination with transparent pixels draws into its bits.
    DDImage keyed(mDisplay.get());
    uint32_t kpx[2] = {0x00000000, 0xFF000000};
    keyed.SetBits(kpx, 2, 1);
    keyed.Blt(s.get(), 1, 0, Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_EQ(keyed.mSurface, nullptr);
    ASSERT_NE(keyed.mBits, nullptr);
    EXPECT_GE(keyed.mBits[1], 0xFFFE0000u);
    EXPECT_EQ(keyed.mBits[1] & 0xFFFF, 0u);
    // With the display's 3-D flag on, ordinary images draw into their bits; the cursor areas
    // still draw into their surfaces.
    mDisplay->mIs3D = true;
    auto img = Dest(2, 1, 0);
    img->Blt(s.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_EQ(img->mSurface, nullptr); // the bits changed; the surface is dropped
    EXPECT_EQ(img->GetBits()[0], 0xFFFF0000u);
    // The display's new-cursor-area image, which InitDisplay has already made.
    DDImage* area = mDisplay->mNewCursorAreaImage;
    ASSERT_NE(area, nullptr);
    area->Blt(s.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_NE(area->mSurface, nullptr);
    EXPECT_EQ(Raw(*area, 0, 0) & 0xFFFFFF, 0xFF0000u);
    // The screen image is drawn by the renderer in 3-D: the drawing context sees it.
    Graphics g(mDisplay->GetScreenImage());
    EXPECT_TRUE(g.mIs3D);
    EXPECT_TRUE(DDImage::Check3D(mDisplay->GetScreenImage()));
    EXPECT_FALSE(DDImage::Check3D(img.get()));
    // In 3-D the screen image cannot be locked.
    EXPECT_FALSE(mDisplay->GetScreenImage()->LockSurface());
    // The 3-D coverage path works on a copy of the caller's spans.
    Span spans[2] = {{5, 7, 3}, {6, 8, 2}};
    uint8_t cover[64] = {};
    mDisplay->GetScreenImage()->FillScanLinesWithCoverage(spans, 2, Color::White, 0, cover, 0, 0, 8, 8);
    EXPECT_EQ(spans[0].mX, 7);
    EXPECT_EQ(spans[0].mY, 5);
    EXPECT_EQ(spans[1].mX, 8);
    mDisplay->mIs3D = false;
    Graphics g2(mDisplay->GetScreenImage());
    EXPECT_FALSE(g2.mIs3D);
    // The memory image code reads the display's pixel format through the application.
    host::PixelFormat f = host::FormatOf(mDisplay.get());
    // The red mask of 8888, and green's shift of 8.
    EXPECT_EQ(f.mMask[0], 0xFF0000u);
    EXPECT_EQ(f.mShift[1], 8u);
}

TEST_F(Surfaces, RotatedBlitWeightsAndLimits)
{
    Open(plat::kFormatXRGB8888);
    std::vector<uint32_t> white(20, 0xFFFFFFFF);
    auto s = Source(white, 5, 4);
    // Angle 0 at a whole pixel: source columns 1..3 and rows 0..2, each at weight 254 of 256.
    auto img = Dest(10, 8, 0);
    img->BltRotated(s.get(), 2, 1, Rect(0, 0, 5, 4), Rect(0, 0, 10, 8), Color::White, 0, 0.0, 0, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            bool in = x >= 3 && x <= 5 && y >= 1 && y <= 3;
            // 0xFD is 253: in the plain formula an opaque white sample at weight 254 gives (255 *
            // 254 * 256 >> 8) >> 16 = 64770 >> 8 = 253 per channel, over black.
            EXPECT_EQ(Raw(*img, x, y), in ? 0xFDFDFDu : 0u) << x << "," << y;
        }
    // The old pixel keeps 2 of 256.
    auto black = Source(std::vector<uint32_t>(20, 0xFF000000), 5, 4);
    auto w = Dest(10, 8, 0xFFFFFF);
    w->BltRotated(black.get(), 2, 1, Rect(0, 0, 5, 4), Rect(0, 0, 10, 8), Color::White, 0, 0.0, 0, 0);
    // The white destination keeps 2 of 256: 255 * 2 >> 8 = 1 per channel, and the black source
    // adds nothing.
    EXPECT_EQ(Raw(*w, 3, 1), 0x010101u);
    // BltF draws what the rotation by 0 about 0, 0 draws.
    auto f1 = Dest(10, 8, 0x203040), f2 = Dest(10, 8, 0x203040);
    auto grad = Source({0xFF102030, 0x80FFFFFF, 0xFF405060, 0xFFA0B0C0, 0xFF000000, 0xFFFFFFFF, 0xC0808080, 0xFF00FF00, 0xFFFF0000},
                       3, 3);
    // Fractional positions put the samples between source pixels, so the four weights of a sample
    // are not whole ones.
    f1->BltF(grad.get(), 2.5f, 1.25f, Rect(0, 0, 3, 3), Rect(0, 0, 10, 8), Color(200, 255, 100), 0);
    f2->BltRotated(grad.get(), 2.5f, 1.25f, Rect(0, 0, 3, 3), Rect(0, 0, 10, 8), Color(200, 255, 100), 0, 0.0, 0, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(Raw(*f1, x, y), Raw(*f2, x, y)) << x << "," << y;
    // A box outside the clip rectangle draws nothing; draw mode 2 adds like mode 1.
    auto o = Dest(10, 8, 0);
    o->BltRotated(s.get(), 2, 1, Rect(0, 0, 5, 4), Rect(8, 6, 2, 2), Color::White, 0, 0.5, 0, 0);
    auto a1 = Dest(10, 8, 0), a2 = Dest(10, 8, 0);
    // a1 draws with mode 1 and a2 with mode 2, at rotation 0.3 about (2, 2); every pixel of the
    // two must match.
    a1->BltRotated(s.get(), 2, 1, Rect(0, 0, 5, 4), Rect(0, 0, 10, 8), Color::White, 1, 0.3, 2, 2);
    a2->BltRotated(s.get(), 2, 1, Rect(0, 0, 5, 4), Rect(0, 0, 10, 8), Color::White, 2, 0.3, 2, 2);
    int changed = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            EXPECT_EQ(Raw(*o, x, y), 0u);
            EXPECT_EQ(Raw(*a1, x, y), Raw(*a2, x, y));
            changed += Raw(*a2, x, y) != 0;
        }
    // More than three changed pixels, so the equality above is not between two untouched images.
    EXPECT_GT(changed, 3);
}

// The rotated blit pixel by pixel in the plain form of its formulas (the row limits are the
// blit's own): each drawn pixel mixes the source's 2 x 2 pixels about its sample by the 16-bit
// fractions, in 64-bit sums per channel.
void PlainRotate(std::vector<uint32_t>& dest, int dw, int dh, const plat::PixelFormat& f,
                 const std::vector<uint32_t>& src, int srcW, const Rect& srcRect, float x, float y, float cx, float cy,
                 double rot, const Rect& clip, const Color& colour, int mode)
{
    RectD box;
    // The clip is cut to the destination first; no bounds, or an empty box, draws nothing.
    if (!GetRotatedBltBounds(x, y, srcRect, cx, cy, rot, clip.Intersection(Rect(0, 0, dw, dh)), box) ||
        box.mWidth <= 0 || box.mHeight <= 0)
        return;
    const uint32_t mask[3] = {f.redMask, f.greenMask, f.blueMask};
    uint32_t bits[3], shift[3];
    for (int c = 0; c < 3; c++) {
        // shift is the field's lowest bit and bits its width: 565 red 0xF800 gives 11 and 5, 8888
        // red 0xFF0000 gives 16 and 8.
        shift[c] = static_cast<uint32_t>(__builtin_ctz(mask[c]));
        bits[c] = static_cast<uint32_t>(__builtin_popcount(mask[c]));
    }
    const uint32_t col[3] = {static_cast<uint32_t>(colour.mRed), static_cast<uint32_t>(colour.mGreen),
                             static_cast<uint32_t>(colour.mBlue)};
    const uint32_t A = static_cast<uint32_t>(colour.mAlpha);
    // White, and additive mode, leave the source weights without the colour's alpha; only a normal
    // draw in another colour scales them by A.
    const bool white = colour == Color::White, additive = mode != 0;
    // kSrcMask picks a channel of the source ARGB word. kTop minus the field width is the shift
    // that brings sum times fc to the top of the field: for 8888 red it is 32 - 8 = 24, so (sum *
    // 256) >> 24 = 255 * a >> 8 for red 255.
    const uint32_t kSrcMask[3] = {0xFF0000, 0xFF00, 0xFF}, kTop[3] = {32, 24, 16};
    const double cs = std::cos(rot), sn = std::sin(rot);
    // Steps of source u and v per destination column, in 16.16 fixed point, truncated by the cast.
    const int64_t du = static_cast<int64_t>(cs * 65536.0), dv = static_cast<int64_t>(sn * 65536.0);
    const int top = static_cast<int>(box.mY), left = static_cast<int>(box.mX);
    for (int row = 0; row < box.mHeight; row++) {
        const int py = top + row;
        if (py < 0 || py >= dh)
            continue;
        // The row's first pixel, taken relative to the rotation centre at (x + cx, y + cy), is
        // rotated into source coordinates and moved back by the centre; us and vs are that
        // position in 16.16.
        const double ddx = left - cx - x, ddy = py - cy - y;
        const int64_t us = static_cast<int64_t>((ddx * cs - ddy * sn + cx) * 65536.0);
        const int64_t vs = static_cast<int64_t>((ddx * sn + ddy * cs + cy) * 65536.0);
        // first skips columns left of the destination; last stops at the box's last column or at
        // the destination's right edge, whichever comes first.
        int64_t first = left < 0 ? -left : 0, last = std::min<int64_t>(static_cast<int64_t>(box.mWidth - 1), dw - 1 - left);
        // The blit's own rule narrows first..last, for u across the source rectangle's width and
        // for v across its height (the flag tells the two apart); a row left with nothing draws
        // nothing.
        if (!LimitRotatedSamples(us, du, srcRect.mWidth, false, first, last) ||
            !LimitRotatedSamples(vs, dv, srcRect.mHeight, true, first, last))
            continue;
        for (int64_t k = first; k <= last; k++) {
            const int64_t u = us + k * du, v = vs + k * dv;
            // The whole source pixel of the sample; pixel() reads it and its right and lower
            // neighbours, counted from srcRect's origin.
            const int i = static_cast<int>(u >> 16), j = static_cast<int>(v >> 16);
            auto pixel = [&](int pi, int pj) { return src[static_cast<size_t>(srcRect.mY + pj) * srcW + srcRect.mX + pi]; };
            const uint32_t sp[4] = {pixel(i, j), pixel(i + 1, j), pixel(i, j + 1), pixel(i + 1, j + 1)};
            // Forcing each fraction's low bit on makes fx and fy run from 1 to 65535. At a
            // whole-pixel sample fx = fy = 1: w[0] = 65535 * 65535 >> 16 = 65534, the other
            // weights are 0, and an opaque pixel gets a[0] = 65534 * 255 >> 16 = 254 of 256.
            const uint64_t fx = static_cast<uint64_t>((u & 0xFFFE) + 1), fy = static_cast<uint64_t>((v & 0xFFFE) + 1);
            const uint64_t w[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                   ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
            uint64_t a[4], asum = 0;
            for (int n = 0; n < 4; n++) {
                // The source alpha at this 2 x 2 weight, on a 0..255 scale.
                a[n] = (w[n] * (sp[n] >> 24)) >> 16;
                if (!white && !additive)
                    a[n] = (a[n] * A) >> 8;
                asum += a[n];
            }
            uint32_t& p = dest[static_cast<size_t>(py) * dw + left + k];
            const uint32_t d = p;
            uint32_t out = 0;
            for (int c = 0; c < 3; c++) {
                uint64_t sum = 0;
                for (int n = 0; n < 4; n++)
                    sum += uint64_t(sp[n] & kSrcMask[c]) * a[n];
                sum >>= 8;
                const uint32_t m = mask[c], sh = shift[c];
                if (additive) {
                    // Additive: the channel sum is brought down to the field's width and scaled by
                    // the colour's channel premultiplied by alpha, then added to the destination
                    // field and clamped at the field's maximum, for example 31 in a 5-bit field.
                    const uint64_t t = ((sum >> (kTop[c] - 8 - bits[c])) * (col[c] * A / 255)) >> 8;
                    out |= static_cast<uint32_t>(std::min<uint64_t>(((d & m) >> sh) + t, (1u << bits[c]) - 1)) << sh;
                } else {
                    // Normal: the source term times (colour + 1) / 256, or 256 / 256 for white,
                    // plus the destination field times (256 - asum) / 256. asum is clamped at 256,
                    // so the destination's share never turns negative.
                    const uint64_t fc = white ? 256 : col[c] + 1;
                    out += (static_cast<uint32_t>(((sum * fc) >> (kTop[c] - bits[c])) << sh) & m) +
                           (static_cast<uint32_t>((uint64_t(d & m) * (256 - std::min<uint64_t>(asum, 256))) >> 8) & m);
                }
            }
            p = out;
        }
    }
}

// Random sources (clear, opaque and translucent runs; some few-coloured, so drawn from their
// palette), destinations whose every bit is set at random, places, angles, centres, clips,
// colours and draw modes: every layout's rotated blit gives the plain formula's pixels.
TEST_F(Surfaces, RotatedBlitMatchesThePlainFormula)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        Open(layout.format);
        // Seeded again for each layout, so every layout sees the same 24 rounds.
        RandomGenerator rng;
        rng.Seed(13);
        // Builds one 32-bit value from two draws of the generator.
        auto next = [&] { return static_cast<uint32_t>(rng.Next()) * 2 + (rng.Next() & 1); };
        // A float from lo to hi in 10000 equal steps.
        auto real = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 10001) / 10000.0f; };
        constexpr int DW = 41, DH = 29;
        int drawn = 0;  // pixels the formula changed, over all rounds
        // A 16-bit destination gets random low halves only.
        const uint32_t rawMask = layout.format.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (int round = 0; round < 24; round++) {
            SCOPED_TRACE(round);
            // Sources from 2 to 16 pixels wide and 2 to 13 high.
            const int sw = 2 + static_cast<int>(next() % 15), sh = 2 + static_cast<int>(next() % 12);
            const bool fewColours = round % 3 == 0;
            const uint32_t palette[4] = {0xFF203040, 0x80FFEEDD, 0x00000000, 0xFF0000FF};
            std::vector<uint32_t> px(static_cast<size_t>(sw * sh));
            uint32_t alpha = 0;
            for (uint32_t& p : px) {
                if (fewColours) {
                    p = palette[next() % 4];
                    continue;
                }
                // About one pixel in four picks a new alpha (clear, opaque or any value), so
                // alphas come in runs.
                if (next() % 4 == 0) {
                    const uint32_t pick = next() % 3;
                    alpha = pick == 0 ? 0 : pick == 1 ? 255 : next() % 256;
                }
                p = alpha << 24 | (next() & 0xFFFFFF);
            }
            auto s = Source(px, sw, sh);
            if (fewColours) {
                ASSERT_TRUE(s->Palletize());
            }
            std::vector<uint32_t> under(DW * DH);
            for (uint32_t& u : under)
                u = next() & rawMask;
            auto img = Dest(DW, DH, 0);
            ASSERT_TRUE(img->LockSurface());
            for (int i = 0; i < DW * DH; i++)
                Put(*img, i % DW, i / DW, under[i]);
            img->UnlockSurface();

            // Every fourth round, once the source is larger than 3 x 3, the rectangle sits one
            // pixel in from each side.
            const Rect srcRect = round % 4 == 1 && sw > 3 && sh > 3 ? Rect(1, 1, sw - 2, sh - 2) : Rect(0, 0, sw, sh);
            const float x = real(-12, DW), y = real(-10, DH);
            const float cx = real(0, float(srcRect.mWidth)), cy = real(0, float(srcRect.mHeight));
            // From -7 to 7 radians: more than a full turn either way.
            const double rot = real(-7, 7);
            // Every fifth round the clip lies inside the destination; otherwise it reaches past it
            // on every side.
            const Rect clip = round % 5 == 2 ? Rect(3, 2, DW - 9, DH - 7) : Rect(-5, -5, DW + 10, DH + 10);
            const uint32_t look = next() % 3;
            // look 0 is white, 1 an opaque colour, 2 a colour of any alpha.
            const Color colour = look == 0 ? Color::White
                                           : Color(int(next() % 256), int(next() % 256), int(next() % 256),
                                                   look == 1 ? 255 : int(next() % 256));
            const int mode = static_cast<int>(next() % 2);

            // The expected picture starts as the words put under the blit; only the pixels the
            // formula draws change.
            std::vector<uint32_t> expect = under;
            PlainRotate(expect, DW, DH, layout.format, px, sw, srcRect, x, y, cx, cy, rot, clip, colour, mode);
            img->BltRotated(s.get(), x, y, srcRect, clip, colour, mode, rot, cx, cy);
            for (int i = 0; i < DW * DH; i++)
                drawn += expect[i] != under[i];
            int differ = 0;
            // At most five reports per round, so that one wrong formula does not flood the log.
            for (int i = 0; i < DW * DH && differ < 5; i++)
                if (Raw(*img, i % DW, i / DW) != expect[i]) {
                    ++differ;
                    ADD_FAILURE() << "pixel " << i % DW << "," << i / DW << ": " << std::hex << Raw(*img, i % DW, i / DW)
                                  << " for " << expect[i];
                }
        }
        EXPECT_GT(drawn, 200);
    }
}

TEST_F(Surfaces, StretchBlits)
{
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Open(l.format);
        const uint32_t rgb = mDisplay->mRedMask | mDisplay->mGreenMask | mDisplay->mBlueMask;
        // This Raw hides the fixture's within the loop and drops every bit outside the three
        // channels, such as the 32-bit top byte.
        auto Raw = [&](DDImage& img, int x, int y) { return Surfaces::Raw(img, x, y) & rgb; };
        auto s = Source({0xFFFF0000, 0xFF0000FF}, 2, 1);
        // Twice the width repeats each column twice.
        auto img = Dest(4, 2, 0);
        // A 2 x 1 source into a 4 x 2 rectangle doubles both axes; row 1 is the one checked.
        img->StretchBlt(s.get(), Rect(0, 0, 4, 2), Rect(0, 0, 2, 1), Rect(0, 0, 4, 2), Color::White, 0, true);
        const uint32_t want[4] = {mDisplay->mRedMask, mDisplay->mRedMask, mDisplay->mBlueMask, mDisplay->mBlueMask};
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(Raw(*img, x, 1), want[x]) << x;
        // Mirrored, from the right; a one-column source fills the width.
        auto m = Dest(4, 1, 0);
        // Mirrored, blue (source column 1) lands at 0 and red at 3.
        m->StretchBltMirror(s.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, false);
        EXPECT_EQ(Raw(*m, 0, 0), mDisplay->mBlueMask);
        EXPECT_EQ(Raw(*m, 3, 0), mDisplay->mRedMask);
        auto one = Dest(3, 1, 0);
        // The source rectangle is column 1 alone, blue, stretched over all three columns.
        one->StretchBltMirror(s.get(), Rect(0, 0, 3, 1), Rect(1, 0, 1, 1), Rect(0, 0, 3, 1), Color::White, 0, true);
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(Raw(*one, x, 0), mDisplay->mBlueMask);
        // Draw mode 2 adds in the stretch.
        auto add = Dest(4, 1, mDisplay->mRedMask);
        // Over a red destination, mode 2 adds the blue of the stretched column 1, giving red and
        // blue at column 3.
        add->StretchBlt(s.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 2, true);
        EXPECT_EQ(Raw(*add, 3, 0), mDisplay->mRedMask | mDisplay->mBlueMask);
        // A surface source that is opaque and drawn white goes through the surface copy.
        DDImage ds(mDisplay.get());
        uint32_t dpx[2] = {0xFF00FF00, 0xFFFF0000};
        ds.SetBits(dpx, 2, 1);
        auto hw = Dest(4, 1, 0);
        hw->StretchBlt(&ds, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, true);
        EXPECT_NE(ds.mSurface, nullptr);
        EXPECT_EQ(Raw(*hw, 1, 0), mDisplay->mGreenMask);
        EXPECT_EQ(Raw(*hw, 2, 0), mDisplay->mRedMask);
    }
    // A smooth stretch into a destination with translucent pixels goes to its bits.
    Open(plat::kFormatXRGB8888);
    DDImage soft(mDisplay.get());
    // Half-alpha black bits: a destination with translucent pixels, which gets no surface.
    std::vector<uint32_t> px(8, 0x80000000);
    soft.SetBits(px.data(), 4, 2);
    auto s = Source({0xFFFF0000, 0xFF0000FF}, 2, 1);
    soft.StretchBlt(s.get(), Rect(0, 0, 4, 2), Rect(0, 0, 2, 1), Rect(0, 0, 4, 2), Color::White, 0, false);
    EXPECT_EQ(soft.mSurface, nullptr);
    // Pixel 0 is red close to full, with green and blue at 0.
    EXPECT_GE(soft.GetBits()[0] & 0xFFFFFF, 0xF00000u);
    EXPECT_EQ(soft.GetBits()[0] & 0xFFFF, 0u);
    // Fast too: an image that can have no surface still gets the pixels in place of nothing.
    soft.StretchBlt(s.get(), Rect(0, 0, 4, 2), Rect(1, 0, 1, 1), Rect(0, 0, 4, 2), Color::White, 0, true);
    EXPECT_EQ(soft.GetBits()[0] & 0xFFFFFF, 0x0000FFu);
}

// The surface copy lets a lock held on the destination go around it and takes it again; when
// it cannot (the surfaces were lost) the destination holds no lock any more, rather than a
// pointer to pixels it no longer has locked, and the next lock starts afresh.
TEST_F(Surfaces, SurfaceCopyThatCannotRelockLetsTheLockGo)
{
    Open(plat::kFormatXRGB8888);
    DDImage src(mDisplay.get());
    uint32_t px[2] = {0xFF00FF00, 0xFFFF0000};
    src.SetBits(px, 2, 1);
    ASSERT_TRUE(src.CreateSurface());
    auto dest = Dest(4, 1, 0);
    // The destination's lock is held through the stretch; the surface copy must hand it back, with
    // the count at 1 and the pixels known.
    ASSERT_TRUE(dest->LockSurface());
    dest->StretchBlt(&src, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, true);
    EXPECT_EQ(dest->mLockCount, 1);
    EXPECT_NE(dest->mLockedSurfaceDesc.pixels, nullptr);

    // After the surfaces are lost, the next copy cannot take the lock again; the destination ends
    // with no lock and null pixels, and Unlock then reports false.
    mDisplay->mDD->LoseSurfaces();
    dest->StretchBlt(&src, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, true);
    EXPECT_EQ(dest->mLockCount, 0);
    EXPECT_EQ(dest->mLockedSurfaceDesc.pixels, nullptr);
    EXPECT_FALSE(dest->UnlockSurface());
}

// On 32-bit layouts whose channels are whole bytes the additive and stretch loops take byte
// shortcuts; on random pixels they must give exactly what the per-channel formulas give.
TEST_F(Surfaces, WholeByteChannelsMatchThePerChannelFormulas)
{
    // Red in the low byte and blue in bits 16..23: the reverse of 8888's channel order.
    const plat::PixelFormat blueHigh{32, 0x000000FF, 0x0000FF00, 0x00FF0000};
    for (const plat::PixelFormat& f : {plat::kFormatXRGB8888, blueHigh}) {
        // The red mask tells the two formats apart in a failure message.
        SCOPED_TRACE(f.redMask);
        Open(f);
        constexpr int W = 16, H = 8;
        RandomGenerator rng;
        rng.Seed(7);
        auto next = [&] { return static_cast<uint32_t>(rng.Next()) * 2 + (rng.Next() & 1); };
        std::vector<uint32_t> px(W * H), under(W * H);
        for (int i = 0; i < W * H; i++) {
            const uint32_t pick = next() % 4;
            const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : next() % 256;
            px[i] = (a << 24) | (next() & 0xFFFFFF);
            if (i % 7 == 3)
                px[i] &= 0xFF000000; // colour 0: skipped by the additive runs
            // Any destination word, top byte included.
            under[i] = next();
        }
        auto s = Source(px, W, H);
        const uint32_t* native = s->GetNativeAlphaData(mDisplay.get());
        ASSERT_NE(native, nullptr);
        std::vector<uint32_t> nat(native, native + W * H);
        auto fresh = [&] {
            auto img = Dest(W, H, 0);
            EXPECT_TRUE(img->LockSurface());
            for (int i = 0; i < W * H; i++)
                Put(*img, i % W, i / W, under[i]);
            img->UnlockSurface();
            return img;
        };
        // A saturating add of the three channel bytes; the result's top byte is always 0.
        auto addSat = [](uint32_t d, uint32_t w) {
            uint32_t out = 0;
            for (int sh : {0, 8, 16})
                out |= std::min<uint32_t>(((d >> sh) & 0xFF) + ((w >> sh) & 0xFF), 255) << sh;
            return out;
        };
        // A clear source word leaves d whole, top byte included. Otherwise each channel of d is
        // kept at (256 - a) / 256 and the whole source word is added, so its alpha byte becomes
        // the result's top byte.
        auto blendWhite = [](uint32_t d, uint32_t w) {
            const uint32_t a = w >> 24;
            if (a == 0)
                return d;
            uint32_t out = 0;
            for (uint32_t m : {0xFFu, 0xFF00u, 0xFF0000u})
                out |= static_cast<uint32_t>((uint64_t(d & m) * (256 - a)) >> 8) & m;
            return out + w;
        };
        auto add = fresh();
        add->Blt(s.get(), 0, 0, Rect(0, 0, W, H), Color::White, 1);
        auto normal = fresh();
        normal->StretchBlt(s.get(), Rect(0, 0, W, H), Rect(0, 0, W, H), Rect(0, 0, W, H), Color::White, 0, true);
        auto stretchAdd = fresh();
        stretchAdd->StretchBlt(s.get(), Rect(0, 0, W, H), Rect(0, 0, W, H), Rect(0, 0, W, H), Color::White, 2, true);
        for (int i = 0; i < W * H; i++) {
            const int x = i % W, y = i / W;
            const uint32_t d = under[i], w = nat[i];
            // The additive blit skips colour-0 words and leaves d with its top byte. The additive
            // stretch has no such skip, so addSat with a zero word gives d with its top byte
            // cleared.
            ASSERT_EQ(Raw(*add, x, y), (w & 0xFFFFFF) == 0 ? d : addSat(d, w)) << x << "," << y;
            ASSERT_EQ(Raw(*normal, x, y), blendWhite(d, w)) << x << "," << y;
            ASSERT_EQ(Raw(*stretchAdd, x, y), addSat(d, w)) << x << "," << y;
        }
    }
}

// The same on a 2x stretch and a wider additive blit whose rows hold long clear and opaque runs
// (the several-pixel steps skip or copy such groups whole) and odd widths.
TEST_F(Surfaces, WholeByteChannelsInRunsAndStretchedRows)
{
    Open(plat::kFormatXRGB8888);
    constexpr int W = 37, H = 5;
    RandomGenerator rng;
    rng.Seed(8);
    auto next = [&] { return static_cast<uint32_t>(rng.Next()) * 2 + (rng.Next() & 1); };
    // under is sized for the 2W x 2H stretch destination; the W x H additive one uses its first
    // W*H words.
    std::vector<uint32_t> px(W * H), under(4 * W * H);
    uint32_t a = 0;
    for (int i = 0; i < W * H; i++) {
        // A new alpha about one pixel in nine, giving long runs; a translucent run takes 1..254.
        if (next() % 9 == 0) {
            const uint32_t pick = next() % 3;
            a = pick == 0 ? 0 : pick == 1 ? 255 : 1 + next() % 254;
        }
        px[i] = (a << 24) | (next() & 0xFFFFFF);
    }
    for (uint32_t& u : under)
        u = next();
    auto s = Source(px, W, H);
    const uint32_t* native = s->GetNativeAlphaData(mDisplay.get());
    ASSERT_NE(native, nullptr);
    std::vector<uint32_t> nat(native, native + W * H);
    auto fresh = [&](int w, int h) {
        auto img = Dest(w, h, 0);
        EXPECT_TRUE(img->LockSurface());
        for (int i = 0; i < w * h; i++)
            Put(*img, i % w, i / w, under[i]);
        img->UnlockSurface();
        return img;
    };
    auto stretched = fresh(2 * W, 2 * H);
    stretched->StretchBlt(s.get(), Rect(0, 0, 2 * W, 2 * H), Rect(0, 0, W, H), Rect(0, 0, 2 * W, 2 * H), Color::White,
                          0, true);
    auto add = fresh(W, H);
    add->Blt(s.get(), 0, 0, Rect(0, 0, W, H), Color::White, 1);
    for (int y = 0; y < 2 * H; y++)
        for (int x = 0; x < 2 * W; x++) {
            // In a 2x stretch, destination (x, y) takes source (x / 2, y / 2); the destination
            // index uses a row width of 2W.
            const uint32_t d = under[y * 2 * W + x], w = nat[(y / 2) * W + x / 2], al = w >> 24;
            uint32_t expect = d;
            if (al != 0) {
                expect = 0;
                for (uint32_t m : {0xFFu, 0xFF00u, 0xFF0000u})
                    expect |= static_cast<uint32_t>((uint64_t(d & m) * (256 - al)) >> 8) & m;
                expect += w;
            }
            ASSERT_EQ(Raw(*stretched, x, y), expect) << x << "," << y;
        }
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const uint32_t d = under[y * W + x], w = nat[y * W + x];
            uint32_t expect = d;
            if ((w & 0xFFFFFF) != 0) {
                expect = 0;
                for (int sh : {0, 8, 16})
                    expect |= std::min<uint32_t>(((d >> sh) & 0xFF) + ((w >> sh) & 0xFF), 255) << sh;
            }
            ASSERT_EQ(Raw(*add, x, y), expect) << x << "," << y;
        }
}

// A fast stretch blends or adds rows several pixels at a time; mirrored, it goes pixel by pixel.
// A 2x stretch of a picture and the mirrored one of its mirror image cover the same pixels with
// the same words, so they must agree, on every layout, from plain and palette pictures alike,
// white or coloured.
TEST_F(Surfaces, StretchRowsMatchThePixelLoop)
{
    const plat::PixelFormat blueHigh{32, 0x000000FF, 0x0000FF00, 0x00FF0000};
    std::vector<plat::PixelFormat> formats;
    for (const Layout& l : kLayouts)
        formats.push_back(l.format);
    formats.push_back(blueHigh);
    std::mt19937 rng(11);
    constexpr int W = 37, H = 3;
    for (const plat::PixelFormat& f : formats) {
        SCOPED_TRACE(testing::Message() << f.bitCount << " " << std::hex << f.redMask);
        Open(f);
        for (bool palette : {false, true}) {
            SCOPED_TRACE(palette ? "palette" : "words");
            // A palette picture draws from 16 colours; a plain one has a colour for each pixel.
            std::vector<uint32_t> colours(palette ? 16 : W * H);
            for (uint32_t& c : colours) {
                const uint32_t pick = rng() % 4;
                c = (pick == 0 ? 0u : pick == 1 ? 255u : static_cast<uint32_t>(rng() % 256)) << 24 | (rng() & 0xFFFFFF);
            }
            std::vector<uint32_t> px(W * H), mirrored(W * H);
            for (int i = 0; i < W * H; i++)
                px[i] = palette ? colours[rng() % colours.size()] : colours[i];
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++)
                    mirrored[y * W + W - 1 - x] = px[y * W + x];
            auto s = Source(px, W, H);
            auto m = Source(mirrored, W, H);
            if (palette) {
                ASSERT_TRUE(s->Palletize());
                ASSERT_TRUE(m->Palletize());
            }
            // White (alpha 0 below) and colours of three alphas, blended and added.
            for (const auto& [mode, alpha] : std::vector<std::pair<int, int>>{
                     {0, 0}, {0, 1}, {0, 128}, {0, 255}, {1, 0}, {1, 1}, {1, 128}, {1, 255}}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " alpha " << alpha);
                // Alpha 0 in the list stands for white, and any other alpha for a random colour at
                // that alpha.
                const Color color = alpha == 0 ? Color::White
                                               : Color(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                                                       static_cast<int>(rng() % 256), alpha);
                auto plain = Dest(2 * W, 2 * H, 0);
                auto flipped = Dest(2 * W, 2 * H, 0);
                ASSERT_TRUE(plain->LockSurface());
                ASSERT_TRUE(flipped->LockSurface());
                for (int y = 0; y < 2 * H; y++)
                    for (int x = 0; x < 2 * W; x++) {
                        const uint32_t raw = static_cast<uint32_t>(rng());
                        Put(*plain, x, y, raw);
                        Put(*flipped, x, y, raw);
                    }
                plain->UnlockSurface();
                flipped->UnlockSurface();
                const Rect all(0, 0, 2 * W, 2 * H);
                // The whole destination serves as both the target rectangle and the clip.
                plain->StretchBlt(s.get(), all, Rect(0, 0, W, H), all, color, mode, true);
                flipped->StretchBltMirror(m.get(), all, Rect(0, 0, W, H), all, color, mode, true);
                for (int y = 0; y < 2 * H; y++)
                    for (int x = 0; x < 2 * W; x++)
                        ASSERT_EQ(Raw(*plain, x, y), Raw(*flipped, x, y)) << x << "," << y;
            }
        }
    }
}

// A picture stretched to one size draw after draw keeps its sampled rows from the second draw
// on: the later draws give the first one's pixels, a change of the picture's pixels shows at the
// next draw, and another size or a clipped stretch is sampled afresh.
TEST_F(Surfaces, KeptStretchRowsFollowThePicture)
{
    constexpr int W = 23, H = 9;
    std::mt19937 rng(3);
    auto picture = [&] {
        std::vector<uint32_t> px(W * H);
        for (uint32_t& p : px)
            p = (rng() % 3 == 0 ? 0x80u : 0xFFu) << 24 | (rng() & 0xFFFFFF);
        return px;
    };
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Open(l.format);
        for (int mode : {0, 1}) {
            SCOPED_TRACE(mode);
            const Color color(200, 100, 50, 180);
            // The stretch of an image into a fresh destination, its words row by row.
            auto draw = [&](MemoryImage& image, const Rect& dest, const Rect& clip) {
                // A fresh 16 x 10 destination of zeros for each draw, so no draw sees an earlier
                // one.
                auto d = Dest(16, 10, 0);
                d->StretchBlt(&image, dest, Rect(0, 0, W, H), clip, color, mode, true);
                std::vector<uint32_t> words;
                for (int y = 0; y < 10; y++)
                    for (int x = 0; x < 16; x++)
                        words.push_back(Raw(*d, x, y));
                return words;
            };
            const Rect half(1, 1, 11, 5), whole(0, 0, 16, 10);
            const std::vector<uint32_t> first = picture(), second = picture();
            auto image = Source(first, W, H);
            // The expected words come from a fresh image of the same pixels, which has nothing
            // kept.
            const std::vector<uint32_t> expected = draw(*Source(first, W, H), half, whole);
            for (int i = 0; i < 3; i++)
                ASSERT_EQ(draw(*image, half, whole), expected) << "draw " << i;
            // Another size, then a clipped stretch, must each give what a fresh image gives.
            ASSERT_EQ(draw(*image, Rect(2, 0, 13, 7), whole), draw(*Source(first, W, H), Rect(2, 0, 13, 7), whole));
            ASSERT_EQ(draw(*image, half, Rect(3, 2, 5, 3)), draw(*Source(first, W, H), half, Rect(3, 2, 5, 3)));
            for (int i = 0; i < 2; i++)
                ASSERT_EQ(draw(*image, half, whole), expected) << "again " << i;
            // The picture's pixels are overwritten in place; BitsChanged must make the next draw
            // sample the new ones.
            std::copy(second.begin(), second.end(), image->GetBits());
            image->BitsChanged();
            const std::vector<uint32_t> changed = draw(*Source(second, W, H), half, whole);
            for (int i = 0; i < 3; i++)
                ASSERT_EQ(draw(*image, half, whole), changed) << "changed " << i;
        }
    }
}

// Translucent runs and palette copies on 16-bit surfaces go eight pixels a step; over random
// pictures (clear, opaque and translucent runs of odd lengths, plain and palette) and random
// destinations they must give the per-pixel formula's words, for white, grey and any colour. On
// 32-bit surfaces a palette picture's runs must land as the same picture's words do.
TEST_F(Surfaces, RunsMatchThePerPixelFormula)
{
    std::mt19937 rng(12);
    constexpr int W = 45, H = 4;
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Open(l.format);
        const uint32_t mask[3] = {l.format.redMask, l.format.greenMask, l.format.blueMask};
        // Layouts whose green mask is 0x07E0 take 0x07E0F81F, green in the high half and red and
        // blue in the low one; the rest take 1555's 0x03E07C1F.
        const uint32_t pack = l.format.greenMask == 0x07E0 ? 0x07E0F81F : 0x03E07C1F;
        // spread places the 16-bit word in both halves and masks it, leaving gaps between the
        // fields, so a single multiply scales all three channels; fold puts the two halves back
        // together.
        const auto spread = [&](uint32_t x) { return ((x << 16) | x) & pack; };
        const auto fold = [](uint32_t x) { return ((x >> 16) | x) & 0xFFFF; };
        for (bool palette : {false, true}) {
            SCOPED_TRACE(palette ? "palette" : "words");
            // A word of an alpha class: clear, opaque or translucent; a palette picture takes
            // its words from twelve of each.
            const auto word = [&](uint32_t cls) {
                const uint32_t al = cls == 0 ? 0u : cls == 1 ? 255u : 1 + static_cast<uint32_t>(rng() % 254);
                return al << 24 | (rng() & 0xFFFFFF);
            };
            std::vector<uint32_t> table[3];
            for (uint32_t cls = 0; cls < 3; cls++)
                for (int n = 0; n < 12; n++)
                    table[cls].push_back(word(cls));
            std::vector<uint32_t> px(W * H);
            for (int i = 0; i < W * H;) {
                const uint32_t cls = rng() % 3;
                // Runs of 1 to 20 pixels of one class, which may cross the 45-pixel row ends.
                for (int run = 1 + int(rng() % 20); run > 0 && i < W * H; run--, i++)
                    px[i] = palette ? table[cls][rng() % 12] : word(cls);
            }
            auto words = Source(px, W, H);
            // The words come from a separate plain source, so they are not read from the
            // palletized one.
            const uint32_t* native = words->GetNativeAlphaData(mDisplay.get());
            ASSERT_NE(native, nullptr);
            const std::vector<uint32_t> nat(native, native + W * H);
            auto s = Source(px, W, H);
            if (palette) {
                ASSERT_TRUE(s->Palletize());
            }
            // White, opaque grey, white at a random alpha, a random colour at a random alpha, and
            // an opaque colour of random red.
            const Color colours[] = {Color::White,
                                      Color(200, 200, 200, 255),
                                      Color(255, 255, 255, static_cast<int>(1 + rng() % 254)),
                                      Color(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                                            static_cast<int>(rng() % 256), static_cast<int>(rng() % 256)),
                                      Color(static_cast<int>(rng() % 256), 40, 90, 255)};
            for (const Color& c : colours) {
                SCOPED_TRACE(testing::Message() << c.mRed << " " << c.mGreen << " " << c.mBlue << " " << c.mAlpha);
                std::vector<uint32_t> under(W * H);
                auto img = Dest(W + 3, H, 0);
                ASSERT_TRUE(img->LockSurface());
                for (int i = 0; i < W * H; i++) {
                    // Random raw words; on 32 bits the top byte is kept at 0.
                    under[i] = static_cast<uint32_t>(rng()) & (l.format.bitCount == 16 ? 0xFFFF : 0xFFFFFF);
                    Put(*img, 3 + i % W, i / W, under[i]);
                }
                img->UnlockSurface();
                img->Blt(s.get(), 3, 0, Rect(0, 0, W, H), c, 0);
                // On 32 bits only the two pictures are compared with each other; with palette
                // false, both are plain.
                if (l.format.bitCount == 32) {
                    auto fromWords = Dest(W + 3, H, 0);
                    ASSERT_TRUE(fromWords->LockSurface());
                    for (int i = 0; i < W * H; i++)
                        Put(*fromWords, 3 + i % W, i / W, under[i]);
                    fromWords->UnlockSurface();
                    fromWords->Blt(words.get(), 3, 0, Rect(0, 0, W, H), c, 0);
                    for (int i = 0; i < W * H; i++)
                        ASSERT_EQ(Raw(*img, 3 + i % W, i / W), Raw(*fromWords, 3 + i % W, i / W)) << i % W << "," << i / W;
                    continue;
                }
                const uint32_t A = uint32_t(c.mAlpha);
                // The colour premultiplied by its alpha: with A = 255 a channel stays as it is.
                uint32_t cp[3] = {uint32_t(c.mRed) * A / 255, uint32_t(c.mGreen) * A / 255, uint32_t(c.mBlue) * A / 255};
                // A grey colour takes the 5-bit packed formula; any other colour takes the 8-bit
                // per-channel one.
                const bool grey = cp[0] == cp[1] && cp[1] == cp[2];
                for (int i = 0; i < W * H; i++) {
                    const uint32_t d = under[i], w = nat[i], al = w >> 24;
                    uint32_t expect = d;
                    if (al != 0 && c == Color::White) {
                        // White: an opaque word is copied as it is. Otherwise the destination is
                        // kept at ((256 - al) >> 3) / 32 and the word is added; al = 128 keeps 16
                        // / 32, half of it.
                        expect = al == 255 ? w & 0xFFFF : (fold(((spread(d) * ((256 - al) >> 3)) >> 5) & pack) + w) & 0xFFFF;
                    } else if (al != 0) {
                        const bool solid = al == 255 && A == 255;
                        // weight is the destination's share out of 256: 0 when source and colour
                        // are both opaque.
                        const uint32_t weight = solid ? 0 : 256 - al * A / 255;
                        if (grey) {
                            expect = fold(((spread(w & 0xFFFF) * (cp[0] >> 3) + spread(d) * (weight >> 3)) >> 5) & pack);
                        } else {
                            expect = 0;
                            for (int n = 0; n < 3; n++)
                                expect |= (((d & mask[n]) * weight + (w & mask[n]) * cp[n]) >> 8) & mask[n];
                        }
                    }
                    ASSERT_EQ(Raw(*img, 3 + i % W, i / W), expect) << i % W << "," << i / W;
                }
            }
        }
    }
}

TEST_F(Surfaces, MatrixAndTrianglesIgnoreTheDrawModeAndMatchTheMemoryImage)
{
    // The fillers registered here are cleared at the end of the test.
    SWTri_RegisterFillers();
    Open(plat::kFormatXRGB8888);
    std::vector<uint32_t> px(64);
    // Opaque pixels: red i * 4 up to 252, green from 255 down to 66, blue the low byte of i * 37;
    // pixel 9 is made translucent next.
    for (int i = 0; i < 64; i++)
        px[i] = 0xFF000000 | (uint32_t(i * 4) << 16) | (uint32_t(255 - i * 3) << 8) | uint32_t((i * 37) & 0xFF);
    px[9] = 0x80FFFFFF;
    auto s = Source(px, 8, 8);
    const Color kTint(250, 240, 230); // the rasterizer has its colour-modulated fillers only
    Matrix3 m;
    m.LoadIdentity();
    m.Rotate(0.4f);
    m.Scale(1.5f, 1.2f);
    // Both destinations start at 0x102030; mode 0 and mode 1 must give the same pixels.
    auto normal = Dest(24, 24, 0x102030), additive = Dest(24, 24, 0x102030);
    normal->BltMatrix(s.get(), 12, 12, m, Rect(0, 0, 24, 24), kTint, 0, Rect(0, 0, 8, 8), false);
    additive->BltMatrix(s.get(), 12, 12, m, Rect(0, 0, 24, 24), kTint, 1, Rect(0, 0, 8, 8), false);
    MemoryImage mem(nullptr);
    std::vector<uint32_t> bg(24 * 24, 0xFF102030);
    mem.SetBits(bg.data(), 24, 24);
    // The reference: a memory image of the same background at full alpha, drawn with mode 0.
    mem.BltMatrix(s.get(), 12, 12, m, Rect(0, 0, 24, 24), kTint, 0, Rect(0, 0, 8, 8), false);
    int drawn = 0;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++) {
            const uint32_t v = Raw(*normal, x, y);
            EXPECT_EQ(Raw(*additive, x, y), v);
            // Compared without the top byte.
            EXPECT_EQ(v & 0xFFFFFF, mem.GetBits()[y * 24 + x] & 0xFFFFFF) << x << "," << y;
            drawn += (v & 0xFFFFFF) != 0x102030;
        }
    // More than 60 pixels drawn, so the match is not between two untouched images.
    EXPECT_GT(drawn, 60);
    TriVertex tris[1][3] = {{{2, 2, 0, 0, 0}, {20, 4, 1, 0, 0}, {6, 20, 0, 1, 0}}};
    auto t0 = Dest(24, 24, 0), t1 = Dest(24, 24, 0);
    t0->BltTriangles(s.get(), tris, 1, Rect(0, 0, 24, 24), kTint, 0, 0, 0, false);
    t1->BltTriangles(s.get(), tris, 1, Rect(0, 0, 24, 24), kTint, 1, 0, 0, false);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
            EXPECT_EQ(Raw(*t0, x, y), Raw(*t1, x, y));
    EXPECT_NE(Raw(*t0, 6, 6), 0u);
    // Clears the fillers registered at the start.
    ClearTriangleSpanFillers();
}

TEST_F(Surfaces, CoverageSpans)
{
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Open(l.format);
        auto img = Dest(8, 4, 0);
        uint8_t cover[8 * 4];
        // Rows 0 and 1 (16 pixels of an 8-wide map) are fully covered; rows 2 and 3 have coverage
        // 0.
        for (int i = 0; i < 32; i++)
            cover[i] = static_cast<uint8_t>(i < 16 ? 255 : 0);
        // {mY, mX, length}: the first span covers row 1, columns 2..4 (1 and 5 stay black); the
        // second covers row 2, columns 0..1, under zero coverage.
        Span spans[2] = {{1, 2, 3}, {2, 0, 2}};
        img->FillScanLinesWithCoverage(spans, 2, Color::White, 0, cover, 0, 0, 8, 4);
        // Coverage 255 at alpha 255 weighs 255 of 256; coverage 0 still weighs 1 of 256.
        const uint32_t full = Raw(*img, 2, 1);
        EXPECT_EQ(Raw(*img, 4, 1), full);
        EXPECT_EQ(Raw(*img, 1, 1), 0u);
        EXPECT_EQ(Raw(*img, 5, 1), 0u);
        EXPECT_EQ(Raw(*img, 0, 2), 0u);
        if (l.format.bitCount == 32) {
            EXPECT_EQ(full, 0xFDFDFDu);
        } else {
            EXPECT_NE(full, 0u);
        }
        // The 2-D path leaves the caller's spans unchanged too.
        EXPECT_EQ(spans[0].mX, 2);
        EXPECT_EQ(spans[0].mY, 1);
    }
}

// ---- golden scenes

std::unique_ptr<MemoryImage> Sprite()
{
    // The shared 16 x 16 test sprite.
    std::vector<uint32_t> px = quortest::SpritePixels16();
    auto img = std::make_unique<MemoryImage>(nullptr);
    img->SetBits(px.data(), 16, 16);
    return img;
}

TEST_F(Surfaces, GoldenScenesPerLayout)
{
    SWTri_RegisterFillers();
    // With QUOR_UPDATE_GOLDEN set, the scene is written as the golden file before it is read back,
    // so the comparison passes against it.
    const bool update = std::getenv("QUOR_UPDATE_GOLDEN") != nullptr;
    constexpr int kW = 96, kH = 64;
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Open(l.format);
        DDImage dest(mDisplay.get());
        std::vector<uint32_t> bg(kW * kH);
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                bg[y * kW + x] = 0xFF000000 | uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | uint32_t((x + y) * 1);
        dest.SetBits(bg.data(), kW, kH);
        auto sprite = Sprite();
        auto keyed = Source({0xFFFF8000, 0x00000000, 0xFF2040FF, 0xFFFFFFFF}, 2, 2);
        // In order: opaque, translucent and additive fills, two lines and an antialiased one, the
        // sprite plain, colourised twice and additive, mirrored, a fast 2 x 2 to 12 x 12 stretch,
        // a smooth 16 to 24 stretch, a rotation of 0.5236 about (8, 8), and a matrix blit.
        Graphics g(&dest);
        g.SetColor(Color(250, 200, 40));
        g.FillRect(2, 2, 20, 10);
        g.SetColor(Color(40, 90, 250, 120));
        g.FillRect(10, 6, 20, 12);
        g.SetDrawMode(1);
        g.SetColor(Color(90, 40, 30));
        g.FillRect(24, 2, 14, 14);
        g.SetDrawMode(0);
        g.SetColor(Color(255, 255, 255));
        g.DrawLine(2, 20, 40, 30);
        g.DrawLine(40, 20, 30, 40);
        dest.DrawLineAA(4, 40, 44, 60, Color(255, 80, 80), 0);
        g.DrawImage(sprite.get(), 44, 2);
        g.SetColorizeImages(true);
        g.SetColor(Color(255, 128, 0, 200));
        g.DrawImage(sprite.get(), 62, 2);
        g.SetColor(Color(160, 160, 160));
        g.DrawImage(sprite.get(), 78, 2);
        g.SetColorizeImages(false);
        g.SetDrawMode(1);
        g.DrawImage(sprite.get(), 44, 18);
        g.SetDrawMode(0);
        dest.BltMirror(sprite.get(), 62, 18, Rect(0, 0, 16, 16), Color::White, 0);
        dest.StretchBlt(keyed.get(), Rect(80, 20, 12, 12), Rect(0, 0, 2, 2), Rect(0, 0, kW, kH), Color::White, 0, true);
        dest.StretchBlt(sprite.get(), Rect(44, 36, 24, 24), Rect(0, 0, 16, 16), Rect(0, 0, kW, kH), Color::White, 0, false);
        dest.BltRotated(sprite.get(), 70, 40, Rect(0, 0, 16, 16), Rect(0, 0, kW, kH), Color::White, 0, 0.5236, 8, 8);
        Matrix3 m;
        m.LoadIdentity();
        m.Rotate(-0.3f);
        dest.BltMatrix(sprite.get(), 20, 52, m, Rect(0, 0, kW, kH), Color(255, 255, 200), 0, Rect(0, 0, 16, 16), false);
        // Every draw went to the surface, so the bits were dropped; GetBits below builds them
        // again from the surface.
        EXPECT_EQ(dest.mBits, nullptr);
        const uint32_t* bits = dest.GetBits();
        ASSERT_NE(bits, nullptr);
        std::vector<uint32_t> got(bits, bits + kW * kH);
        const std::string path = quortest::DataFile(std::string("surface_scene_") + l.name + ".png");
        if (update) {
            ASSERT_TRUE(quortest::WriteStoredPng(path, got, kW, kH));
        }
        std::vector<uint32_t> want;
        int w = 0, h = 0;
        ASSERT_TRUE(quortest::ReadPng(path, want, w, h)) << path;
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        size_t differing = 0, first = 0;
        // first keeps the index of the first mismatch, since the post-increment reads 0 only then.
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i] && differing++ == 0)
                first = i;
        EXPECT_EQ(differing, 0u) << "first at " << first % kW << "," << first / kW << ": got " << std::hex
                                 << got[first] << ", want " << want[first];
    }
    // Clears the fillers registered at the start of the test.
    ClearTriangleSpanFillers();
}

} // namespace
