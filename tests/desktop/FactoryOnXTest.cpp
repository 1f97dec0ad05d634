// The factories on the sample content under Xvfb, driven by the mouse. A player past the tutorial
// stands in Japan with $5200, Japan's factory for sale at $5000, the recipes 1-4 (all English) and
// the materials of recipes 1 and 4 only (4 White Clay, 2 Bone Ash, 1 Clear Glaze, 1 Iron Red).
// The player buys the factory, opens it again, chooses England and blueprint 1 (in colour), then
// blueprint 2 (grey, short of Red Clay), whose Production Machine warns; opens the recipe book,
// the bowl's page, points at its Red Clay, goes back to the grid and closes the book; and leaves
// by the menu question, which saves.
// Screenshots at still moments match the stored pictures; the save file holds Japan's factory
// owned, making product 2, and the money less the price. The controls are found in the game's
// widget listing by their owner and id.
#include "game/shell/PlayerProfile.h"
#include "game/world/BpSelect.h"
#include "game/world/CountryMap.h"
#include "game/world/Factory.h"
#include "game/world/InfoPanel.h"
#include "game/world/MessagePopup.h"
#include "game/world/Pottery.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

using namespace xdesk;

// The country screen's scenery, all of it above the bar but the money box, with the swaying
// blossom over the box's right end and the pulsing glow of the bar's hint arrow.
const std::vector<Mask> kCountry{{0, 0, 1024, 577}, {0, 577, 700, 39}, {820, 577, 204, 39}, {655, 640, 112, 108},
                                 kCalendarMask};
const std::vector<Mask> kStill{kCalendarMask};

using Quor::BpSelect;
using Quor::Factory;
using Quor::Pottery;

// Presses the control, then takes the pointer off it.
void Use(GameOnX& game, const std::string& owner, int id, int parkY = 100)
{
    ASSERT_TRUE(game.Press(owner, id)) << owner << " " << id << " is not on the screen";
    game.Move(1000, parkY);
}

} // namespace

