// The game started on the built content for the content tests.
#include "tests/content/SampleGame.h"

#include <cstdlib>
#include <filesystem>

#include "game/shell/PlayerProfile.h"
#include "game/shell/ResourceBinding.h"
#include "resources/PakInterface.h"

namespace quortest {

SampleGame::SampleGame(const std::string& folder)
{
    mCmdLineParsed = true;
    mOnlyAllowOneCopyToRun = false;
    mWindowed = true;
    mChangeDirTo = folder;
}

void SampleGameTest::SetUp()
{
    for (const char* sub : {"config", "data", "runtime"})
        std::filesystem::create_directories(mDir.Path() / sub);
    // The config, data and runtime folders, and SDL's dummy drivers, are set before the game is
    // made and started, so Init creates its folders in the scratch folder.
    setenv("XDG_CONFIG_HOME", (mDir.Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (mDir.Path() / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (mDir.Path() / "runtime").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("QUOR_NO_3D", "1", 1);
    game = std::make_unique<SampleGame>(mDir.Path().string());
    Quor::PakInterface* pak = Quor::GetPakInterface();
    // The archive is added before Init so that startup and the group loads below read from
    // main.pak; on failure the message shows the archive's error text.
    ASSERT_TRUE(pak->AddPakFile(std::string(QUOR_BINARY_DIR) + "/main.pak")) << pak->mError;
    game->Init();
    ASSERT_TRUE(game->mInitialized && !game->mShutdown) << game->mLastPopup;
    ASSERT_TRUE(game->LoadGroupInForeground("Fx", &Quor::BindFxResources)) << game->mLastPopup;
    // The game data is loaded here only when the effect definitions were not already filled during
    // the steps above.
    ASSERT_TRUE(game->fxDefs || game->LoadGameData()) << game->mLastPopup;
    Quor::PlayerProfile& player = game->GetCurrentProfile();
    player.tutorialStep = Quor::TutorialFinished;
    player.money = 100000; // no rescue popup
    game->mHasFocus = true;
    // Tests that draw need the display interface that Init set up.
    ASSERT_NE(game->mDdInterface, nullptr);
}

} // namespace quortest
