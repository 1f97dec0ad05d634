// The three mini-games a factory opens, on the sample content under Xvfb, as a new player meets
// them: a first start, the tutorial skipped, 5 Clear Glaze bought for the plate, England's
// factory with blueprint 1 chosen, then the
// Production Machine (the ready sign, in play, the quit question cancelled, in play again, the
// question confirmed), Refine Shaping (the ready sign with clock and wheels standing, in play,
// left through the question) and Glaze Selection (the required glaze, the dealt board, left
// likewise), each time back at the factory with the head-up display and the rate unchanged;
// then the game is left through the menus and the save file holds what the player did.
// Screenshots at still moments match stored pictures with the moving parts masked. The moments
// inside a game's first seconds (a ready sign, the first moment of play, the required glaze,
// the board) are reached with the framework's debug keys: F10 stops the game, each further F10
// runs one update and draws it; Shift+F10 lets it run again, and Ctrl+F10 slows it to a
// quarter, which keeps the Machine's first rows from entering it while the screenshots are
// taken on a loaded machine.
#include "game/minigames/MgUi.h"
#include "game/quests/TutorFrame.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/PopupQuit.h"
#include "game/world/BpSelect.h"
#include "game/world/CountryMap.h"
#include "game/world/Factory.h"
#include "game/world/InfoPanel.h"
#include "game/world/Mission.h"
#include "game/world/TradePanel.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

namespace fs = std::filesystem;
using namespace xdesk;
using Quor::CountryMap;
using Quor::Factory;
using Quor::MgUi;
using Quor::PopupQuit;
using Quor::TradePanel;

// Presses the control; the test stops when it is not on the screen.
#define PRESS(game, owner, ...) \
    ASSERT_TRUE((game).Press(owner, __VA_ARGS__)) << owner << " " << #__VA_ARGS__ << " is not on the screen"

// Asserts that the control of the owner and id is on the screen.
#define SHOWN(game, owner, id)                                                          \
    do {                                                                                \
        Quor::WidgetWatch::Seen shown;                                                  \
        ASSERT_TRUE((game).Find(owner, id, shown)) << owner << " " << #id << " is not on the screen"; \
    } while (false)

std::string Keys(const std::string& key, int count)
{
    std::string keys;
    for (int i = 0; i < count; ++i)
        keys += " " + key;
    return keys;
}

// With the game stopped in single steps: `from` updates at once (never more are run than keys
// pressed), then ten at a time until the screen shows the stored picture, so that no moment
// longer than ten updates is stepped over. With QUOR_UPDATE_GOLDEN, `at` updates and the
// picture is stored.
std::string StepTo(GameOnX& game, const std::string& golden, const std::vector<Mask>& masks, int from, int at)
{
    if (std::getenv("QUOR_UPDATE_GOLDEN") != nullptr) {
        // Presses that come faster than the program's frames make one step: slow enough here
        // that the stored moment is the one meant.
        game.Key(Keys("F10", at), 100ms);
        return game.Still(golden, masks);
    }
    game.Key(Keys("F10", from), 30ms);
    for (int run = from; run < 3 * at; run += 10) {
        if (game.Still(golden, masks, 5s).empty())
            return "";
        game.Key(Keys("F10", 10), 30ms);
    }
    return game.Still(golden, masks, 5s);
}

// The parts of a masked rectangle around a picture drawn opaque over it.
std::vector<Mask> Around(const Mask& m, const Mask& over)
{
    std::vector<Mask> parts;
    const int top = std::clamp(over.y, m.y, m.y + m.h);
    const int bottom = std::clamp(over.y + over.h, m.y, m.y + m.h);
    const int left = std::clamp(over.x, m.x, m.x + m.w);
    const int right = std::clamp(over.x + over.w, m.x, m.x + m.w);
    parts.push_back({m.x, m.y, m.w, top - m.y});
    parts.push_back({m.x, bottom, m.w, m.y + m.h - bottom});
    parts.push_back({m.x, top, left - m.x, bottom - top});
    parts.push_back({right, top, m.x + m.w - right, bottom - top});
    return parts;
}

