// The company screen on the built pictures: in each of the eight colours the player can pick and
// each of the six fonts, on the eight cards, the lettering sample and the card's name stand out from what lies under
// them as much as the game asks of every text (measured by the text recorder).
#include <gtest/gtest.h>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/shell/PlayerProfile.h"
#include "game/world/LogoSelect.h"
#include "graphics/Graphics.h"
#include "graphics/TextWatch.h"
#include "tests/content/SampleGame.h"

#include <cstdio>
#include <fstream>
#include <string>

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

} // namespace
