// Font descriptors and the image font, on a small glyph strip and descriptors made by the test.
#include "graphics/ImageFont.h"

#include "app/Common.h"
#include "app/QuorAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quor;
using quortest::TempDir;
using quortest::WriteFile;

namespace {

// Popups are recorded; shared images are loaded straight from the file.
class FontTestApp : public QuorAppBase {
public:
    // Each popup text the font raises during a load, cleared by Load before it reads a descriptor.
    std::vector<std::string> mPopups;
    // Owns every image that GetSharedImage hands out, so handles stay valid for the whole test.
    std::vector<std::unique_ptr<MemoryImage>> mImages;

    void Popup(const std::string& text) override { mPopups.push_back(text); }
    // The file is loaded again on every call and always reported as created. A file that fails to
    // load gives an empty handle.
    SharedImageHandle GetSharedImage(const std::string& fileName, const std::string&,
                                     bool* created) override
    {
        if (created)
            *created = true;
        SharedImageHandle aHandle;
        std::unique_ptr<ImageLib::Image> aFile(ImageLib::GetImage(fileName, false));
        if (!aFile)
            return aHandle;
        auto anImage = std::make_unique<MemoryImage>(this);
        anImage->SetBits(aFile->GetBits(), aFile->GetWidth(), aFile->GetHeight());
        aHandle = anImage.get();
        mImages.push_back(std::move(anImage));
        return aHandle;
    }
};

// Glyphs A (4 wide), V (4), b (3) and x (2), 5 high, opaque white but for a transparent
// top-left pixel each.
void WriteGlyphStrip(const std::string& path)
{
    // The strip is 13 x 5, and the glyphs start at columns 0, 4, 8 and 11, so their widths are 4,
    // 4, 3 and 2.
    std::unique_ptr<ImageLib::Image> anImage(ImageLib::AllocImage(13, 5));
    const int starts[] = {0, 4, 8, 11};
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 13; x++) {
            bool corner = false;
            for (int s : starts)
                corner = corner || (x == s && y == 0);
            // Pixel value 0 is fully transparent; every other pixel is opaque white.
            anImage->GetBits()[y * 13 + x] = corner ? 0u : 0xFFFFFFFFu;
        }
    ASSERT_TRUE(ImageLib::WritePNGImage(path, anImage.get()));
}

// The image map matches the strip. The widths A 5, V 5, b 4 and x 3 are one more than each glyph,
// and space is 3. The tests below rely on kerning AV -2, spacing 1, ascent 5 and default point
// size 10.
const char* const kMainLayer = R"(
Define Rects ((0 0 4 5) (4 0 4 5) (8 0 3 5) (11 0 2 5));
CreateLayer Main;
LayerSetImage Main 'glyphs.png';
LayerSetImageMap Main ('A' 'V' 'b' 'x') Rects;
LayerSetCharWidths Main ('A' 'V' 'b' 'x' ' ') (5 5 4 3 3);
LayerSetAscent Main 5;
LayerSetKerningPairs Main ('AV') (-2);
LayerSetSpacing Main 1;
SetDefaultPointSize 10;
)";

class ImageFontTest : public ::testing::Test {
protected:
    TempDir mDir;
    FontTestApp mApp;

    // Each test writes its own strip, so the descriptors can name it by a relative file name.
    void SetUp() override { WriteGlyphStrip(mDir.File("glyphs.png")); }

    // The file is written again on each call, so reusing a name replaces the earlier descriptor.
    std::string Descriptor(const std::string& text, const std::string& name = "font.txt")
    {
        WriteFile(mDir.File(name), text);
        return mDir.File(name);
    }
    // Loads a descriptor and returns the popups it raised.
    std::vector<std::string> Load(const std::string& text, bool* loaded = nullptr)
    {
        mApp.mPopups.clear();
        // FontData is reference counted: Load runs while this reference holds it, and Release
        // drops it after mInitialized has been read.
        FontData* aData = new FontData();
        aData->AddRef();
        aData->Load(&mApp, Descriptor(text));
        if (loaded)
            *loaded = aData->mInitialized;
        aData->Release();
        return mApp.mPopups;
    }
};