std::vector<Mask> Join(std::vector<Mask> a, const std::vector<Mask>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The moving parts of the screens on the way, and what is drawn over them: the ready sign within
// its rim (the pieces a game deals at random show at its rounded corners and right edge).
const Mask kReadySign{318, 315, 388, 138};
// The question's box, without its rim, through which what moves behind it shows.
const Mask kQuestion{310, 178, 404, 244};
// The pointer over the game's back button, left after the click that asks the question: the hand
// or the arrow, as the question's coming and the move fall in time.
const Mask kPointerOnBack{945, 710, 44, 48};
const std::vector<Mask> kHud{kCalendarMask, kInventoryHint};
// The supplier keeper's greeting (its speech drawn at random) and the quantity field of the
// supplier's fifth slot, whose caret blinks.
const std::vector<Mask> kKeeper{{520, 140, 300, 250}, {540, 410, 270, 52}, kCalendarMask};
const Mask kGlazeField{594, 229, 53, 20};
// The factory with the pointer left at (700, 150) after the plate's click: it may still be the
// hand or the arrow again, as the chooser's going and the move fall in time.
const std::vector<Mask> kFactoryPlate{kCalendarMask, kInventoryHint, {690, 140, 32, 36}};
const Mask kChute{559, 104, 288, 440};
const std::vector<Mask> kMachineRest{{950, 0, 74, 450}, {0, 630, 520, 138}};  // dust and fire, wheels
const std::vector<Mask> kMachine = Join({kChute}, kMachineRest);
const Mask kTiles{180, 250, 680, 240};
const std::vector<Mask> kShapingRest{{140, 25, 166, 164}, {220, 640, 570, 128}};  // clock, wheels
const Mask kBowls{470, 200, 330, 260};
const Mask kGlazeWheels{530, 480, 494, 288};

} // namespace

