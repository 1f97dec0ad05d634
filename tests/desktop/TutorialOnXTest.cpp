// The tutorial on the sample content under Xvfb. A first start on a fresh data folder: the
// player's name typed, the game button, the opening page, the letter page once the letter lies
// in place, the guide's page, the first step with the skip button over England; the skip takes
// the frame away. A second start on a saved game at step 0 leaves at step 3 through the frame's
// menu button and the quit question: the main menu is back and answers clicks, and the save file
// still holds step 0 (the tutorial is saved only once it is finished). A game saved in China
// while the pages a quest's reward opened after the tutorial showed comes back on them; their
// menu button leaves through the game's own question and saves the game on the page, which comes
// back on the next start; they are paged on with Next to the plain country screen, with no Skip
// All on offer, and the game saves the tutorial as finished again. A tutorial played through to
// Frau Keller's hand-in is kept by a close of the window over its award, and by an end signal
// and Alt+F4 on its closing pages: each start after comes back on the closing page, with the
// award and the money the hand-in paid.
#include "game/quests/TutorFrame.h"
#include "game/shell/Award.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/PopupQuit.h"
#include "game/world/CountryMap.h"
#include "game/world/Mission.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

namespace fs = std::filesystem;
using namespace xdesk;
using Quor::PopupQuit;
using Quor::TutorFrame;

// England once the frame is gone: its sky and scenery move. Under the quit question only the
// question is compared, as under the step's box, left of where the tutorial's box lies over it.
const std::string kMoving = "desktop/country/england_moving.png";
const std::vector<Mask> kQuitOverEngland = CountryUnder({{314, 182, 286, 236}});

TEST(TutorialOnX, ANewGameOpensOnTheStoryAndTheSkipTakesTheFrameAway)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    EXPECT_EQ(FirstStartToTheMainMenu(game), "");

    EXPECT_EQ(ThroughTheStoryPages(game), "") << game.ErrorOutput();
    ASSERT_TRUE(game.Press("TutorFrame", TutorFrame::EVENT_SKIP)) << game.ErrorOutput();
    game.Move(20, 740);
    ASSERT_TRUE(game.Gone("TutorFrame"));
    EXPECT_EQ(game.Still("desktop/tutorial/skipped.png", CountryViewMasks(kMoving)), "") << game.ErrorOutput();
    game.Key("alt+F4");
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
}

TEST(TutorialOnX, TheMenuButtonLeavesWithoutSavingTheTutorial)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    Quor::PlayerProfile player;
    player.name = "Ada";
    player.tutorialStep = 0;
    WriteProfiles(home, player);

    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    ASSERT_EQ(SavedStartToTheMainMenu(game), "") << game.ErrorOutput();
    EXPECT_EQ(ThroughTheStoryPages(game), "") << game.ErrorOutput();
    ASSERT_TRUE(game.Press("TutorFrame", TutorFrame::EVENT_MENU)) << game.ErrorOutput();
    Quor::WidgetWatch::Seen control;
    ASSERT_TRUE(game.Find("PopupQuit", PopupQuit::ID_OK, control)) << game.ErrorOutput();
    EXPECT_EQ(game.Still("desktop/tutorial/quit.png", kQuitOverEngland), "") << game.ErrorOutput();
    ASSERT_TRUE(game.Press("PopupQuit", PopupQuit::ID_OK));
    game.Move(600, 400);
    ASSERT_TRUE(game.Find("MainMenu", kMainMenuQuit, control)) << game.ErrorOutput();
    EXPECT_EQ(game.WaitFor("desktop/menus/main.png", {kMenuRunPointer, kMenuGreeting}), "") << game.ErrorOutput();

    // The main menu answers: its quit question, and yes.
    ASSERT_TRUE(game.Press("MainMenu", kMainMenuQuit));
    ASSERT_TRUE(game.Find("PopupQuit", PopupQuit::ID_OK, control)) << game.ErrorOutput();
    EXPECT_EQ(game.Still("desktop/tutorial/menu_quit.png"), "");
    ASSERT_TRUE(game.Press("PopupQuit", PopupQuit::ID_OK));
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();

    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    EXPECT_EQ(saved.name, "Ada");
    EXPECT_EQ(saved.tutorialStep, 0);
}

