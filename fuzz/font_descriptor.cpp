// Runs arbitrary bytes as a font descriptor (first byte even) or as the character-width file
// of the older font format (first byte odd), then measures, lays out and draws text through
// every text operation of the drawing context with the font that results, at its own size and
// scaled.
#include "fuzz/FuzzScratch.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string& ScratchFile()
{
    static quorfuzz::Scratch scratch("quor_fuzz_font_", ".txt");
    return scratch.path;
}

Quor::MemoryImage* Strip()
{
    static Quor::MemoryImage* image = [] {
        auto* m = new Quor::MemoryImage();
        std::vector<uint32_t> bits(64 * 8, 0xFFFFFFFFu);
        m->SetBits(bits.data(), 64, 8);
        return m;
    }();
    return image;
}

// Every text operation of the drawing context with the font: plain, colour-coded (left,
// centred, right, measured), pieces, and wrapped text (by rectangle, by baseline and measured),
// clipped and translated, into a small image so that the glyphs really land.
void DrawEveryWay(Quor::Font* theFont)
{
    static Quor::MemoryImage* aTarget = [] {
        auto* m = new Quor::MemoryImage();
        m->Create(48, 32);
        return m;
    }();
    const std::string aTexts[] = {
        "AVa b^x\x80\xff",
        "one two three four\nfive ^FF0000^red^oldclr^ ^^caret averyveryverylongword\n",
        "^",
        "",
    };
    Quor::Graphics g(aTarget);
    g.SetFont(theFont);
    (void)theFont->GetAscent(), (void)theFont->GetAscentPadding(), (void)theFont->GetDescent();
    (void)theFont->GetHeight(), (void)theFont->GetLineSpacing(), (void)theFont->GetLineSpacingOffset();
    for (int aPass = 0; aPass < 2; aPass++) {
        if (aPass == 1) {
            // Translated and clipped to part of the image.
            g.Translate(5, -3);
            g.SetClipRect(2, 4, 20, 12);
        }
        for (const std::string& aText : aTexts) {
            (void)theFont->StringWidth(aText);
            (void)theFont->CharWidth(aText.empty() ? 'a' : aText[0]);
            (void)theFont->CharWidthKern('V', aText.empty() ? 'A' : aText[0]);
            g.DrawString(aText, 1, 12);
            for (int aJustification = -1; aJustification <= 1; aJustification++) {
                (void)g.DrawColorCodedText(aText, 0, 20, 40, aJustification, true);
                (void)g.DrawColorCodedText(aText, 0, 20, 40, aJustification, false, 2, 5);
                (void)g.DrawTextPiece(aText, 1, 6, int(aText.size()), 3, 10, 30, aJustification);
                (void)g.DrawWrappedText(aText, Quor::Rect(2, 2, 40, 0), -1, aJustification);
                (void)g.DrawWrappedText(aText, Quor::Rect(0, 0, 0, 0), 3, aJustification);
                (void)g.DrawWrappedTextAt(aText, 1, 14, 24, -1, aJustification);
            }
            (void)g.GetWrappedTextHeight(aText, 30);
            g.mWriteColoredString = !g.mWriteColoredString;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    quorfuzz::WriteBytes(ScratchFile(), data + 1, size - 1);

    Quor::ImageFont* font = (data[0] & 1) == 0
                                ? new Quor::ImageFont(static_cast<Quor::QuorAppBase*>(nullptr), ScratchFile())
                                : new Quor::ImageFont(Strip(), ScratchFile());
    const std::string text = "AVa b^x\x80\xff";
    (void)font->StringWidth(text);
    DrawEveryWay(font);
    font->SetPointSize(font->GetPointSize() + 3);
    font->SetScale(1.5);
    (void)font->StringWidth(text);
    Quor::Graphics g;
    std::vector<Quor::Rect> areas;
    int width = 0;
    font->DrawStringLayered(&g, 0, 10, text, Quor::Color::White, Quor::Rect(), &areas, &width);
    DrawEveryWay(font);
    delete font;
    return 0;
}