// The destination pixels as letters: '.' the blue background, R red, K black, W white.
// (The colourising blitter turns a white pixel drawn in pure red into 0xFFFD0000.)
std::string Art(MemoryImage& theImage)
{
    std::string out;
    const uint32_t* bits = theImage.GetBits();
    for (int y = 0; y < theImage.GetHeight(); y++) {
        for (int x = 0; x < theImage.GetWidth(); x++) {
            switch (bits[y * theImage.GetWidth() + x]) {
            case 0xFF0000FF: out += '.'; break;
            case 0xFFFD0000: out += 'R'; break; // white glyph pixels colourised red
            case 0xFF000000: out += 'K'; break;
            case 0xFFFFFFFF: out += 'W'; break;
            default: out += '?';
            }
        }
        out += '\n';
    }
    return out;
}

// A destination that records every blit instead of drawing.
struct BltRecord {
    Rect mSrc;
    int mX, mY;
    Color mColor;
    int mMode;
};
// Its size is large so the Graphics clip, which starts at the destination's size, covers the
// glyphs these tests count.
class RecordingImage : public Image {
public:
    std::vector<BltRecord> mBlts;
    RecordingImage()
    {
        mWidth = 100000;
        mHeight = 1000;
    }
    void Blt(Image*, int x, int y, const Rect& src, const Color& color, int mode) override
    {
        mBlts.push_back({src, x, y, color, mode});
    }
};

} // namespace

TEST_F(ImageFontTest, DescriptorErrors)
{
    const std::string head = "CreateLayer L; LayerSetImage L glyphs.png;\n";
    // Command and layer names match in any case, as the first row shows. An undefined layer raises
    // two popups. Draw modes 0 and 1 are accepted, 2 and -1 are not. A define may stand in a list
    // but not where a point size is required. Map rectangles must lie inside the 13 x 5 strip:
    // (9,0,4,5) ends at 13 and passes, while (10,0,4,5) ends at 14 and fails. A layer redefined in
    // another case raises a popup but still loads.
    struct Case {
        std::string text;
        std::vector<std::string> messages; // popups, without heading and command
        bool loaded;
    } cases[] = {
        {head + "layersetascent l 3; LAYERSETHEIGHT L 7;", {}, true},
        {head + "Bogus 1;", {"Unknown Command"}, false},
        {head + "LayerSetAscent L;", {"Invalid Number of Parameters"}, false},
        {head + "LayerSetAscent Q 3;", {"Undefined Layer", "Invalid Paramater Type"}, false},
        {head + "LayerSetDrawMode L 2;", {"Invalid Paramater Type"}, false},
        {head + "LayerSetDrawMode L -1;", {"Invalid Paramater Type"}, false},
        {head + "LayerSetDrawMode L 1;", {}, true},
        {head + "Define Size 12; SetDefaultPointSize Size;", {"Invalid Paramater Type"}, false},
        {head + "Define Size 12; LayerSetOffset L (Size 1);", {}, true},
        {head + "Define 3x 12;", {"Invalid Paramater Type"}, false},
        {head + "LayerSetCharWidths L ('A' 'b') (1);", {"List Size Mismatch"}, false},
        {head + "LayerSetCharWidths L ('A' 'bc') (1 2);", {"Invalid Paramater Type"}, false},
        {head + "LayerSetImageMap L ('A' 'b') ((9 0 4 5) (0 0 1 1));", {}, true},
        {head + "LayerSetImageMap L ('A') ((10 0 4 5));", {"Image rectangle out of bounds"}, false},
        {head + "LayerSetImageMap L ('A') ((0 1 4 5));", {"Image rectangle out of bounds"}, false},
        {head + "LayerSetImageMap L ('A') ((-1 0 4 5));", {"Image rectangle out of bounds"}, false},
        {head + "LayerSetImageMap L ('A') ((5 0 -4 5));", {"Image rectangle out of bounds"}, false},
        {head + "LayerSetImageMap L ('A') ((0 0 4));", {"Invalid Paramater Type"}, false},
        {"CreateLayer L; LayerSetImageMap L ('A') ((0 0 1 1));", {"Layer image not set"}, false},
        {"CreateLayer L; LayerSetImage L missing.png;", {"Failed to Load Image"}, false},
        {"CreateLayer L; CreateLayer l; LayerSetAscent L 1;", {"Layer Already Exists"}, true},
        {head + "LayerSetColorMult L (1 0.5 0);", {"Invalid Paramater Type"}, false},
        {head + "LayerSetOffset L (1 2 3);", {"Invalid Paramater Type"}, false},
        {head + "LayerSetKerningPairs L ('AVX' 'Ab') (1 2);", {"Invalid Paramater Type"}, false},
    };
    for (const Case& c : cases) {
        bool loaded = false;
        std::vector<std::string> popups = Load(c.text, &loaded);
        EXPECT_EQ(loaded, c.loaded) << c.text;
        // On a count mismatch the first popup is printed too, to show what was raised instead.
        ASSERT_EQ(popups.size(), c.messages.size()) << c.text << (popups.empty() ? "" : popups[0]);
        for (size_t i = 0; i < popups.size(); i++)
            EXPECT_NE(popups[i].find("\r\n" + c.messages[i] + " on Line "), std::string::npos)
                << popups[i];
    }

    std::vector<std::string> popups = Load("CreateLayer L;\n\n  Bogus\n 1 ;");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], "Font Descriptor Error in " + mDir.File("font.txt") +
                             "\r\nUnknown Command on Line 3:\r\n\r\nBogus\n1 ");
}

