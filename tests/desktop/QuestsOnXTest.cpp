// A quest played through on the sample content under Xvfb, driven with the mouse: a player past
// the tutorial, in England with ten Sunrise Plates, meets Old Sam in the cellar, who offers his
// quest; it is accepted (the cellar opens after), the open-quest list shows it with its details;
// back with Sam the plates are handed in under the fireworks, the two reward screens are
// confirmed once each stands whole, and the player goes back to the main menu, which saves. The save file then holds
// the quest finished, the $1500 and the recipe paid and the plates gone. The game closed while a
// card waits keeps the same. Screenshots at still moments match the stored pictures (the
// calendar's flip and the scenery masked). The controls are found in the game's widget listing by
// their owner and id.
#include "game/quests/MissionFull.h"
#include "game/quests/MissionReward.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/PopupQuit.h"
#include "game/world/Cellar.h"
#include "game/world/CountryMap.h"
#include "game/world/InfoPanel.h"
#include "game/world/Mission.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

namespace fs = std::filesystem;
using namespace xdesk;

constexpr int kQuest = 5;  // Old Sam's plates: accept, deliver ten plates, bring them

// The calendar's animated corner of the bar.
const Mask kCalendar{0, 744, 240, 24};
// The money effect of the $1500, which may still fade beside the next reward card.
const Mask kMoneyEffect{640, 460, 160, 130};
// The money on the bar, which reaches up into the scene.
const Mask kMoney{702, 578, 146, 28};
// The country scene above the bar: its sky, scenery and characters move.
const Mask kScene{0, 0, 1024, 616};
// The arrow that points at the recipe book for a while after a recipe is won: it comes and goes
// by the clock.
const Mask kRecipeHint{0, 500, 100, 115};
// The scene around the quest detail panel, which shows through its dimmed surroundings and
// through the soft outer pixels of the panel's rim.
const std::vector<Mask> kAroundDetails = {{0, 0, 206, 616}, {818, 0, 206, 616}, {203, 0, 618, 44}, {203, 596, 618, 20},
                                          kCalendar};

Quor::PlayerProfile Player()
{
    Quor::PlayerProfile p;
    p.name = "Ada";
    p.tutorialStep = Quor::TutorialFinished;
    p.money = 2000;
    p.day = 9;
    p.country = 0;
    p.buyFactor = p.sellFactor = 1.0;
    for (int country = 0; country < 8; ++country)
        p.countries[country] = country == 0;
    p.factories[0] = Quor::FactoryState{0, -1, true, false};
    p.recipes[1] = true;
    p.stock = {{1, 1, 1, 10}};
    p.quests[4] = Quor::QuestState(4, 4, true, {{0, true}, {1, true}, {2, true}});
    p.quests[kQuest] = Quor::QuestState(kQuest, kQuest, false, {{0, false}, {1, false}, {2, false}});
    return p;
}

// Presses the control, then parks the pointer where it covers no control.
void Use(GameOnX& game, const std::string& owner, int id, int parkX = 900, int parkY = 200)
{
    ASSERT_TRUE(game.Press(owner, id)) << owner << " " << id << " is not on the screen";
    game.Move(parkX, parkY);
}

} // namespace

