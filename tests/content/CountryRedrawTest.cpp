// A country screen left alone draws again only where its scenery, sky, bar or note changed. On the
// sample content, each frame so drawn must be the frame drawn whole: a part left out, or a picture
// cut by a part's edge, would leave a stale or torn picture behind on the player's screen. The
// same holds under a reward screen or a popup, whose dimming covers the whole scene.
#include <gtest/gtest.h>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/shell/GameApp.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/PopupHelp.h"
#include "game/world/CountryMap.h"
#include "game/world/GamePhase.h"
#include "game/world/GetReward.h"
#include "game/world/InfoPanel.h"
#include "game/world/RewardView.h"
#include "tests/content/SampleGame.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

using namespace Quor;

namespace {

std::vector<uint32_t> Pixels(Image* screen)
{
    auto* image = dynamic_cast<MemoryImage*>(screen);
    const uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits == nullptr)
        return {};
    return std::vector<uint32_t>(bits, bits + size_t(screen->mWidth) * size_t(screen->mHeight));
}

class CountryRedraw : public quortest::SampleGameTest {
protected:
    // The game screen of a country in a widget manager of its own, its bar shown, past its
    // fade-in.
    void Open(int country)
    {
        game->GetCurrentProfile().country = country;
        manager = std::make_unique<WidgetManager>(game.get());
        manager->SetMouseMapping(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
        manager->mImage = game->mDdInterface->GetScreenImage();
        ASSERT_NE(manager->mImage, nullptr);
        phase = new GamePhase(game.get());
        phase->Resize(0, 0, 1024, 768);
        manager->AddWidget(phase);
        auto* bar = dynamic_cast<InfoPanel*>(phase->mPanels[PANEL_INFO]);
        ASSERT_NE(bar, nullptr);
        if (!bar->IsShown())
            bar->SetShown(true);
        for (int i = 0; i < 200; ++i)
            Update();
        manager->DrawScreen();
    }
    void Close()
    {
        manager->RemoveWidget(phase);
        delete phase;
        phase = nullptr;
        manager.reset();
    }
    void Update()
    {
        game->mUpdateCount += 1;
        manager->UpdateFrame();
    }
    // Draws what changed since the last frame, then the whole screen again: the frames must be
    // one. True when the frame was drawn in parts.
    bool PartsAreTheWhole(int frame)
    {
        manager->DrawScreen();
        const std::vector<Rect> parts = manager->mDrawnAreas;
        const std::vector<uint32_t> drawn = Pixels(manager->mImage);
        phase->SetDirty();
        manager->DrawScreen();
        const std::vector<uint32_t> whole = Pixels(manager->mImage);
        EXPECT_EQ(drawn.size(), whole.size());
        if (drawn != whole) {
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < drawn.size() && i < whole.size(); ++i)
                if (drawn[i] != whole[i] && differ++ == 0)
                    first = i;
            ADD_FAILURE() << "frame " << frame << ": " << differ << " pixels differ, the first at " << first % 1024 << ","
                          << first / 1024;
        }
        bool inParts = !parts.empty();
        for (const Rect& part : parts)
            inParts = inParts && part != Rect(0, 0, 1024, 768);
        return inParts;
    }

    std::unique_ptr<WidgetManager> manager;
    GamePhase* phase = nullptr;
};

TEST_F(CountryRedraw, EveryFrameDrawnInPartsIsTheFrameDrawnWhole)
{
    for (int country = 0; country < 8; ++country) {
        SCOPED_TRACE("country " + std::to_string(country));
        Open(country);
        // With a note coming up over the bar half way.
        int partFrames = 0;
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 20)
                phase->ShowNote("Cellar", 200, 600);
            Update();
            Update();
            partFrames += PartsAreTheWhole(frame) ? 1 : 0;
        }
        // Big pieces move over most of the view in some countries, but none is drawn whole each
        // time.
        EXPECT_GT(partFrames, 30);
        Close();
    }
}

// A reward screen (a child of the game screen) and a popup over it (a screen of its own) each dim
// the whole scene under their card while the scenery goes on moving: no part of the scene may come
// through undimmed or dimmed twice, while the card grows nor once it stands.
TEST_F(CountryRedraw, TheSceneStaysDimmedUnderARewardAndAPopup)
{
    Open(1);
    game->mActive = true;
    auto* reward = new GetReward(phase);
    reward->Resize(0, 0, 1024, 768);
    ASSERT_TRUE(reward->AddReward({REWARD_MONEY, 100}));
    phase->AddWidget(reward);
    for (int frame = 0; frame < 40; ++frame) {
        Update();
        Update();
        reward->Tick(0.02);
        PartsAreTheWhole(frame);
    }
    EXPECT_FALSE(reward->mFadingIn);
    phase->RemoveWidget(reward);
    delete reward;

    auto* help = new PopupHelp(game.get());
    help->Resize(0, 0, 1024, 768);
    manager->AddWidget(help);
    for (int frame = 0; frame < 40; ++frame) {
        Update();
        Update();
        PartsAreTheWhole(frame);
    }
    EXPECT_FALSE(help->mFadingIn);
    manager->RemoveWidget(help);
    delete help;
    Close();
}

} // namespace