// A define stores its value with earlier defines resolved, so each define built of eight copies
// of the one before is eight times larger: the chain is refused once a value, or the defines
// together, would pass the size limit, instead of running out of memory. Short chains resolve.
TEST_F(ImageFontTest, ChainedDefinesAreBounded)
{
    // A holds eight 1s, and each later letter lists eight copies of the one before, so the letter
    // n steps past A holds 8^(n+1) words.
    std::string chain = "Define A (1 1 1 1 1 1 1 1);\n";
    for (char c = 'B'; c <= 'H'; c++) {
        chain += StrFormat("Define %c (", c);
        for (int i = 0; i < 8; i++)
            chain += std::string(i ? " " : "") + char(c - 1);
        chain += ");\n";
    }
    // The descriptor stays tiny while the resolved values grow, so only the size limit can stop
    // it.
    ASSERT_LT(chain.size(), 250u);
    // A to F fit (F alone holds 8^6 words); G would hold 8^7, a copy of F twice F.
    for (const std::string& text : {chain, chain.substr(0, chain.find("Define G")) + "Define X F;"}) {
        bool loaded = true;
        std::vector<std::string> popups = Load(text, &loaded);
        EXPECT_FALSE(loaded);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_NE(popups[0].find("\r\nValue Too Large on Line 7:"), std::string::npos) << popups[0];
    }

    FontData* aData = new FontData();
    aData->AddRef();
    // C takes B's value as resolved when C is defined, so redefining B to 0 afterwards leaves C2
    // with the pair. Text literals print without quotes.
    aData->Load(&mApp, Descriptor("Define A (1 'x'); Define B (A A); Define C (B 2); Define C2 C; Define B 0;"));
    EXPECT_TRUE(aData->mInitialized);
    EXPECT_EQ(aData->DataElementToString(aData->GetDefine("C2")), "(((1, x), (1, x)), 2)");
    EXPECT_EQ(aData->DataElementToString(aData->GetDefine("B")), "0");
    aData->Release();
}