TEST(QuestsOnX, OldSamsPlatesFromTheOfferToTheRewards)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    WriteProfiles(home, Player());
    {
        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());

        // The main menu, then the game on England.
        EXPECT_EQ(game.WaitFor("desktop/menus/main.png", {kMenuRunPointer, kMenuGreeting}, 300s), "") << game.ErrorOutput();
        ASSERT_TRUE(game.IntoTheGame());
        game.Move(600, 600);
        EXPECT_EQ(game.Still("desktop/quests/england.png", {kScene, kCalendar}), "") << game.ErrorOutput();

        // The cellar: Sam offers the quest; OK accepts it, and his next speech follows.
        Use(game, "CountryMap", Quor::CountryMap::PLACE_CELLAR);
        Quor::WidgetWatch::Seen control;
        ASSERT_TRUE(game.Find("Mission", Quor::Mission::ID_CLOSE, control)) << "no offer";
        EXPECT_EQ(game.Still("desktop/quests/offer.png", {kCalendar}), "");
        Use(game, "Mission", Quor::Mission::ID_OK);
        EXPECT_EQ(game.Still("desktop/quests/accepted.png", {kCalendar}), "");
        // Next turns to his second page, on the Production Machine; OK ends the talk; the place
        // screen slides out and the cellar itself opens. Its exit leads back to England.
        Use(game, "Mission", Quor::Mission::ID_NEXT);
        Use(game, "Mission", Quor::Mission::ID_OK);
        ASSERT_TRUE(game.Find("Cellar", Quor::Cellar::ID_EXIT, control));
        // The first slot's quantity field has the focus: its caret blinks.
        EXPECT_EQ(game.Still("desktop/quests/cellar.png", {kCalendar, {75, 320, 53, 20}}), "");
        Use(game, "Cellar", Quor::Cellar::ID_EXIT);
        ASSERT_TRUE(game.Find("MissionTarget", kQuest, control)) << "the quest is not listed";

        // The quest list on the bar: the quest and its next step; its details, and OK.
        EXPECT_EQ(game.Still("desktop/quests/list.png", {kScene, kCalendar}), "");
        Use(game, "MissionTarget", kQuest, 900, 120);
        EXPECT_EQ(game.Still("desktop/quests/details.png", kAroundDetails), "");
        Use(game, "MissionFull", Quor::MissionFull::ID_OK);
        EXPECT_EQ(game.Still("desktop/quests/list.png", {kScene, kCalendar}), "");

        // Sam again: the plates; OK launches the fireworks and hands them in, then he goes on.
        Use(game, "CountryMap", Quor::CountryMap::PLACE_CELLAR);
        EXPECT_EQ(game.Still("desktop/quests/report.png", {kCalendar}), "");
        Use(game, "Mission", Quor::Mission::ID_OK);
        EXPECT_EQ(game.Still("desktop/quests/handed_in.png", {kCalendar}), "");
        // OK: the reward screens, each clicked once its card stands whole on the screen. The
        // first pays the $1500; the mouse on its OK shows the hover picture and the hand. Then
        // the recipe.
        Use(game, "Mission", Quor::Mission::ID_OK);
        ASSERT_TRUE(game.Find("MissionReward", Quor::MissionReward::ID_OK, control));
        EXPECT_EQ(game.Still("desktop/quests/reward_money.png", {kCalendar}), "");
        game.Move(control.mRect.mX + control.mRect.mWidth / 2, control.mRect.mY + control.mRect.mHeight / 2);
        EXPECT_EQ(game.Still("desktop/quests/reward_money_hover.png", {kCalendar}), "");
        Use(game, "MissionReward", Quor::MissionReward::ID_OK);
        EXPECT_EQ(game.Still("desktop/quests/reward_recipe.png", {kCalendar, kMoneyEffect}), "");
        Use(game, "MissionReward", Quor::MissionReward::ID_OK);
        ASSERT_TRUE(game.Find("Cellar", Quor::Cellar::ID_EXIT, control));
        EXPECT_EQ(game.Still("desktop/quests/cellar_after.png", {kCalendar, kRecipeHint}), "");
        Use(game, "Cellar", Quor::Cellar::ID_EXIT);
        ASSERT_TRUE(Eventually([&] {
            const std::vector<Quor::WidgetWatch::Seen> controls = game.Controls();
            return std::none_of(controls.begin(), controls.end(),
                                [](const Quor::WidgetWatch::Seen& c) { return c.mOwner == "MissionTarget"; });
        })) << "the finished quest is still listed";
        EXPECT_EQ(game.Still("desktop/quests/list_empty.png", {kScene, kCalendar}), "");

        // The menu question, Yes: the main menu (the profile is saved); then its own quit.
        ASSERT_TRUE(game.Press("InfoPanel", Quor::InfoPanel::ID_MENU));
        Use(game, "PopupQuit", Quor::PopupQuit::ID_OK, 600, 400);
        ASSERT_TRUE(game.Find("MainMenu", kMainMenuQuit, control));
        EXPECT_EQ(game.WaitFor("desktop/menus/main.png", {kMenuRunPointer, kMenuGreeting}), "");
        ASSERT_TRUE(game.Press("MainMenu", kMainMenuQuit));
        ASSERT_TRUE(game.Press("PopupQuit", Quor::PopupQuit::ID_OK));
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
    }

    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    ASSERT_TRUE(saved.quests.count(kQuest));
    EXPECT_TRUE(saved.quests.at(kQuest).finished);
    EXPECT_EQ(saved.money, 2000 + 1500);
    EXPECT_TRUE(saved.recipes.count(5) && saved.recipes.at(5));
    int plates = 0;
    for (const Quor::StockItem& item : saved.stock)
        if (item.productId == 1)
            plates += item.quantity;
    EXPECT_EQ(plates, 0);
}