TEST(FactoryOnX, BuyChooseTheBookAndLeaveWithSaving)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = dir.File("run");
    Quor::PlayerProfile player = NewPlayer("Ada");
    player.tutorialStep = Quor::TutorialFinished;
    player.day = 30;
    player.country = 2;
    player.countries[2] = true;
    player.money = 5200;
    for (int id = 1; id <= 4; ++id)
        player.recipes[id] = true;
    player.materials = {{1, 4}, {7, 2}, {22, 1}, {25, 1}};
    player.factories.at(2).secondFlag = true;
    WriteProfiles(home, player);

    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    // The program puts the pointer in the middle as its window comes up: moved once it is there.
    ASSERT_TRUE(game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s)) << game.ErrorOutput();
    game.Move(600, 400);
    ASSERT_EQ(game.WaitFor("desktop/menus/main.png", {kMenuRunPointer, kMenuGreeting}), "") << game.ErrorOutput();
    ASSERT_TRUE(game.IntoTheGame()) << game.ErrorOutput();
    game.Move(1000, 100);
    ASSERT_EQ(game.Still("desktop/factory/japan_5200.png", kCountry), "") << game.ErrorOutput();

    // For sale at $5000; bought, the factory closes and the money shows $200.
    Use(game, "CountryMap", Quor::CountryMap::PLACE_FACTORY);
    Quor::WidgetWatch::Seen c;
    ASSERT_TRUE(game.Find("Factory", Factory::ID_CHOOSE, c));
    EXPECT_EQ(game.Still("desktop/factory/for_sale.png", kStill), "");
    Use(game, "Factory", Factory::ID_CHOOSE);
    ASSERT_TRUE(game.Find("CountryMap", Quor::CountryMap::PLACE_FACTORY, c));
    EXPECT_EQ(game.Still("desktop/factory/japan_200.png", kCountry), "");
    Use(game, "CountryMap", Quor::CountryMap::PLACE_FACTORY);
    ASSERT_TRUE(game.Find("Factory", Factory::ID_MACHINE, c)) << "the factory is not owned";
    EXPECT_EQ(game.Still("desktop/factory/owned.png", kStill), "");

    // The chooser: England, its four blueprints (2 and 3 short, grey), the plate's card, the plate.
    Use(game, "Factory", Factory::ID_CHOOSE);
    EXPECT_EQ(game.Still("desktop/factory/chooser_countries.png", kStill), "");
    Use(game, "BpSelect", BpSelect::ID_COUNTRY + 0);
    ASSERT_TRUE(game.Find("BpSelect", 0, c)) << "no plate";
    EXPECT_EQ(game.Still("desktop/factory/chooser_england.png", kStill), "");
    ASSERT_TRUE(game.PointAt("BpSelect", 0));
    EXPECT_EQ(game.Still("desktop/factory/chooser_card.png", kStill), "");
    Use(game, "BpSelect", 0);
    EXPECT_EQ(game.Still("desktop/factory/making_plates.png", kStill), "");

    // The bowl, short of Red Clay: grey, and the Production Machine refuses.
    Use(game, "Factory", Factory::ID_CHOOSE);
    EXPECT_EQ(game.Still("desktop/factory/chooser_countries_plate.png", kStill), "");
    Use(game, "BpSelect", BpSelect::ID_COUNTRY + 0);
    ASSERT_TRUE(game.Find("BpSelect", 1, c));
    EXPECT_EQ(game.Still("desktop/factory/chooser_england_plate.png", kStill), "");
    Use(game, "BpSelect", 1);
    EXPECT_EQ(game.Still("desktop/factory/making_bowls.png", kStill), "");
    Use(game, "Factory", Factory::ID_MACHINE);
    ASSERT_TRUE(game.Find("Warning", Quor::Warning::ID_FIRST, c)) << "the machine did not refuse";
    EXPECT_EQ(game.Still("desktop/factory/machine_warning.png", kStill), "");
    Use(game, "Warning", Quor::Warning::ID_FIRST);
    EXPECT_EQ(game.Still("desktop/factory/making_bowls.png", kStill), "");

    // The recipe book: the grid, the bowl's page, its Red Clay pointed at, back (a click on the
    // page away from its materials: the page's whole-screen back button under them), closed (a
    // click away from the grid's buttons: the book's whole-screen background, the first of the
    // two controls that close it; the other is its OK).
    Use(game, "InfoPanel", Quor::InfoPanel::ID_RECIPES, 50);
    EXPECT_EQ(game.Still("desktop/factory/book.png", kStill), "");
    Use(game, "Pottery", 2, 50);
    ASSERT_TRUE(game.Find("Pottery", Pottery::ID_MATERIAL + 1, c)) << "no Red Clay on the page";
    EXPECT_EQ(game.Still("desktop/factory/book_bowl.png", kStill), "");
    ASSERT_TRUE(game.PointAt("Pottery", Pottery::ID_MATERIAL + 1));
    EXPECT_EQ(game.Still("desktop/factory/book_bowl_red_clay.png", kStill), "");
    Use(game, "Pottery", Pottery::ID_BACK, 50);
    ASSERT_TRUE(game.Gone("Pottery", Pottery::ID_BACK)) << "the page stays";
    EXPECT_EQ(game.Still("desktop/factory/book.png", kStill), "");
    Use(game, "Pottery", Pottery::ID_CLOSE);
    ASSERT_TRUE(game.Gone("Pottery")) << "the book stays";
    EXPECT_EQ(game.Still("desktop/factory/making_bowls.png", kStill), "");

    EXPECT_EQ(game.QuitFromGame(), 0) << game.ErrorOutput();

    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    EXPECT_EQ(saved.money, 200);
    EXPECT_EQ(saved.day, 30);
    EXPECT_EQ(saved.country, 2);
    const Quor::FactoryState& japan = saved.factories.at(2);
    EXPECT_TRUE(japan.firstFlag);
    EXPECT_EQ(japan.productId, 2);
    EXPECT_EQ(saved.factories.at(0).productId, -1);
    EXPECT_EQ(saved.materials, (std::map<int32_t, int32_t>{{1, 4}, {7, 2}, {22, 1}, {25, 1}}));
}

#endif