TEST_F(ImageFontTest, DescriptorValues)
{
    FontData* aData = new FontData();
    aData->AddRef();
    aData->Load(&mApp, Descriptor(std::string(kMainLayer) + R"(
CreateHorzSpanRectList Spans (10 20 0 30) (5 6 7);
LayerSetKerningPairs Main ('bx') (200);
SetCharMap ('B') ('b');
LayerSetColorMult Main 0x80102030;
LayerSetColorAdd Main (1 0.5 0 0.25);
LayerRequireTags Main ('bold' 'Big');
LayerPointRange Main 12 16;
LayerSetCharOffsets Main ('x') ((1 -2));
)"));
    ASSERT_TRUE(aData->mInitialized) << (mApp.mPopups.empty() ? "" : mApp.mPopups[0]);
    // Define names are looked up in any case. Rects are laid side by side from x = 10 with widths
    // 5, 6 and 7, so they start at 10, 15 and 21; y 20 and height 30 come from the first list.
    EXPECT_EQ(aData->DataElementToString(aData->GetDefine("spans")),
              "((10, 20, 5, 30), (15, 20, 6, 30), (21, 20, 7, 30))");
    // Layer names are stored upper-cased.
    FontLayer* L = aData->mFontLayerMap.at("MAIN");
    // The kerning of 200 comes back as -56, that is 200 - 256, wrapped into eight signed bits.
    EXPECT_EQ(L->mCharData[int{'b'}].mKerningOffsets[int{'x'}], -56);
    EXPECT_EQ(L->mCharData[int{'A'}].mKerningOffsets[int{'V'}], -2);
    EXPECT_EQ(aData->mCharMap[int{'B'}], 'b');
    // A single hex number is read as alpha, red, green, blue: 0x80102030 gives alpha 0x80.
    EXPECT_EQ(L->mColorMult, Color(0x10, 0x20, 0x30, 0x80));
    // Fractions are scaled by 255 and truncated: 0.5 gives 127 and 0.25 gives 63.
    EXPECT_EQ(L->mColorAdd, Color(255, 127, 0, 63));
    // Tags are stored upper-cased, in the order given.
    EXPECT_EQ(L->mRequiredTags, (StringVector{"BOLD", "BIG"}));
    EXPECT_EQ(L->mMinPointSize, 12);
    EXPECT_EQ(L->mMaxPointSize, 16);
    EXPECT_EQ(L->mCharData[int{'x'}].mImageRect, Rect(11, 0, 2, 5));
    EXPECT_EQ(L->mCharData[int{'x'}].mOffsetY, -2);
    EXPECT_EQ(L->mDefaultHeight, 5); // offsets given after the map do not change it
    EXPECT_EQ(aData->mDefaultPointSize, 10);
    aData->Release();
}

TEST_F(ImageFontTest, WidthsKerningAndLayerChoice)
{
    ImageFont aFont(&mApp, Descriptor(kMainLayer));
    EXPECT_EQ(aFont.GetPointSize(), 10);
    // A 5 plus V 5, less 2 of kerning, plus 1 of spacing between them.
    EXPECT_EQ(aFont.StringWidth("AV"), 5 + 5 - 2 + 1);
    EXPECT_EQ(aFont.StringWidth("Ab"), 5 + 1 + 4);
    EXPECT_EQ(aFont.CharWidth('A'), 5);
    // The advance of V after A: 5, less 2 of kerning, plus 1 of spacing.
    EXPECT_EQ(aFont.CharWidthKern('V', 'A'), 4);
    EXPECT_EQ(aFont.GetAscent(), 5);
    EXPECT_EQ(aFont.GetHeight(), 5);

    // Point ranges are inclusive and a maximum of -1 leaves the range open. Sizes 12 to 16 pick
    // Wide, 20 and above pick Open, and the other sizes fall back to Main.
    ImageFont aRanged(&mApp, Descriptor(std::string(kMainLayer) + R"(
CreateLayerFrom Wide Main; LayerPointRange Wide 12 16; LayerSetCharWidths Wide ('A') (9);
CreateLayerFrom Open Main; LayerPointRange Open 20 -1; LayerSetCharWidths Open ('A') (11);
CreateLayerFrom Tagged Main; LayerRequireTags Tagged ('Bold'); LayerExcludeTags Tagged ('thin');
LayerSetCharWidths Tagged ('A') (13);
)", "ranged.txt"));
    struct Case {
        int size;
        int width;
    } cases[] = {{11, 5}, {12, 9}, {16, 9}, {17, 5}, {20, 11}, {5000, 11}};
    for (const Case& c : cases) {
        aRanged.SetPointSize(c.size);
        aRanged.SetScale(1.0);
        // Layers not tied to a size scale with the scale only; at 1.0 they are unscaled.
        EXPECT_EQ(aRanged.CharWidth('A'), c.width) << c.size;
    }
    aRanged.SetPointSize(10);
    // Tags match in any case, and adding one that is already held returns false.
    EXPECT_TRUE(aRanged.AddTag("bold"));
    EXPECT_FALSE(aRanged.AddTag("BOLD"));
    EXPECT_TRUE(aRanged.HasTag("Bold"));
    EXPECT_EQ(aRanged.mTagVector.size(), 1u);
    // Tagged requires BOLD, so once BOLD is held its width of 13 is used. Adding THIN excludes it
    // and Main's 5 comes back.
    EXPECT_EQ(aRanged.CharWidth('A'), 13);
    EXPECT_TRUE(aRanged.AddTag("Thin"));
    EXPECT_EQ(aRanged.CharWidth('A'), 5);
    EXPECT_TRUE(aRanged.RemoveTag("thin"));
    EXPECT_FALSE(aRanged.RemoveTag("thin"));
    EXPECT_EQ(aRanged.CharWidth('A'), 13);

    // Widths from a descriptor are outside input: held to the metric bound as they are read,
    // and so are advances however the font is scaled.
    ImageFont aHuge(&mApp, Descriptor(std::string(kMainLayer) +
                                          "LayerSetCharWidths Main ('A') (2000000000);"
                                          "LayerSetColorMult Main (100000000000000000000.5 1 1 1);",
                                      "huge.txt"));
    // Each advance, spacing included, is held at kLimit, so four A's measure exactly 4 * kLimit.
    EXPECT_EQ(aHuge.StringWidth("AAAA"), 4 * FontMetric::kLimit);
    aHuge.SetScale(3.0);
    EXPECT_EQ(aHuge.CharWidth('A'), FontMetric::kLimit);
}

// Whatever metrics a font file gives, the font holds them to the bound as it reads them, and
// every text operation (measured, plain, layered, centred and right-aligned, wrapped by
// rectangle and by baseline, clipped) works on them as plain ints without overflowing.
TEST_F(ImageFontTest, AnyMetricsAreHeldAndEveryTextOperationStaysInRange)
{
    // kBig is the int maximum and kSmall its negation. Cases starting with "older:" are written
    // without the prefix as the older widths format and loaded against the strip.
    const std::string kBig = "2147483647", kSmall = "-2147483647";
    const std::string cases[] = {
        "LayerSetAscent Main " + kBig + ";",
        "LayerSetAscent Main " + kSmall + "; LayerSetAscentPadding Main " + kBig + ";",
        "LayerSetHeight Main " + kBig + "; LayerSetLineSpacingOffset Main " + kBig + ";",
        "LayerSetHeight Main " + kSmall + "; LayerSetLineSpacingOffset Main " + kSmall + ";",
        "LayerSetCharWidths Main ('A' ' ') (" + kBig + " " + kSmall + "); LayerSetSpacing Main " +
            kBig + ";",
        "LayerSetOffset Main (" + kBig + " " + kSmall + "); LayerSetCharOffsets Main ('A') ((" +
            kSmall + " " + kBig + "));",
        // A ratio of 32767: glyphs no strip could hold.
        "SetDefaultPointSize " + kBig + "; LayerSetPointSize Main 1; LayerSetAscent Main 5;",
        "older:3 " + kBig + "\na 4 v 4\nb 3 x 2\n",
        "older:" + kSmall + " " + kSmall + "\na 4\n",
    };
    // The strip is loaded through the test app, which keeps ownership of the image.
    Image* aStrip = mApp.GetSharedImage(mDir.File("glyphs.png"), "", nullptr).GetImage();
    ASSERT_NE(aStrip, nullptr);
    const std::string aText = "AV b^FF0000^x\nAb AAAA V^^ bbbbbbbbbbbbbbbb x\n";
    int aCase = 0;
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        const std::string aName = "metrics" + std::to_string(aCase++) + ".txt";
        std::unique_ptr<ImageFont> aFont;
        if (c.rfind("older:", 0) == 0) {
            WriteFile(mDir.File(aName), c.substr(6));
            aFont = std::make_unique<ImageFont>(aStrip, mDir.File(aName));
        } else {
            aFont = std::make_unique<ImageFont>(&mApp, Descriptor(std::string(kMainLayer) + c, aName));
        }
        ASSERT_TRUE(aFont->mFontData->mInitialized);
        for (double aScale : {1.0, 1.5}) {
            aFont->SetScale(aScale);
            aFont->Prepare();
            // Each metric is checked at both scales, after Prepare has run for the new scale.
            for (int aMetric : {aFont->GetAscent(), aFont->GetAscentPadding(), aFont->GetHeight(),
                                aFont->GetLineSpacingOffset(), aFont->CharWidth('A'),
                                aFont->CharWidthKern('A', ' ')}) {
                EXPECT_LE(aMetric, FontMetric::kLimit);
                EXPECT_GE(aMetric, -FontMetric::kLimit);
            }
            RecordingImage aDest;
            Graphics g(&aDest);
            g.SetFont(aFont.get());
            g.Translate(3, 4);
            (void)aFont->StringWidth(aText);
            g.DrawString(aText, 10, 20);
            std::vector<Rect> anAreas;
            int aWidth = 0;
            // The layered draw reports each glyph's area and the total width through the last two
            // arguments.
            aFont->DrawStringLayered(&g, -5, 7, aText, Color::White, Rect(), &anAreas, &aWidth);
            for (int aJustification = -1; aJustification <= 1; aJustification++) {
                (void)g.DrawColorCodedText(aText, 0, 30, 50, aJustification, true);
                (void)g.DrawWrappedText(aText, Rect(1, 2, 40, 0), -1, aJustification);
                (void)g.DrawWrappedTextAt(aText, 1, 14, 24, -1, aJustification);
            }
            g.SetClipRect(0, 0, 30, 20);
            (void)g.DrawWrappedText(aText, Rect(0, 0, 10, 0), -1, 0);
            // One line: the ascent above the padding, and the descent.
            EXPECT_EQ(g.GetWrappedTextHeight("Ab", 1 << 20),
                      aFont->GetAscent() - aFont->GetAscentPadding() + aFont->GetDescent());
        }
    }
}

TEST_F(ImageFontTest, ScaledLayers)
{
    ImageFont aFont(&mApp, Descriptor(kMainLayer));
    // At scale 1 the layer draws straight from the loaded image and does not own it.
    ActiveFontLayer& anUnscaled = aFont.mActiveLayerList.front();
    EXPECT_FALSE(anUnscaled.mOwnsImage);
    EXPECT_EQ(anUnscaled.mScaledImage, mApp.mImages[0].get());

    aFont.SetScale(2.0);
    // A 10; V 10, with kerning -4 and spacing 2, gives 8; b 8 plus spacing 2 gives 10; 28 in all.
    EXPECT_EQ(aFont.StringWidth("AVb"), 10 + (10 - 2) + (8 + 2)); // kerning and spacing double too
    ActiveFontLayer& aScaled = aFont.mActiveLayerList.front();
    // At scale 2 the layer owns a scaled copy, in which the 4 x 5 glyph A becomes 8 x 10.
    EXPECT_TRUE(aScaled.mOwnsImage);
    EXPECT_EQ(aScaled.mScaledCharImageRects[int{'A'}].mWidth, 8);
    EXPECT_EQ(aScaled.mScaledCharImageRects[int{'A'}].mHeight, 10);
    EXPECT_EQ(aFont.GetAscent(), 10);

    // A layer made for size 12 in a font at 18: ratio 1.5, truncated per character; drawing
    // and measuring agree on every advance.
    ImageFont aSized(&mApp, Descriptor(std::string(kMainLayer) + "LayerSetPointSize Main 12;",
                                       "sized.txt"));
    // The layer was made for size 12, so at 18 its glyphs scale by 18 / 12 = 1.5.
    aSized.SetPointSize(18);
    const std::string text = "AVbx Ab";
    RecordingImage aDest;
    Graphics g(&aDest);
    std::vector<Rect> anAreas;
    int aWidth = -1;
    aSized.DrawStringLayered(&g, 0, 20, text, Color::White, Rect(), &anAreas, &aWidth);
    EXPECT_EQ(aWidth, aSized.StringWidth(text));
    ASSERT_EQ(anAreas.size(), text.size());
    // Each glyph starts where the measured prefix ending with it, less its own width, ends, so
    // drawing and measuring place every character alike.
    for (size_t i = 0; i < text.size(); i++)
        EXPECT_EQ(anAreas[i].mX,
                  aSized.StringWidth(text.substr(0, i + 1)) - aSized.CharWidth(text[i]))
            << i;
    EXPECT_EQ(anAreas[0].mWidth, 6); // trunc(4 * 1.5)
    // The ascent of 5 scales to 7.5, truncated to 7, so the glyph top is 7 above the baseline at
    // 20.
    EXPECT_EQ(anAreas[0].mY, 20 - 7);

    // The duplicate shares the FontData, raising its count to 2, but builds its own scaled image;
    // deleting it brings the count back to 1.
    ImageFont* aCopy = static_cast<ImageFont*>(aSized.Duplicate());
    EXPECT_EQ(aSized.mFontData->mRefCount, 2);
    EXPECT_NE(aCopy->mActiveLayerList.front().mScaledImage,
              aSized.mActiveLayerList.front().mScaledImage);
    EXPECT_EQ(aCopy->StringWidth(text), aWidth);
    delete aCopy;
    EXPECT_EQ(aSized.mFontData->mRefCount, 1);
}

TEST_F(ImageFontTest, GoldenLayeredDraw)
{
    // A black shadow one pixel down and right, drawn under the face of every character.
    ImageFont aFont(&mApp, Descriptor(std::string(kMainLayer) + R"(
CreateLayerFrom Shadow Main; LayerSetOffset Shadow (1 1); LayerSetColorMult Shadow (0 0 0 1);
LayerSetBaseOrder Shadow -1;
)"));
    // The canvas is 16 x 8 and filled blue. The text is drawn in red from x 1 with its baseline at
    // y 6.
    MemoryImage anImage(&mApp);
    anImage.Create(16, 8);
    Graphics g(&anImage);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, 16, 8);
    g.SetColor(Color::Red);
    g.SetFont(&aFont);
    g.DrawString("Ab", 1, 6);
    // A's top is at row 6 - 5 = 1. b starts at 1 + 5 + 1 = 7. Each glyph's transparent top-left
    // pixel shows the blue, and the black shadow shows only where the face, drawn over it, does
    // not cover.
    EXPECT_EQ(Art(anImage), "................\n"
                            "..RRR...RR......\n"
                            ".RRRRK.RRRK.....\n"
                            ".RRRRK.RRRK.....\n"
                            ".RRRRK.RRRK.....\n"
                            ".RRRRK.RRRK.....\n"
                            "..KKKK..KKK.....\n"
                            "................\n");
    // The layered draw must leave the caller's colour and colorize setting as they were.
    EXPECT_EQ(g.GetColor(), Color::Red);
    EXPECT_FALSE(g.GetColorizeImages());
}

TEST_F(ImageFontTest, OrderColourAndDrawMode)
{
    ImageFont aFont(&mApp, Descriptor(std::string(kMainLayer) + R"(
LayerSetCharOrders Main ('x') (-200);
CreateLayerFrom Glow Main; LayerSetDrawMode Glow 1; LayerSetColorAdd Glow (1 0 0 0);
LayerSetBaseOrder Glow 300;
)"));
    RecordingImage aDest;
    Graphics g(&aDest);
    g.SetDrawMode(Graphics::DRAWMODE_NORMAL);
    aFont.DrawStringLayered(&g, 0, 10, "AxbxA", Color(0, 10, 20, 200), Rect(), nullptr, nullptr);
    // Bucket 0: the main layer's x glyphs; 128: the other main glyphs; 255: every glow glyph,
    // the x ones included (-200 + 300 + 128 = 228 comes before 255).
    std::string order;
    for (const BltRecord& b : aDest.mBlts)
        order += b.mSrc.mX == 11 ? 'x' : b.mSrc.mX == 8 ? 'b' : 'A';
    // The main layer's x glyphs come first, then its other glyphs, then the glow copies.
    EXPECT_EQ(order, "xxAbAxxAbA");
    // The main layer passes the given colour unchanged, while the glow adds 255 to red and draws
    // additively.
    EXPECT_EQ(aDest.mBlts[0].mColor, Color(0, 10, 20, 200));
    EXPECT_EQ(aDest.mBlts[0].mMode, Graphics::DRAWMODE_NORMAL);
    EXPECT_EQ(aDest.mBlts[5].mColor, Color(255, 10, 20, 200));
    EXPECT_EQ(aDest.mBlts[5].mMode, Graphics::DRAWMODE_ADDITIVE);
    // The draw mode the caller set is restored after the layers switch it.
    EXPECT_EQ(g.GetDrawMode(), Graphics::DRAWMODE_NORMAL);

    // A string of more glyphs than the 4096 commands the pool starts with loses none.
    aDest.mBlts.clear();
    aFont.DrawString(&g, 0, 10, std::string(3000, 'b'), Color::White, Rect());
    // 3000 glyphs in two layers need 6000 blits.
    EXPECT_EQ(aDest.mBlts.size(), 6000u);
}

TEST_F(ImageFontTest, FailedDescriptorAndOlderFormat)
{
    // A descriptor that fails leaves a font that measures 0 and draws nothing, reporting a width
    // of 0.
    ImageFont aBroken(&mApp, Descriptor("CreateLayer L; Bogus;"));
    EXPECT_EQ(aBroken.GetHeight(), 0);
    EXPECT_EQ(aBroken.StringWidth("Ab"), 0);
    RecordingImage aDest;
    Graphics g(&aDest);
    int aWidth = -1;
    aBroken.DrawStringLayered(&g, 0, 0, "Ab", Color::White, Rect(), nullptr, &aWidth);
    EXPECT_EQ(aWidth, 0);
    EXPECT_TRUE(aDest.mBlts.empty());

    Image* aStrip = mApp.GetSharedImage(mDir.File("glyphs.png"), "", nullptr).GetImage();
    ASSERT_NE(aStrip, nullptr);
    // The glyphs lie side by side in the order given, so a 4, v 4, b 3 and x 2 fill the 13 strip
    // columns and b starts at column 8.
    WriteFile(mDir.File("widths.txt"), "3 4\na 4 v 4\nb 3 x 2\n");
    ImageFont anOld(aStrip, mDir.File("widths.txt"));
    ASSERT_TRUE(anOld.mFontData->mInitialized);
    EXPECT_EQ(anOld.GetAscent(), 4);
    EXPECT_EQ(anOld.GetHeight(), 5);
    EXPECT_EQ(anOld.StringWidth("a b"), 10);
    EXPECT_EQ(anOld.StringWidth("AB"), 7); // upper case drawn with the lower-case glyphs
    aDest.mBlts.clear();
    anOld.DrawString(&g, 0, 10, "Bx", Color::White, Rect());
    ASSERT_EQ(aDest.mBlts.size(), 2u);
    // Upper-case B draws with the glyph of b, at (8,0,3,5).
    EXPECT_EQ(aDest.mBlts[0].mSrc, Rect(8, 0, 3, 5));
    EXPECT_EQ(aDest.mBlts[1].mSrc, Rect(11, 0, 2, 5));

    // Glyphs running past the image are refused.
    WriteFile(mDir.File("wide.txt"), "3 4\na 10 b 4\n");
    // a 10 and b 4 need 14 columns, one more than the strip holds.
    ImageFont aWide(aStrip, mDir.File("wide.txt"));
    EXPECT_FALSE(aWide.mFontData->mInitialized);
    // A widths file that is not there also leaves the font uninitialized.
    ImageFont aMissing(aStrip, mDir.File("nothing.txt"));
    EXPECT_FALSE(aMissing.mFontData->mInitialized);
}