namespace {

using namespace xdesk;

// The game ended while a reward card of Old Sam's hand-in waits for its OK, by the window's close
// box at the first card ($1500) or by Alt+F4 at the second (the recipe, the $1500 confirmed):
// the save holds the quest finished with the plates gone and both rewards paid, and the game
// started again shows the money on the bar.
void CloseWhileACardWaits(bool altF4, int cardsConfirmed)
{
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    Quor::PlayerProfile player = Player();
    // Accepted, and the ten plates held.
    player.quests[kQuest].targets[0] = player.quests[kQuest].targets[1] = true;
    WriteProfiles(home, player);
    {
        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());
        ASSERT_TRUE(game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s)) << game.ErrorOutput();
        ASSERT_TRUE(game.IntoTheGame()) << game.ErrorOutput();
        // Sam takes the plates under the fireworks (his OK gone meanwhile); his next words, OK,
        // and the first card.
        Use(game, "CountryMap", Quor::CountryMap::PLACE_CELLAR);
        Use(game, "Mission", Quor::Mission::ID_OK);
        ASSERT_TRUE(game.Gone("Mission", Quor::Mission::ID_OK));
        Use(game, "Mission", Quor::Mission::ID_OK);
        Quor::WidgetWatch::Seen control;
        for (int card = 0; card < cardsConfirmed; ++card)
            Use(game, "MissionReward", Quor::MissionReward::ID_OK);
        ASSERT_TRUE(game.Find("MissionReward", Quor::MissionReward::ID_OK, control)) << "no card waits";
        if (altF4)
            game.Key("alt+F4");
        else
            ASSERT_TRUE(game.CloseWindow());
        EXPECT_EQ(game.WaitForExit(60s), 0) << game.ErrorOutput();
    }

    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    ASSERT_TRUE(saved.quests.count(kQuest));
    ASSERT_TRUE(saved.quests.at(kQuest).finished);
    ASSERT_EQ(saved.stock, std::vector<Quor::StockItem>{});
    EXPECT_EQ(saved.money, 2000 + 1500);
    EXPECT_TRUE(saved.recipes.count(5) && saved.recipes.at(5));

    GameOnX again(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(again.Up());
    ASSERT_TRUE(again.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s)) << again.ErrorOutput();
    ASSERT_TRUE(again.IntoTheGame()) << again.ErrorOutput();
    again.Move(600, 600);
    // The bar below the scene, and the money on it.
    std::vector<Mask> masks = MaskAllBut({0, 0, 1024, 616}, {kMoney});
    masks.push_back(kCalendar);
    EXPECT_EQ(again.Still("desktop/quests/restarted.png", masks), "") << again.ErrorOutput();
    EXPECT_EQ(again.QuitFromGame(), 0) << again.ErrorOutput();
}

} // namespace

TEST(QuestsOnX, TheCloseBoxAtTheFirstRewardCardKeepsEveryReward)
{
    SKIP_WITHOUT_X_TOOLS();
    CloseWhileACardWaits(false, 0);
}

TEST(QuestsOnX, AltF4BetweenTwoRewardCardsKeepsEveryReward)
{
    SKIP_WITHOUT_X_TOOLS();
    CloseWhileACardWaits(true, 1);
}

#endif
