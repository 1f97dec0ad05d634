// The listener of what is drawn: each text and picture reaches it with the rectangle it stands in
// on the destination (moved, scaled), a part of a picture only when asked for, and nothing does
// once it is taken away; a page that keeps no pixels is told all a screen is told.
#include "graphics/DrawWatch.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Quor;

namespace {

// Every character 6 pixels wide; draws nothing.
class BoxFont : public Font {
public:
    BoxFont()
    {
        mAscent = 12;
        mAscentPadding = 1;
        mHeight = 15;
    }
    int StringWidth(const std::string& s) override { return static_cast<int>(s.size()) * 6; }
    void DrawString(Graphics*, int, int, const std::string&, const Color&, const Rect&) override {}
    Font* Duplicate() override { return new BoxFont(*this); }
};

} // namespace

TEST(DrawWatch, TellsEachTextAndPictureWhereItStands)
{
    MemoryImage screen;
    screen.Create(200, 100);
    MemoryImage picture;
    picture.Create(20, 10);
    Graphics g(&screen);
    BoxFont font;
    g.SetFont(&font);

    std::vector<DrawWatch::Drawn> seen;
    DrawWatch::Set([&](const DrawWatch::Drawn& d) { seen.push_back(d); });
    g.DrawString("Ticket $40", 10, 20);
    g.DrawString("   ", 10, 40);  // nothing to read
    g.Translate(100, 0);
    g.DrawImage(&picture, 5, 6);
    g.Translate(-100, 0);
    g.SetScale(0.5f, 0.5f, 40.0f, 50.0f);
    g.DrawImage(&picture, 40, 50);  // shrunk towards its corner
    g.DrawString("growing", 40, 50);  // not read until it stands
    g.SetScale(1.0f, 1.0f, 0.0f, 0.0f);
    g.SetClipRect(0, 0, 100, 100);
    g.DrawString("cut away", 150, 20);  // wholly outside the clip
    g.DrawImage(&picture, 95, 20);      // partly inside: seen
    DrawWatch::Set({});
    g.DrawString("after", 10, 60);
    g.DrawImage(&picture, 0, 0);

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].mText, "Ticket $40");
    EXPECT_EQ(seen[0].mImage, nullptr);
    EXPECT_EQ(seen[0].mRect, Rect(10, 20 - 12 + 1, 60, 14));
    EXPECT_TRUE(seen[1].mText.empty());
    EXPECT_EQ(seen[1].mImage, &picture);
    EXPECT_EQ(seen[1].mRect, Rect(105, 6, 20, 10));
    EXPECT_EQ(seen[2].mRect, Rect(40, 50, 10, 5));
    EXPECT_EQ(seen[3].mRect, Rect(95, 20, 20, 10));
    EXPECT_FALSE(DrawWatch::Active());
}

// A part of a picture (a tile cut from a sheet) is told, with the part, only to a listener that
// asks for parts; one drawn under a scale is the picture's own detail (the scaled picture is told
// whole), and one the clip cuts away whole is not seen.
TEST(DrawWatch, TellsThePartsOfAPictureOnlyWhenAsked)
{
    MemoryImage screen;
    screen.Create(200, 100);
    MemoryImage sheet;
    sheet.Create(30, 30);
    Graphics g(&screen);

    std::vector<DrawWatch::Drawn> seen;
    const DrawWatch::Listener listen = [&](const DrawWatch::Drawn& d) { seen.push_back(d); };
    DrawWatch::Set(listen);
    g.DrawImageRegion(&sheet, 0, 0, Rect(10, 0, 10, 10));
    EXPECT_TRUE(seen.empty());

    DrawWatch::Set(listen, true);
    g.Translate(50, 20);
    g.DrawImageRegion(&sheet, 5, 6, Rect(10, 20, 10, 10));
    g.Translate(-50, -20);
    g.SetScale(2.0f, 2.0f, 0.0f, 0.0f);
    g.DrawImageRegion(&sheet, 0, 0, Rect(0, 0, 10, 10));  // a scaled part: not told
    g.DrawImage(&sheet, 0, 0);                            // told once, as the whole picture
    g.SetScale(1.0f, 1.0f, 0.0f, 0.0f);
    g.SetClipRect(0, 0, 100, 100);
    g.DrawImageRegion(&sheet, 120, 0, Rect(0, 0, 10, 10));  // wholly outside the clip
    DrawWatch::Set({});

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].mImage, &sheet);
    EXPECT_TRUE(seen[0].mText.empty());
    EXPECT_EQ(seen[0].mPart, Rect(10, 20, 10, 10));
    EXPECT_EQ(seen[0].mRect, Rect(55, 26, 10, 10));
    EXPECT_EQ(seen[1].mImage, &sheet);
    EXPECT_EQ(seen[1].mPart.mWidth, 0);
    EXPECT_EQ(seen[1].mRect, Rect(0, 0, 60, 60));
}