TEST(TutorialOnX, ThePagesOfAQuestRewardLeadBackToTheCountry)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    Quor::PlayerProfile player = PlayerPastTheTutorial(5);  // in China
    player.tutorialStep = 1100;
    WriteProfiles(home, player);

    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    ASSERT_EQ(SavedStartToTheMainMenu(game), "") << game.ErrorOutput();
    ASSERT_TRUE(game.Press("MainMenu", kMainMenuPlay));
    // Of China under a page only the page's box and the menu button below are compared.
    const std::vector<Mask> underPage = CountryUnder({kTutorBox, {880, 676, 120, 40}});
    ASSERT_TRUE(game.MainMenuGone()) << game.ErrorOutput();
    Quor::WidgetWatch::Seen control;
    ASSERT_TRUE(game.Find("TutorFrame", TutorFrame::EVENT_NEXT, control)) << game.ErrorOutput();
    EXPECT_EQ(game.Still("desktop/tutorial/reward_page1.png", underPage), "") << game.ErrorOutput();
    // The page's menu button asks the game's own question, whose yes saves the game on the page.
    ASSERT_TRUE(game.Press("TutorFrame", TutorFrame::EVENT_MENU));
    ASSERT_TRUE(game.Find("PopupQuit", PopupQuit::ID_OK, control)) << game.ErrorOutput();
    ASSERT_TRUE(game.Shows(kQuestionShown.x, kQuestionShown.y, kQuestionShown.rgb)) << game.ErrorOutput();
    ASSERT_TRUE(game.Press("PopupQuit", PopupQuit::ID_OK));
    ASSERT_TRUE(game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb)) << game.ErrorOutput();
    Quor::PlayerProfile onPage;
    ASSERT_TRUE(ReadSlot0(home, onPage));
    EXPECT_EQ(onPage.tutorialStep, 1100);
    ASSERT_TRUE(game.Press("MainMenu", kMainMenuPlay));
    ASSERT_TRUE(game.MainMenuGone()) << game.ErrorOutput();
    ASSERT_TRUE(game.Find("TutorFrame", TutorFrame::EVENT_NEXT, control)) << game.ErrorOutput();
    EXPECT_EQ(game.WaitFor("desktop/tutorial/reward_page1.png", underPage), "") << game.ErrorOutput();
    // The page just shown again turns on a click only after its half second: clicked until its
    // words change.
    ASSERT_TRUE(game.PressUntilTurned("TutorFrame", TutorFrame::EVENT_NEXT, kTutorWords));
    game.Move(85, 696);  // out of the box, where the country's stored screen has the pointer
    EXPECT_EQ(game.Still("desktop/tutorial/reward_page2.png", underPage), "") << game.ErrorOutput();
    ASSERT_TRUE(game.PressUntil("TutorFrame", TutorFrame::EVENT_NEXT, [&] { return game.Gone("TutorFrame", {}, 10s); }))
        << game.ErrorOutput();
    game.Move(85, 696);
    std::vector<Mask> masks = CountryViewMasks("desktop/country/china_moving.png", {}, 5);
    const std::vector<Mask> lights = CountryLightMasks(5);
    masks.insert(masks.end(), lights.begin(), lights.end());
    masks.push_back({80, 690, 64, 64});  // the pointer
    // China's stored screen is the country run's.
    EXPECT_EQ(game.WaitFor("desktop/country/china.png", masks), "") << game.ErrorOutput();
    EXPECT_EQ(game.QuitFromGame(), 0) << game.ErrorOutput();

    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    EXPECT_EQ(saved.tutorialStep, Quor::TutorialFinished);
    EXPECT_EQ(saved.money, player.money);
}

