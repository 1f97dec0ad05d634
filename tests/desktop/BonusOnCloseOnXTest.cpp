// A mini-game's bonus outlives the window closed over its popup, on the sample content under
// Xvfb: a player past the tutorial in England, the plate chosen in the factory, plays Glaze
// Selection (then, on a new home, Refine Shaping) to a perfect end, clicks the end button under
// the result and, with the bonus popup and its OK on the screen, closes the window as a window
// manager's close button does. The save file then holds the perfect rating and the bonus, and the
// next start of the program shows the money with the bonus on the bar.
// The game runs on the test's X server in a child of the test program, so that the test can reach
// the perfect end at once: it opens the game from the main menu's and the factory's own handlers
// and ends the game's play as a perfect one (for Refine Shaping with 100 seconds left on its
// clock, a time bonus of $100). The end button and the window's close go through the X server.
#include "game/minigames/MgSkeleton.h"
#include "game/minigames/MgUi.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"
#include "game/shell/PlayerProfile.h"
#include "game/world/Factory.h"
#include "game/world/GamePhase.h"
#include "game/world/GetReward.h"
#include "resources/PakInterface.h"
#include "widgets/ButtonWidget.h"
#include "tests/desktop/GameOnDisplay.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/XInput.h"
#include "tests/support/TellingApp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#if defined(GAME_TOOL) && defined(CLOSE_WINDOW_TOOL)