// A walker takes in a widget by drawing it alone onto a page of the screen's size that keeps no
// pixels (a bare Image), so that a look leaves the screen as it was: the page must be told
// everything, in the same places and cut by the same edges, as the screen would be, and take
// every kind of drawing without a pixel of its own.
TEST(DrawWatch, APageThatKeepsNoPixelsIsToldAllAScreenIsTold)
{
    MemoryImage picture;
    picture.Create(20, 10);
    uint32_t* bits = picture.GetBits();
    for (int i = 0; i < 20 * 10; ++i)
        bits[i] = 0xFFFFFFFFu;
    picture.BitsChanged();
    BoxFont font;

    // One widget's drawing: words, a picture, a tile, a fill, a line, a picture partly beyond the
    // right edge, a text wholly beyond it.
    const auto drawOnto = [&](Image* destination) {
        std::vector<DrawWatch::Drawn> seen;
        Graphics g(destination);
        g.SetFont(&font);
        DrawWatch::Set([&](const DrawWatch::Drawn& d) { seen.push_back(d); }, true);
        g.Translate(30, 10);
        g.DrawString("Ticket $40", 10, 20);
        g.DrawImage(&picture, 5, 6);
        g.DrawImageRegion(&picture, 40, 40, Rect(0, 0, 10, 5));
        g.SetColor(Color(200, 0, 0));
        g.FillRect(0, 0, 50, 50);
        g.DrawLine(0, 0, 60, 60);
        g.DrawImage(&picture, 160, 50);
        g.DrawString("beyond", 200, 50);
        DrawWatch::Set({});
        return seen;
    };

    MemoryImage screen;
    screen.Create(200, 100);
    const std::vector<DrawWatch::Drawn> onScreen = drawOnto(&screen);
    Image page;
    page.mWidth = 200;
    page.mHeight = 100;
    const std::vector<DrawWatch::Drawn> onPage = drawOnto(&page);

    ASSERT_EQ(onScreen.size(), 4u);
    ASSERT_EQ(onPage.size(), onScreen.size());
    for (size_t i = 0; i < onPage.size(); ++i) {
        EXPECT_EQ(onPage[i].mText, onScreen[i].mText) << i;
        EXPECT_EQ(onPage[i].mImage, onScreen[i].mImage) << i;
        EXPECT_EQ(onPage[i].mRect, onScreen[i].mRect) << i;
        EXPECT_EQ(onPage[i].mPart, onScreen[i].mPart) << i;
    }
    EXPECT_EQ(onPage[3].mRect, Rect(190, 60, 20, 10));
    // The screen took the drawing; the page has no pixels to take it.
    EXPECT_NE(screen.GetBits()[size_t(15) * 200 + 40], 0u);
    std::vector<uint32_t> read;
    EXPECT_FALSE(page.ReadPixels(Rect(0, 0, 200, 100), read));
}