// A player in Germany with the letter for Frau Keller, at the tutorial's step that sends him to
// her: the first three tutorial quests done and the fourth's first talk.
Quor::PlayerProfile PlayerBeforeTheLastHandIn()
{
    Quor::PlayerProfile player = NewPlayer("Ada");
    player.tutorialStep = 94;
    player.country = 1;
    player.countries[1] = true;
    player.money = 2040;
    for (int quest = 1; quest <= 3; ++quest)
        player.quests[quest] = Quor::QuestState(quest, quest, true, {{0, true}, {1, true}});
    player.quests[4] = Quor::QuestState(4, 4, false, {{0, true}, {1, false}});
    return player;
}

// The money on the head-up display's bar.
const Mask kMoneyOnBar{700, 577, 150, 39};

// The closing page, once the game is started again: its box, and the money on the bar.
std::string ClosingPageAfterAStart(GameOnX& game)
{
    if (SavedStartToTheMainMenu(game) != "" || !game.Press("MainMenu", kMainMenuPlay) || !game.MainMenuGone())
        return "the game did not open";
    Quor::WidgetWatch::Seen control;
    if (!game.Find("TutorFrame", TutorFrame::EVENT_NEXT, control))
        return "no page with Next";
    game.Move(85, 696);
    return game.Still("desktop/tutorial/closing_page.png", CountryUnder({kTutorBox, kMoneyOnBar}));
}

TEST(TutorialOnX, ATutorialPlayedThroughIsKeptWhateverEndsTheGameAtItsEnd)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    WriteProfiles(home, PlayerBeforeTheLastHandIn());
    auto keptAtTheClosingPage = [&](const std::string& when) {
        SCOPED_TRACE(when);
        Quor::PlayerProfile saved;
        ASSERT_TRUE(ReadSlot0(home, saved));
        EXPECT_EQ(saved.tutorialStep, 1000);
        EXPECT_EQ(saved.money, 3040);
        EXPECT_TRUE(saved.awards.count(0) && saved.awards.at(0));
        ASSERT_TRUE(saved.quests.count(4));
        EXPECT_TRUE(saved.quests.at(4).finished);
    };
    {
        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());
        ASSERT_EQ(SavedStartToTheMainMenu(game), "") << game.ErrorOutput();
        ASSERT_TRUE(game.Press("MainMenu", kMainMenuPlay));
        ASSERT_TRUE(game.MainMenuGone()) << game.ErrorOutput();
        // Frau Keller at the Mission House takes the letter; the award screen shows the medal.
        // A click that comes before the step has shown a moment is not taken: clicked again.
        Quor::WidgetWatch::Seen control;
        ASSERT_TRUE(game.PressUntil("CountryMap", Quor::CountryMap::PLACE_MISSION,
                                    [&] { return game.Find("Mission", Quor::Mission::ID_OK, control, 5s); }))
            << game.ErrorOutput();
        ASSERT_TRUE(game.Press("Mission", Quor::Mission::ID_OK)) << game.ErrorOutput();
        ASSERT_TRUE(Eventually([&] {
            if (game.Find("Award", Quor::Award::ID_CLOSE, control, 2s))
                return true;
            game.Press("Mission", Quor::Mission::ID_OK, "ButtonWidget", 2s);
            return false;
        })) << "no award screen " << game.ErrorOutput();
        ASSERT_TRUE(game.CloseWindow());
        EXPECT_EQ(game.WaitForExit(60s), 0) << game.ErrorOutput();
    }
    keptAtTheClosingPage("closed over the award screen");
    {
        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());
        EXPECT_EQ(ClosingPageAfterAStart(game), "") << game.ErrorOutput();
        game.End();
        EXPECT_EQ(game.WaitForExit(60s), 0) << game.ErrorOutput();
    }
    keptAtTheClosingPage("ended by a signal on the closing page");
    {
        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());
        EXPECT_EQ(ClosingPageAfterAStart(game), "") << game.ErrorOutput();
        game.Key("alt+F4");
        EXPECT_EQ(game.WaitForExit(60s), 0) << game.ErrorOutput();
    }
    keptAtTheClosingPage("Alt+F4 on the closing page");
}

} // namespace

#endif
