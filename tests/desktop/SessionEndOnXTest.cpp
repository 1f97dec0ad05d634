// The game under Xvfb on real files in a temporary folder, asked to end or kept from writing
// what it keeps: a save on the way out that fails holds nothing up once the session ends (the
// program ends with its usual status, and says what was lost in its output), and settings that
// cannot be written are told to the player once, then the game goes on.
#include "game/shell/PopupAccount.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/XInput.h"
#include "tests/desktop/XSession.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace sessionend {

namespace fs = std::filesystem;
using namespace xdesk;

} // namespace sessionend

using namespace sessionend;

// In the game, the profile's file is taken away (a folder with a file in it stands where the
// save must go), and the session ends: the save fails, and the box that says so must not wait
// for OK. The program ends within moments with status 0; the failure is in its output.
TEST(SessionEndOnX, AFailedSaveOnTheWayOutHoldsNothingUp)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    Quor::PlayerProfile player = NewPlayer("Ada");
    player.tutorialStep = Quor::TutorialFinished;
    player.day = 20;
    player.money = 300;
    WriteProfiles(home, player);
    const std::string save = home + "/data/Harrowdale/Tallowmere/P0.dat";
    ASSERT_TRUE(fs::exists(save));

    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    ASSERT_TRUE(game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s)) << game.ErrorOutput();
    ASSERT_TRUE(game.IntoTheGame()) << game.ErrorOutput();
    fs::remove(save);
    fs::create_directories(save + "/in-the-way");
    game.End();
    EXPECT_EQ(game.WaitForExit(60s), 0) << game.ErrorOutput();
    EXPECT_NE(game.ErrorOutput().find("could not be saved"), std::string::npos) << game.ErrorOutput();
    EXPECT_TRUE(fs::is_directory(save + "/in-the-way"));
}

// The settings folder cannot be written (a file stands where it must go): the start says so in
// a box, before the game's window; once answered, the game comes to its first page, and the end
// of the run, whose settings are lost as well, asks nothing more.
TEST(SessionEndOnX, SettingsThatCannotBeSavedAreToldOnce)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    fs::create_directories(home + "/config");
    quortest::WriteFile(home + "/config/SOFTWARE", std::string("in the way"));

    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    const std::string& display = game.Display();
    ASSERT_TRUE(Eventually([&] { return WindowShows(display, "Error"); }, 300s)) << game.ErrorOutput();
    // Kept to be looked at should the test fail.
    int w = 0, h = 0;
    const std::vector<uint32_t> px = XInput::On(display).Screen(&w, &h);
    fs::create_directories(quortest::PicturesFolder());
    quortest::WritePng((quortest::PicturesFolder() / "settings-not-saved.png").string(), px, w, h);
    game.Key("Return");
    EXPECT_TRUE(Eventually([&] { return !WindowShows(display, "Error"); }));
    Quor::WidgetWatch::Seen name;
    ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_NAME_FIELD, name, 300s, "EditWidget"))
        << game.ErrorOutput();
    ASSERT_TRUE(game.CloseWindow());
    EXPECT_EQ(game.WaitForExit(60s), 0) << game.ErrorOutput();
    EXPECT_EQ(quortest::ReadFile(home + "/config/SOFTWARE").size(), 10u);
}

#endif
