// A country screen left alone draws again only where its scenery, sky, bar or note changed. On the
// sample content, each frame so drawn must be the frame drawn whole: a part left out, or a picture
// cut by a part's edge, would leave a stale or torn picture behind on the player's screen.
#include <gtest/gtest.h>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/shell/GameApp.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/CountryMap.h"
#include "game/world/GamePhase.h"
#include "game/world/InfoPanel.h"
#include "resources/PakInterface.h"
#include "tests/support/TestSupport.h"
#include "widgets/WidgetManager.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Quor;

namespace {

class SampleGame : public GameApp {
public:
    explicit SampleGame(const std::string& folder)
    {
        mCmdLineParsed = true;
        mOnlyAllowOneCopyToRun = false;
        mWindowed = true;
        mChangeDirTo = folder;
    }
    void Popup(const std::string& text) override { mLastPopup = text; }
    std::string mLastPopup;
};

std::vector<uint32_t> Pixels(Image* screen)
{
    auto* image = dynamic_cast<MemoryImage*>(screen);
    const uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits == nullptr)
        return {};
    return std::vector<uint32_t>(bits, bits + size_t(screen->mWidth) * size_t(screen->mHeight));
}

TEST(CountryRedraw, EveryFrameDrawnInPartsIsTheFrameDrawnWhole)
{
    quortest::TempDir dir;
    for (const char* sub : {"config", "data", "runtime"})
        std::filesystem::create_directories(dir.Path() / sub);
    setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir.Path() / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir.Path() / "runtime").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("QUOR_NO_3D", "1", 1);
    SampleGame game(dir.Path().string());
    PakInterface* pak = GetPakInterface();
    ASSERT_TRUE(pak->AddPakFile(std::string(QUOR_BINARY_DIR) + "/main.pak")) << pak->mError;
    game.Init();
    ASSERT_TRUE(game.mInitialized && !game.mShutdown) << game.mLastPopup;
    ASSERT_TRUE(game.LoadGroupInForeground("Fx", &BindFxResources)) << game.mLastPopup;
    ASSERT_TRUE(game.fxDefs || game.LoadGameData()) << game.mLastPopup;
    PlayerProfile& player = game.GetCurrentProfile();
    player.tutorialStep = TutorialFinished;
    player.money = 100000; // no rescue popup
    game.mHasFocus = true;
    ASSERT_NE(game.mDdInterface, nullptr);

    for (int country = 0; country < 8; ++country) {
        SCOPED_TRACE("country " + std::to_string(country));
        player.country = country;
        WidgetManager manager(&game);
        manager.SetMouseMapping(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
        manager.mImage = game.mDdInterface->GetScreenImage();
        ASSERT_NE(manager.mImage, nullptr);
        auto* phase = new GamePhase(&game);
        phase->Resize(0, 0, 1024, 768);
        manager.AddWidget(phase);
        auto* bar = dynamic_cast<InfoPanel*>(phase->mPanels[PANEL_INFO]);
        ASSERT_NE(bar, nullptr);
        if (!bar->IsShown())
            bar->SetShown(true);
        // Past the fade-in, with a note coming up over the bar half way.
        for (int i = 0; i < 200; ++i) {
            game.mUpdateCount += 1;
            manager.UpdateFrame();
        }
        manager.DrawScreen();
        int partFrames = 0;
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 20)
                phase->ShowNote("Cellar", 200, 600);
            game.mUpdateCount += 2;
            manager.UpdateFrame();
            manager.UpdateFrame();
            manager.DrawScreen();
            const std::vector<Rect> parts = manager.mDrawnAreas;
            const std::vector<uint32_t> drawn = Pixels(manager.mImage);
            phase->SetDirty();
            manager.DrawScreen();
            const std::vector<uint32_t> whole = Pixels(manager.mImage);
            ASSERT_EQ(drawn.size(), whole.size());
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < drawn.size(); ++i)
                if (drawn[i] != whole[i] && differ++ == 0)
                    first = i;
            ASSERT_EQ(differ, 0u) << "frame " << frame << ": first at " << first % 1024 << "," << first / 1024;
            bool inParts = !parts.empty();
            for (const Rect& part : parts)
                inParts = inParts && part != Rect(0, 0, 1024, 768);
            partFrames += inParts ? 1 : 0;
        }
        // Big pieces move over most of the view in some countries, but none is drawn whole each
        // time.
        EXPECT_GT(partFrames, 30);
        manager.RemoveWidget(phase);
        delete phase;
    }
}

} // namespace
