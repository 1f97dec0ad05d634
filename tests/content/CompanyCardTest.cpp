// The company screen on the built pictures: in each of the eight colours the player can pick and
// each of the six fonts, on the eight cards, the lettering sample and the card's name stand out from what lies under
// them as much as the game asks of every text (measured by the text recorder); the card's seal
// keeps off the name and the smaller preview of the emblem off its arrows.
#include <gtest/gtest.h>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/shell/PlayerProfile.h"
#include "game/world/LogoSelect.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextWatch.h"
#include "widgets/ButtonWidget.h"
#include "tests/content/SampleGame.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Quor;

namespace {

using CompanyCard = quortest::SampleGameTest;

TEST_F(CompanyCard, EveryColourReadsOnTheSampleAndTheCard)
{
    Image* screen = game->mDdInterface->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    auto* company = new LogoSelect(game.get());
    CompanyLogo& logo = game->GetCurrentProfile().logo;
    logo.companyName = "Blue Moon";
    const std::string record = (mDir.Path() / "texts.txt").string();
    for (int colour = 0; colour < LogoSelect::kColourCount; ++colour) {
        for (int font = 0; font < LogoSelect::kFontCount; ++font) {
            logo.colorIndex = colour;
            logo.red = LogoSelect::kColours[colour].red;
            logo.green = LogoSelect::kColours[colour].green;
            logo.blue = LogoSelect::kColours[colour].blue;
            logo.fontIndex = font;
            logo.logoIndex = colour; // each card under one colour: their ribbons are alike
            std::remove(record.c_str());
            ASSERT_TRUE(TextWatch::Start(record));
            Graphics g(screen);
            company->Draw(&g);
            TextWatch::Stop();
            std::ifstream in(record);
            std::string line;
            int texts = 0;
            while (std::getline(in, line)) {
                TextWatch::Seen seen;
                ASSERT_TRUE(TextWatch::Parse(line, seen)) << line;
                ++texts;
                EXPECT_GE(seen.mRatio, TextWatch::Needed(seen.mLarge))
                    << "colour " << colour << ", font " << font << ": " << line;
            }
            EXPECT_EQ(texts, 2) << "colour " << colour << ", font " << font;
        }
    }
    delete company;
}

std::vector<uint32_t> BitsOf(Image* image)
{
    auto* memory = dynamic_cast<MemoryImage*>(image);
    const uint32_t* bits = memory != nullptr ? memory->GetBits() : nullptr;
    if (bits == nullptr)
        return {};
    return std::vector<uint32_t>(bits, bits + size_t(image->mWidth) * size_t(image->mHeight));
}

TEST_F(CompanyCard, TheSealKeepsOffTheNameAndThePreviewOffItsArrows)
{
    Image* screen = game->mDdInterface->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    auto* company = new LogoSelect(game.get());
    CompanyLogo& logo = game->GetCurrentProfile().logo;
    logo.red = logo.green = 255; // yellow: the ribbon's ground, no plate over it
    logo.blue = 0;
    const auto draw = [&] {
        Graphics g(screen);
        company->Draw(&g);
        return BitsOf(screen);
    };
    // Ten letters, wide ones and ones that reach below the line, in every font: where the name's
    // letters change the screen, every seal that may lie under it is clear.
    for (const char* name : {"Wandsworth", "Quippy Jug"}) {
        for (int font = 0; font < LogoSelect::kFontCount; ++font) {
            logo.fontIndex = font;
            logo.companyName.clear();
            const std::vector<uint32_t> bare = draw();
            logo.companyName = name;
            const std::vector<uint32_t> named = draw();
            ASSERT_EQ(bare.size(), size_t(1024 * 768));
            for (int seal = 0; seal < LogoSelect::kLogoCount; ++seal) {
                Image* picture = company->mIcons[size_t(seal)];
                const std::vector<uint32_t> bits = BitsOf(picture);
                ASSERT_FALSE(bits.empty());
                const int sx = LogoSelect::kCardX + logo.layout3, sy = LogoSelect::kCardY + logo.layout4;
                int inked = 0, covered = 0;
                for (int y = LogoSelect::kCardY; y < LogoSelect::kCardY + 120; ++y)
                    for (int x = 0; x < 1024; ++x) {
                        const size_t at = size_t(y) * 1024 + size_t(x);
                        if (bare[at] == named[at])
                            continue;
                        ++inked;
                        const int px = x - sx, py = y - sy;
                        if (px >= 0 && py >= 0 && px < picture->mWidth && py < picture->mHeight &&
                            (bits[size_t(py * picture->mWidth + px)] >> 24) != 0)
                            ++covered;
                    }
                EXPECT_GT(inked, 100) << name << ", font " << font;
                EXPECT_EQ(covered, 0) << name << ", font " << font << ", seal " << seal;
            }
        }
    }
    // The emblem, drawn at 0.6 of its size at 233, 236, reaches under neither of its arrows.
    for (int emblem = 0; emblem < LogoSelect::kLogoCount; ++emblem) {
        Image* picture = company->mLogos[size_t(emblem)];
        const std::vector<uint32_t> bits = BitsOf(picture);
        ASSERT_FALSE(bits.empty());
        int under = 0;
        for (ButtonWidget* arrow : {company->mArrowButtons[0], company->mArrowButtons[1]})
            for (int y = 0; y < picture->mHeight; ++y)
                for (int x = 0; x < picture->mWidth; ++x) {
                    const double px = 233 + 0.6 * x, py = 236 + 0.6 * y;
                    if ((bits[size_t(y * picture->mWidth + x)] >> 24) != 0 && px >= arrow->mX &&
                        px < arrow->mX + arrow->mWidth && py >= arrow->mY && py < arrow->mY + arrow->mHeight)
                        ++under;
                }
        EXPECT_EQ(under, 0) << "emblem " << emblem;
    }
    delete company;
}

} // namespace
