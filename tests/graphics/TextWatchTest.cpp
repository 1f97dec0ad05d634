// The text recorder: contrast figures, and what it writes down while a drawing context writes
// texts over grounds of known colours.
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextWatch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Quor;

namespace {

// Every character 6 pixels wide; draws nothing, so the ground stays as it was.
class BoxFont : public Font {
public:
    explicit BoxFont(int height)
    {
        mAscent = height * 4 / 5;
        mAscentPadding = 1;
        mHeight = height;
    }
    int StringWidth(const std::string& s) override { return static_cast<int>(s.size()) * 6; }
    void DrawString(Graphics*, int, int, const std::string&, const Color&, const Rect&) override {}
    Font* Duplicate() override { return new BoxFont(*this); }
};

std::vector<TextWatch::Seen> ReadBack(const std::string& path)
{
    std::vector<TextWatch::Seen> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        TextWatch::Seen s;
        EXPECT_TRUE(TextWatch::Parse(line, s)) << line;
        out.push_back(s);
    }
    return out;
}

double gNow = 0.0;
double TestClock()
{
    return gNow;
}

} // namespace

TEST(TextWatch, ContrastFigures)
{
    struct Case {
        uint32_t a, b;
        double ratio;
    } cases[] = {
        {0xFFFFFF, 0x000000, 21.0},
        {0x777777, 0x777777, 1.0},
        {0xFAFAF0, 0xF6EAD0, 1.1},   // the light card text on parchment
        {0xFFF3D6, 0x6E3B17, 8.3},   // cream on wood
        {0x3A2412, 0xF6EAD0, 12.2},  // ink on parchment
        {0x000000, 0x3B2110, 1.5},   // black on dark wood
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(TextWatch::Contrast(c.a, c.b), c.ratio, 0.1) << std::hex << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(TextWatch::Contrast(c.a, c.b), TextWatch::Contrast(c.b, c.a));
    }
    // The median of the ground counts: a few dark pixels under white text do not save it, clear
    // pixels are no ground, and a half-clear text colour is laid over the ground first.
    std::vector<uint32_t> ground(10, 0xFFF6EAD0);
    ground[0] = ground[1] = 0xFF000000;
    ground[2] = 0x00000000;
    EXPECT_LT(TextWatch::GroundRatio(Color(255, 255, 255), ground), 1.2);
    EXPECT_NEAR(TextWatch::GroundRatio(Color(0, 0, 0, 128), {0xFFFFFFFF}),
                TextWatch::Contrast(0x7F7F7F, 0xFFFFFF), 0.01);
    EXPECT_EQ(TextWatch::GroundRatio(Color(0, 0, 0), {0x00FFFFFF, 0x10FFFFFF}), 0.0);
}

TEST(TextWatch, RecordsEachTextWithTheGroundUnderIt)
{
    quortest::TempDir dir;
    const std::string path = dir.File("texts.txt");
    MemoryImage screen;
    screen.Create(200, 100);
    Graphics g(&screen);
    g.SetColor(Color(0xF6, 0xEA, 0xD0));
    g.FillRect(0, 0, 100, 100);      // parchment on the left
    g.SetColor(Color(0x3B, 0x21, 0x10));
    g.FillRect(100, 0, 100, 100);    // dark wood on the right
    BoxFont small(15), large(22);

    TextWatch::SetClock(TestClock);
    ASSERT_TRUE(TextWatch::Start(path));
    g.SetFont(&small);
    g.SetColor(Color(255, 255, 255));
    g.DrawString("Total $0", 10, 20);          // white on parchment
    g.DrawString("Total $0", 10, 20);          // the same again: not written twice
    g.Translate(100, 0);
    g.DrawString("Sell", 10, 20);              // white on wood, moved by the translation
    g.SetFont(&large);
    g.SetColor(Color(0x9E, 0x2A, 0x1F));
    g.Translate(-100, 0);
    g.DrawString("Cellar", 10, 60);            // a red title on parchment, for a second
    gNow += 1.0;
    g.SetColor(Color(0x3B, 0x21, 0x10));
    g.FillRect(0, 40, 100, 30);                // a dark slide passing over it for a few frames
    g.SetColor(Color(0x9E, 0x2A, 0x1F));
    for (int i = 0; i < 5; ++i, gNow += 0.02)
        g.DrawString("Cellar", 10, 60);        // its ground stays the parchment: nothing written
    g.SetClipRect(0, 0, 5, 5);
    g.DrawString("cut away", 10, 60);          // wholly clipped: nothing to judge
    TextWatch::Stop();
    g.ClearClipRect();
    g.DrawString("after", 10, 60);

    const auto seen = ReadBack(path);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].mText, "Total $0");
    EXPECT_LT(seen[0].mRatio, TextWatch::Needed(false));
    EXPECT_EQ(seen[0].mRect.mX, 10);
    EXPECT_EQ(seen[0].mRect.mY, 20 - 12 + 1);
    EXPECT_EQ(seen[0].mRect.mWidth, 48);
    EXPECT_EQ(seen[0].mRect.mHeight, 14);
    EXPECT_FALSE(seen[0].mLarge);
    EXPECT_EQ(seen[1].mText, "Sell");
    EXPECT_EQ(seen[1].mRect.mX, 110);
    EXPECT_GT(seen[1].mRatio, 10.0);
    EXPECT_EQ(seen[1].mColor.ToInt(), Color(255, 255, 255).ToInt());
    EXPECT_EQ(seen[2].mText, "Cellar");
    EXPECT_TRUE(seen[2].mLarge);
    EXPECT_GE(seen[2].mRatio, TextWatch::Needed(true));

    // Once the dark ground has been under it longer, that is its ground.
    ASSERT_TRUE(TextWatch::Start(path));
    for (int i = 0; i < 3; ++i, gNow += 1.0)
        g.DrawString("Cellar", 10, 60);
    TextWatch::Stop();
    TextWatch::SetClock(nullptr);
    const auto again = ReadBack(path);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again.back().mText, "Cellar");
    EXPECT_LT(again.back().mRatio, TextWatch::Needed(true));

    TextWatch::Seen parsed;
    EXPECT_FALSE(TextWatch::Parse("not a record", parsed));
    EXPECT_FALSE(TextWatch::Parse("1.0\t0\tXYZ\t1\t2\t3\t4\tx", parsed));
}
