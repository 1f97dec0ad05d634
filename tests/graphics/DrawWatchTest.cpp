// The listener of what is drawn: each text and picture reaches it with the rectangle it stands in
// on the destination (moved, scaled), and nothing does once it is taken away.
#include "graphics/DrawWatch.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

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