TEST(MiniGamesOnX, TheFactorysThreeGamesOpenedAndLeftByANewPlayer)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());

    // A first start: a name, the profile, the game button; the tutorial's three pages clicked
    // through and skipped at the guide's first word.
    ASSERT_EQ(FirstStartToTheMainMenu(game), "");
    ASSERT_EQ(ThroughTheStoryPages(game), "") << game.ErrorOutput();
    PRESS(game, "TutorFrame", Quor::TutorFrame::EVENT_SKIP);
    ASSERT_TRUE(game.Gone("TutorFrame"));
    // England: only the head-up display is compared, the way to the factory.
    SHOWN(game, "CountryMap", CountryMap::PLACE_SUPPLIER);
    ASSERT_EQ(game.Still("desktop/minigames/england.png", CountryUnder({})), "");

    // The plate's Clear Glaze, which a new player does not hold: 5 from England's supplier (its
    // fifth slot, $10 each), typed and confirmed once the keeper's greeting is closed.
    PRESS(game, "CountryMap", CountryMap::PLACE_SUPPLIER);
    game.Move(1000, 100);
    // The keeper's greeting: OK on a speech of one page, NEXT on a longer one (drawn at random).
    Quor::WidgetWatch::Seen greeting;
    ASSERT_TRUE(Eventually([&] {
        return game.Find("Mission", Quor::Mission::ID_OK, greeting, 1s) ||
               game.Find("Mission", Quor::Mission::ID_NEXT, greeting, 1s);
    }));
    ASSERT_EQ(game.Still("desktop/minigames/supplier-keeper.png", kKeeper), "");
    ASSERT_TRUE(game.PastTheGreeting("Supplier"));
    PRESS(game, "Supplier", TradePanel::ID_FIELD + 4, "EditWidget");
    game.Type("5");
    ASSERT_TRUE(game.Holds("Supplier", TradePanel::ID_FIELD + 4, "5"));
    game.Key("Return");
    game.Move(1000, 100);
    ASSERT_EQ(game.Still("desktop/minigames/glaze-bought.png", {kGlazeField, kCalendarMask, kInventoryHint}), "");
    PRESS(game, "Supplier", TradePanel::ID_EXIT);
    game.Move(1000, 100);
    SHOWN(game, "CountryMap", CountryMap::PLACE_FACTORY);
    ASSERT_EQ(game.Still("desktop/minigames/england-9950.png", Join(CountryUnder({}), {kInventoryHint})), "");

    // The factory; the chooser, England's recipes, the plate.
    PRESS(game, "CountryMap", CountryMap::PLACE_FACTORY);
    SHOWN(game, "Factory", Factory::ID_CHOOSE);
    ASSERT_EQ(game.Still("desktop/minigames/factory.png", kHud), "");
    PRESS(game, "Factory", Factory::ID_CHOOSE);
    SHOWN(game, "BpSelect", Quor::BpSelect::ID_COUNTRY + 0);
    ASSERT_EQ(game.Still("desktop/minigames/chooser.png", kHud), "");
    PRESS(game, "BpSelect", Quor::BpSelect::ID_COUNTRY + 0);  // England
    SHOWN(game, "BpSelect", 0);  // the first blueprint, the plate
    ASSERT_EQ(game.Still("desktop/minigames/plates.png", kHud), "");
    PRESS(game, "BpSelect", 0);
    game.Move(700, 150);
    ASSERT_TRUE(game.Gone("BpSelect"));
    SHOWN(game, "Factory", Factory::ID_MACHINE);
    ASSERT_EQ(game.Still("desktop/minigames/factory-plate.png", kFactoryPlate), "");
    game.Key("ctrl+alt+d");

    // The Production Machine: its ready sign at full size; in play (slowed down); the question,
    // Cancel; in play again; the question, OK: the factory, rate 0.
    game.Key("F10");
    PRESS(game, "Factory", Factory::ID_MACHINE);
    EXPECT_EQ(StepTo(game, "desktop/minigames/machine-ready.png", Join(Around(kChute, kReadySign), kMachineRest), 60, 100), "");
    EXPECT_EQ(StepTo(game, "desktop/minigames/machine-play.png", kMachine, 200, 200), "");
    game.Key("ctrl+F10");
    game.Key("shift+F10");
    PRESS(game, "MgUi", MgUi::ID_BACK);
    SHOWN(game, "PopupQuit", PopupQuit::ID_CANCEL);
    const std::vector<Mask> machineQuestion = Join(Around(kChute, kQuestion), Join(kMachineRest, {kPointerOnBack}));
    EXPECT_EQ(game.Still("desktop/minigames/machine-quit.png", machineQuestion), "");
    PRESS(game, "PopupQuit", PopupQuit::ID_CANCEL);
    game.Move(700, 150);
    ASSERT_TRUE(game.Gone("PopupQuit"));
    EXPECT_EQ(game.WaitFor("desktop/minigames/machine-play.png", kMachine), "");
    PRESS(game, "MgUi", MgUi::ID_BACK);
    SHOWN(game, "PopupQuit", PopupQuit::ID_OK);
    EXPECT_EQ(game.Still("desktop/minigames/machine-quit.png", machineQuestion), "");
    PRESS(game, "PopupQuit", PopupQuit::ID_OK);
    game.Key("ctrl+F10");
    game.Move(700, 150);
    SHOWN(game, "Factory", Factory::ID_SHAPING);
    EXPECT_EQ(game.Still("desktop/minigames/factory-plate.png", kFactoryPlate), "");

    // Refine Shaping: the ready sign over clock and wheels that stand; in play; the question, OK.
    game.Key("F10");
    PRESS(game, "Factory", Factory::ID_SHAPING);
    EXPECT_EQ(StepTo(game, "desktop/minigames/shaping-ready.png", Around(kTiles, kReadySign), 60, 100), "");
    EXPECT_EQ(StepTo(game, "desktop/minigames/shaping-play.png", Join({kTiles}, kShapingRest), 200, 200), "");
    game.Key("shift+F10");
    PRESS(game, "MgUi", MgUi::ID_BACK);
    SHOWN(game, "PopupQuit", PopupQuit::ID_OK);
    EXPECT_EQ(game.Still("desktop/minigames/shaping-quit.png", Join(Around(kTiles, kQuestion), Join(kShapingRest, {kPointerOnBack}))), "");
    PRESS(game, "PopupQuit", PopupQuit::ID_OK);
    game.Move(700, 150);
    SHOWN(game, "Factory", Factory::ID_GLAZING);
    EXPECT_EQ(game.Still("desktop/minigames/factory-plate.png", kFactoryPlate), "");

    // Glaze Selection: glaze 22 shown at full size; the board dealt and the memory line gone;
    // the question, OK.
    game.Key("F10");
    PRESS(game, "Factory", Factory::ID_GLAZING);
    EXPECT_EQ(StepTo(game, "desktop/minigames/glaze-required.png", {kGlazeWheels}, 290, 350), "");
    EXPECT_EQ(StepTo(game, "desktop/minigames/glaze-board.png", {kBowls, kGlazeWheels}, 420, 450), "");
    game.Key("shift+F10");
    PRESS(game, "MgUi", MgUi::ID_BACK);
    SHOWN(game, "PopupQuit", PopupQuit::ID_OK);
    EXPECT_EQ(game.Still("desktop/minigames/glaze-quit.png", Join(Around(kBowls, kQuestion), {kGlazeWheels, kPointerOnBack})), "");
    PRESS(game, "PopupQuit", PopupQuit::ID_OK);
    game.Move(700, 150);
    SHOWN(game, "Factory", Factory::ID_MACHINE);
    EXPECT_EQ(game.Still("desktop/minigames/factory-plate.png", kFactoryPlate), "");

    // The main menu through the game's menu question, and out through the quit question.
    PRESS(game, "InfoPanel", Quor::InfoPanel::ID_MENU);
    SHOWN(game, "PopupQuit", PopupQuit::ID_OK);
    EXPECT_EQ(game.Still("desktop/minigames/to-menu.png", kHud), "");
    PRESS(game, "PopupQuit", PopupQuit::ID_OK);
    game.Move(600, 400);
    SHOWN(game, "MainMenu", kMainMenuQuit);
    EXPECT_EQ(game.WaitFor("desktop/menus/main.png", {kMenuRunPointer, kMenuGreeting}), "");
    PRESS(game, "MainMenu", kMainMenuQuit);
    SHOWN(game, "PopupQuit", PopupQuit::ID_OK);
    EXPECT_EQ(game.Still("desktop/tutorial/menu_quit.png"), "");
    PRESS(game, "PopupQuit", PopupQuit::ID_OK);
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();

    // The skip's money and flags, the plate in England's factory, and its record as it was made:
    // no game changed the rate or a rating.
    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    EXPECT_EQ(saved.name, "Ada");
    EXPECT_EQ(saved.tutorialStep, Quor::TutorialFinished);
    EXPECT_EQ(saved.money, 10000 - 5 * 10);
    EXPECT_EQ(saved.materials[22], 5);
    EXPECT_TRUE(saved.miniGameOpen1 && saved.miniGameOpen2);
    ASSERT_EQ(saved.factories.count(0), 1u);
    EXPECT_EQ(saved.factories[0].productId, 1);
    const Quor::ProductionRecord* record = saved.FindProductRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record, (Quor::ProductionRecord{0, 1, 1, 1, 0}));
}

// The file's own shorthands end with it (the folder's files are compiled a few at a time).
#undef PRESS
#undef SHOWN

#endif