namespace {

using namespace xdesk;

// The money box of the head-up display.
constexpr Mask kMoneyBox{700, 577, 150, 39};

// A player past the tutorial in England, whose factory makes the plate (product 1).
Quor::PlayerProfile PlayerWithThePlate()
{
    Quor::PlayerProfile player = PlayerPastTheTutorial(0);
    player.recipes[1] = true;
    player.miniGameOpen1 = player.miniGameOpen2 = true;
    player.factories[0] = Quor::FactoryState{0, 1, true, false};
    player.production = {Quor::ProductionRecord{0, 1, 1, 1, 0}};
    return player;
}

// Where a click lands on the control: its middle, on the screen.
void ClickOn(const std::string& display, Quor::Widget& control)
{
    const Quor::Point at = control.GetAbsPos();
    XInput& input = XInput::On(display);
    input.Move(at.mX + control.mWidth / 2, at.mY + control.mHeight / 2);
    input.Click(1);
}

struct Bonus {
    int game;                  // the mini-game's number
    const char* golden;        // the start after: the bar with the money
    int winnings;
};

void PrintTo(const Bonus& bonus, std::ostream* out)
{
    *out << "mini-game " << bonus.game << ", $" << bonus.winnings << ", " << bonus.golden;
}

class BonusOnCloseOnX : public ::testing::TestWithParam<Bonus> {};

TEST_P(BonusOnCloseOnX, TheBonusOutlivesTheWindowClosedOverItsPopup)
{
    SKIP_WITHOUT_X_TOOLS();
    const Bonus& bonus = GetParam();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    const Quor::PlayerProfile player = PlayerWithThePlate();
    WriteProfiles(home, player);
    {
        GameOnX x("", GameFolder(), home);
        ASSERT_TRUE(x.ServerUp());
        const std::string report = dir.File("report.txt");
        const int status = RunInChild([&] {
            std::ofstream out(report, std::ios::trunc);
            auto* game = new GameOnDisplay(x.Environment());
            game->Init();
            enum { MENU, GAME, PLAY, RESULT, POPUP, CLOSING } stage = MENU;
            int clickedAt = 0;
            game->mOnUpdate = [&](GameOnDisplay& g) {
                auto* phase = dynamic_cast<Quor::GamePhase*>(g.screens[Quor::SCREEN_GAME]);
                auto* host = phase ? dynamic_cast<Quor::MgUi*>(phase->mPanels[Quor::PANEL_MINI_GAME]) : nullptr;
                Quor::MgSkeleton* played = host ? host->mGame : nullptr;
                switch (stage) {
                case MENU:
                    if (auto* menu = dynamic_cast<Quor::MainMenu*>(g.screens[Quor::SCREEN_MAIN_MENU]);
                        menu != nullptr && g.mLoadingThreadCompleted) {
                        menu->ButtonDepress(kMainMenuPlay);
                        stage = GAME;
                    }
                    break;
                case GAME:
                    if (phase != nullptr && phase->mPanels[Quor::PANEL_INFO] != nullptr) {
                        Quor::Factory::StartMiniGame(phase, bonus.game);
                        stage = PLAY;
                    }
                    break;
                case PLAY:
                    if (played != nullptr && played->mStarted) {
                        host->mCountdown = 100.0;
                        played->StopGame();
                        out << "rating set " << played->HasEndedPlay() << '\n';
                        stage = RESULT;
                    }
                    break;
                case RESULT:
                    // The end button under the result, clicked again while no popup comes.
                    if (played != nullptr && played->BonusShown()) {
                        stage = POPUP;
                    } else if (played != nullptr && played->mFinished && host->mEndButton->mParent != nullptr &&
                               g.mUpdateCount - clickedAt > 50) {
                        clickedAt = g.mUpdateCount;
                        ClickOn(x.Display(), *host->mEndButton);
                    }
                    break;
                case POPUP: {
                    // The popup stands with its OK: the window's close button, as the window
                    // manager sends it.
                    bool okShown = false;
                    for (Quor::Widget* widget : phase->mWidgets)
                        if (auto* reward = dynamic_cast<Quor::GetReward*>(widget))
                            okShown = okShown || reward->mOkButton->mParent != nullptr;
                    if (!okShown)
                        break;
                    out << "winnings " << host->mWinnings << " money " << g.GetCurrentProfile().money << '\n';
                    stage = CLOSING;
                    XRun(x.Display(), std::string(CLOSE_WINDOW_TOOL) + " '" GAME_WINDOW_TITLE "'");
                    break;
                }
                case CLOSING:
                    break;
                }
            };
            game->Start();
            out << "stage " << int(stage) << '\n';
            delete game;
            return 0;
        }, 300s);
        const std::string run = ReadText(report);
        ASSERT_EQ(status, 0) << run;
        EXPECT_NE(run.find("winnings " + std::to_string(bonus.winnings) + " money " +
                           std::to_string(player.money + bonus.winnings) + "\n"),
                  std::string::npos)
            << run;
        EXPECT_NE(run.find("stage 5\n"), std::string::npos) << run;
    }
    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    EXPECT_EQ(saved.money, player.money + bonus.winnings);
    const Quor::ProductionRecord* record = saved.FindProductRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(bonus.game == Quor::MINI_GAME_GLAZE ? record->rating2 : record->rating1, 3);

    // The next start: the bar shows the money with the bonus.
    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    ASSERT_TRUE(game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s)) << game.ErrorOutput();
    ASSERT_TRUE(game.IntoTheGame()) << game.ErrorOutput();
    game.Move(600, 300);
    EXPECT_EQ(game.Still(bonus.golden, CountryUnder({kMoneyBox})), "") << game.ErrorOutput();
    ASSERT_TRUE(game.CloseWindow());
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
}

// Glaze Selection pays $100 a chance left (a perfect end keeps all three); Refine Shaping $1 a
// second left on its clock.
INSTANTIATE_TEST_SUITE_P(Games, BonusOnCloseOnX,
                         ::testing::Values(Bonus{Quor::MINI_GAME_GLAZE, "desktop/minigames/bonus-kept-glaze.png", 300},
                                           Bonus{Quor::MINI_GAME_PUZZLE, "desktop/minigames/bonus-kept-shaping.png", 100}),
                         [](const ::testing::TestParamInfo<Bonus>& info) {
                             return info.param.game == Quor::MINI_GAME_GLAZE ? std::string("GlazeSelection")
                                                                             : std::string("RefineShaping");
                         });

} // namespace

#endif
