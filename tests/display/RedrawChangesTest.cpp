// A widget that redraws only what changed between its frames: on 16- and 32-bit display
// surfaces, frame after frame of moving, turning, scaled, coloured, mirrored and still pictures,
// fills and lines, the screen must hold exactly what a full redraw of each frame gives, while
// the manager draws only the changed area (nothing when a frame repeats the one before).
#include "app/QuorAppBase.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Matrix.h"
#include "graphics/SWTri.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace Quor;

namespace {

// Draws the same scene frames through two widget managers, each into its own screen-sized image:
// one manager's scene redraws only what changed, the other's redraws whole. The fixture makes one
// window and opens a display for one pixel format at a time. Every DDImage is built on the current
// display, so Open has to run before any picture is made. After each frame both images are read
// back through a locked surface and must match pixel for pixel. The changes manager's return value
// and drawn area are checked against the frames that repeat.
constexpr int kW = 160;
constexpr int kH = 120;

// Window procedure for the test window class; it hands every message to the platform default.
intptr_t Proc(plat::WindowId w, uint32_t m, uint32_t wp, uint32_t lp)
{
    return plat::DefWindowProc(w, m, wp, lp);
}

// Frames of a scene; frame n and frame n + 1 are the same where n % 4 == 3.
class Scene : public Widget {
public:
    // The three pictures are borrowed: the test owns them and keeps them alive while the scene
    // draws.
    Scene(Image* background, Image* sprite, Image* palette) : mBackground(background), mSprite(sprite), mPalette(palette)
    {
    }
    void Draw(Graphics* g) override
    {
        // Each multiple of four past zero draws with the previous frame's number, so frame 4 draws
        // as 3 and frame 8 as 7; frames 0 to 39 give 9 such repeats.
        const int f = mFrame - (mFrame % 4 == 0 && mFrame > 0 ? 1 : 0);
        // Clearing to black first makes each frame independent of what the target held before.
        g->SetColor(Color::Black);
        g->FillRect(0, 0, mWidth, mHeight);
        g->DrawImage(mBackground, 0, 0);
        // Still for a while, then moving by a pixel.
        g->DrawImage(mPalette, 100 + f / 8, 70);
        // Moves three pixels a frame and wraps after 50: f = 17 gives x = 5 + 51 % 50 = 6.
        g->DrawImage(mSprite, 5 + (f * 3) % 50, 10);
        // Still, turned and stretched translucent pictures that the moving one crosses.
        g->DrawImageRotated(mSprite, 30.0f, 12.0f, 12.0f, 9.0f, nullptr, 0.5);
        g->DrawImageStretched(mSprite, 8, 20, 41, 13);
        g->DrawImageMirror(mSprite, 60, 5 + f % 7, Rect(0, 0, mSprite->mWidth, mSprite->mHeight));
        g->SetColorizeImages(true);
        // Alpha steps by 20 from 90 to 230 and repeats every 8 frames: f = 8 gives 90 + 160 % 160
        // = 90.
        g->SetColor(Color(255, 160, 40, 90 + (f * 20) % 160));
        g->DrawImage(mSprite, 120, 20);
        // Colouring is switched off again so the later pictures keep their own colours.
        g->SetColorizeImages(false);
        Transform2D t;
        // Scale cycles through 0.75, 0.85 and 0.95 while the angle grows by 0.3 a frame, so
        // neighbouring frames never give the same shape.
        t.Scale(0.75f + 0.1f * float(f % 3), 0.75f + 0.1f * float(f % 3));
        t.Rotate(0.3f * float(f));
        g->DrawImageTransformRegion(mSprite, t, Rect(0, 0, mSprite->mWidth, mSprite->mHeight), 40.0f, 80.0f);
        g->DrawImageStretched(mSprite, 90, 40 + f % 5, 37, 23);
        // The x position alternates between 70.5 and 70.75, so the turned picture also moves by
        // part of a pixel.
        g->DrawImageRotated(mSprite, 70.5f + float(f % 2) * 0.25f, 85.0f, 8.0f, 6.0f, nullptr, 0.2 * f);
        g->SetColor(Color(20, 200, 90, 120));
        g->FillRect(10 + f % 30, 100, 25, 12);
        g->SetColor(Color(250, 250, 250));
        g->DrawLine(130, 60 + f % 9, 155, 110);
    }
    // Set by the test before each frame; Draw reads it only through f.
    int mFrame = 0;

private:
    Image* mBackground;
    Image* mSprite;
    Image* mPalette;
};

class RedrawChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The function-local static registers the window class once for the whole program,
        // although SetUp runs for every test.
        static bool registered = plat::RegisterWindowClass("RedrawChangesWindow", Proc, 0);
        (void)registered;
        SWTri_RegisterFillers();
        mApp = std::make_unique<QuorAppBase>();
        mApp->mWidth = kW;
        mApp->mHeight = kH;
        // A visible popup of kW by kH; Open hands its id to the display.
        mWindow = plat::CreateWindow(0, "RedrawChangesWindow", "changes", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, kW, kH);
        ASSERT_NE(mWindow, 0u);
    }
    void TearDown() override
    {
        // The display is released first, while its window and the settings it was opened with
        // still exist.
        mDisplay.reset();
        plat::SetVideoTestSettings(nullptr);
        plat::DestroyWindow(mWindow);
        mApp.reset();
    }
    void Open(const plat::PixelFormat& f)
    {
        // Drops the display of an earlier format before the settings it read are overwritten.
        mDisplay.reset();
        mSettings = plat::VideoTestSettings{};
        mSettings.refreshSet = true;
        mSettings.refreshHz = 60;
        // A 16-bit format is given as format16 and any other as the desktop format; the second
        // InitDisplay argument is true only for 32 bits.
        if (f.bitCount == 16)
            mSettings.format16 = f;
        else
            mSettings.desktopFormat = f;
        plat::SetVideoTestSettings(&mSettings);
        mDisplay = std::make_unique<DDInterface>(mApp.get());
        mApp->mFullScreenBits = f.bitCount;
        ASSERT_EQ(mDisplay->InitDisplay(reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)), f.bitCount == 32),
                  DDInterface::RESULT_OK);
    }
    std::unique_ptr<DDImage> Picture(int w, int h, const std::vector<uint32_t>& px)
    {
        // Images are made on the current display, so each format's pictures are built anew after
        // its Open.
        auto img = std::make_unique<DDImage>(mDisplay.get());
        img->SetBits(px.data(), w, h);
        return img;
    }
    std::unique_ptr<DDImage> Screen()
    {
        // Both screens start as the same opaque grey, so any later difference comes from drawing
        // alone.
        std::vector<uint32_t> grey(size_t(kW) * kH, 0xFF808080u);
        auto img = Picture(kW, kH, grey);
        // CreateSurface gives the image a display surface that the managers draw into and that
        // Pixels locks.
        EXPECT_TRUE(img->CreateSurface());
        return img;
    }
    static std::vector<uint32_t> Pixels(DDImage& img)
    {
        EXPECT_TRUE(img.LockSurface());
        // The descriptor is read only between LockSurface and UnlockSurface.
        const plat::SurfaceDesc& d = img.mLockedSurfaceDesc;
        std::vector<uint32_t> out;
        for (int y = 0; y < kH; y++) {
            // Rows are stepped by the surface pitch, which can be wider than kW pixels.
            const auto* row = static_cast<const uint8_t*>(d.pixels) + y * d.pitch;
            for (int x = 0; x < kW; x++)
                out.push_back(d.format.bitCount == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                      : reinterpret_cast<const uint32_t*>(row)[x]);
        }
        img.UnlockSurface();
        return out;
    }

    std::unique_ptr<QuorAppBase> mApp;
    std::unique_ptr<DDInterface> mDisplay;
    plat::WindowId mWindow = 0;
    plat::VideoTestSettings mSettings;
};

TEST_F(RedrawChanges, TheScreenHoldsWhatAFullRedrawGivesAndOnlyTheChangesAreDrawn)
{
    // A fixed seed gives the same pictures on every run.
    std::mt19937 rng(5);
    std::vector<uint32_t> back(size_t(kW) * kH), sprite(24 * 18), few(30 * 20);
    for (uint32_t& p : back)
        p = 0xFF000000u | (rng() & 0xFFFFFF);
    for (size_t i = 0; i < sprite.size(); i++) {
        // The top two rows are fully clear, the three columns at each side get random alpha and
        // the rest is opaque, so the sprite has clear, part-clear and solid pixels.
        const uint32_t edge = i % 24 < 3 || i % 24 > 20 ? rng() % 256 : 255;
        sprite[i] = (i / 24 < 2 ? 0u : edge) << 24 | (rng() & 0xFFFFFF);
    }
    // Four colours, one clear and one half transparent; Palletize must succeed on them.
    const uint32_t colours[4] = {0x00000000u, 0xFFFF8040u, 0x80204080u, 0xFF10F010u};
    for (uint32_t& p : few)
        p = colours[rng() % 4];
    for (const plat::PixelFormat& f : {plat::kFormatRGB565, plat::kFormatXRGB8888}) {
        SCOPED_TRACE(f.bitCount);
        Open(f);
        auto background = Picture(kW, kH, back);
        auto picture = Picture(24, 18, sprite);
        auto palette = Picture(30, 20, few);
        ASSERT_TRUE(palette->Palletize());
        auto screen = Screen();
        auto full = Screen();
        // changes draws scene a, which redraws only changes, into screen; whole draws b in full
        // into full.
        WidgetManager changes(mApp.get()), whole(mApp.get());
        Scene a(background.get(), picture.get(), palette.get()), b(background.get(), picture.get(), palette.get());
        a.mRedrawsChanges = true;
        for (auto [manager, scene, image] : {std::tuple{&changes, &a, screen.get()}, std::tuple{&whole, &b, full.get()}}) {
            manager->SetMouseMapping(Rect(0, 0, kW, kH), Rect(0, 0, kW, kH));
            manager->mImage = image;
            scene->Resize(0, 0, kW, kH);
            manager->AddWidget(scene);
        }
        int unchanged = 0, partial = 0;
        for (int frame = 0; frame < 40; frame++) {
            SCOPED_TRACE(frame);
            a.mFrame = b.mFrame = frame;
            a.SetDirty();
            b.SetDirty();
            // Both scenes are dirtied every frame, so change tracking, not dirtiness, decides what
            // the changes manager draws.
            const bool drew = changes.DrawScreen();
            whole.DrawScreen();
            ASSERT_EQ(Pixels(*screen), Pixels(*full));
            const Rect area = changes.mDrawnArea;
            // Frame 0 has no earlier frame and is not checked; frames 4, 8 and so on up to 36
            // repeat their predecessor and must draw nothing.
            if (frame > 0 && frame % 4 == 0) {
                EXPECT_FALSE(drew);
                EXPECT_TRUE(area.IsEmpty());
                unchanged++;
            } else if (frame > 0) {
                EXPECT_TRUE(drew);
                // Counts the drawing frames whose area is smaller than the whole screen.
                partial += area.mWidth * area.mHeight < kW * kH ? 1 : 0;
            }
        }
        EXPECT_EQ(unchanged, 9);
        EXPECT_GT(partial, 0);
        // A widget that comes over the scene, and goes: the scene is drawn whole under it.
        Scene cover(background.get(), picture.get(), palette.get());
        // This third scene, at frame 0, is added only to the changes manager. Once it is removed,
        // the whole screen must be drawn again.
        cover.Resize(20, 20, 40, 30);
        changes.AddWidget(&cover);
        a.SetDirty();
        changes.DrawScreen();
        changes.RemoveWidget(&cover);
        a.SetDirty();
        EXPECT_TRUE(changes.DrawScreen());
        EXPECT_EQ(changes.mDrawnArea, Rect(0, 0, kW, kH));
        whole.DrawScreen();
        EXPECT_EQ(Pixels(*screen), Pixels(*full));
        // The scenes were declared after the managers and are destroyed first, so both are removed
        // before they go out of scope.
        changes.RemoveWidget(&a);
        whole.RemoveWidget(&b);
    }
}

} // namespace
