// The economy on the sample content under Xvfb, driven by the mouse and the keyboard. A player past
// the tutorial in England ($300, day 20, both factors 1.0, 4 White Clay, 2 Bone Ash and 5 Clear
// Glaze, 5 Sunrise Plates and 4 Sunrise Bowls, England's factory making the plate at 3 a day) buys 5 White Clay by
// typing and Enter, 10 Bone Ash by +10 and the add button, and is refused 50 Kaolin; sells 7
// plates of a stock of 5, then everything with SELL; produces once by the factory tab's button and
// once by the production button with its show; and leaves by the menu question, which saves. A
// second player with $100 and no dinnerware is rescued as England comes into view. Screenshots at
// still moments match the stored pictures; the save files hold what was worked out by hand. Every
// control is found in the game's widget listing by its owner and id, and what it holds (a typed
// quantity, the message that refuses an order) is checked there before the picture.
#include "game/shell/PlayerProfile.h"
#include "game/world/Cellar.h"
#include "game/world/CountryMap.h"
#include "game/world/FactoryStatus.h"
#include "game/world/GameOver.h"
#include "game/world/InfoPanel.h"
#include "game/world/Inventory.h"
#include "game/world/Mission.h"
#include "game/world/Supplier.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

namespace fs = std::filesystem;
using namespace xdesk;
using Quor::TradePanel;

// The calendar's corner of the bar.
// The country screen's scenery and sky, all of it above the bar but the money box.
const std::vector<Mask> kCountry{{0, 0, 1024, 577}, {0, 577, 700, 39}, {850, 577, 174, 39}, kCalendarMask,
                                 kInventoryHint};
// The greeting of a shop's keeper: the speech is drawn at random, and with it its buttons (OK, or
// NEXT and CANCEL for a speech of two pages); the runs meet the keeper with different sums in the
// money box.
const std::vector<Mask> kKeeper{{520, 140, 300, 250}, {540, 410, 270, 52}, {700, 577, 150, 30}, kCalendarMask};

// The quantity field of a trade slot, whose caret blinks while it has the focus.
Mask Field(int x, int y)
{
    return {x, y, 53, 20};
}
const std::vector<Mask> kSupplier{Field(106, 229), Field(228, 229), kCalendarMask, kInventoryHint};
// The arrow that points at the money box for a while after a sale, with its glow: it comes and
// goes by the clock.
constexpr Mask kMoneyHint{665, 460, 120, 117};
const std::vector<Mask> kCellar{Field(75, 320), Field(197, 320), kCalendarMask, kInventoryHint, kMoneyHint};

// A player past the tutorial in England, made by the game's own profile code.
Quor::PlayerProfile Player()
{
    Quor::PlayerProfile p = NewPlayer("Ada");
    p.tutorialStep = Quor::TutorialFinished;
    p.day = 20;
    p.buyFactor = 1.0;
    p.sellFactor = 1.0;
    return p;
}

// The trader of these runs: $300, 4 White Clay, 2 Bone Ash and 5 Clear Glaze, 5 Sunrise Plates of
// ratings 1 and 1 and 4 Sunrise Bowls of ratings 2 and 1.
Quor::PlayerProfile Trader()
{
    Quor::PlayerProfile p = Player();
    p.money = 300;
    p.materials = {{1, 4}, {7, 2}, {22, 5}};
    p.stock = {{1, 1, 1, 5}, {2, 2, 1, 4}};
    return p;
}

// Presses the control of the owner and id, then takes the pointer off it, so that no hover
// look is left on the screen.
void Use(GameOnX& game, const std::string& owner, int id)
{
    ASSERT_TRUE(game.Press(owner, id)) << owner << " " << id << " is not on the screen";
    game.Move(1000, 100);
}

// Up to the main menu, then into the game; `first` is the picture of the country screen.
void EnterGame(GameOnX& game, const std::string& first, const std::vector<Mask>& masks)
{
    // The program puts the pointer in the middle as its window comes up: moved once it is there.
    ASSERT_TRUE(game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s)) << game.ErrorOutput();
    game.Move(600, 400);
    ASSERT_EQ(game.WaitFor("desktop/menus/main.png", {kMenuRunPointer, kMenuGreeting}), "") << game.ErrorOutput();
    // A click while the main menu still fades in goes unheard: pressed until the country shows.
    Quor::WidgetWatch::Seen place;
    // Once a press has been heard the menu fades out and the country loads, which can take
    // longer than one wait on a loaded machine: the menu is then gone, and the country awaited.
    ASSERT_TRUE(Eventually([&] {
        if (game.Press("MainMenu", kMainMenuPlay, "ButtonWidget", 5s))
            game.Move(1000, 100);
        return game.Find("CountryMap", Quor::CountryMap::PLACE_CELLAR, place, 10s);
    })) << game.ErrorOutput();
    ASSERT_EQ(game.Still(first, masks), "") << game.ErrorOutput();
}

// Opens the cellar or the supplier (`shop`, the owner of its controls) of the country screen: the
// keeper's greeting, then the shop.
void OpenShop(GameOnX& game, int place, const std::string& greeting, const std::string& shop,
              const std::string& picture, const std::vector<Mask>& masks)
{
    ASSERT_TRUE(game.Press("CountryMap", place));
    game.Move(1000, 100);
    ASSERT_EQ(game.Still(greeting, kKeeper), "");
    ASSERT_TRUE(game.PastTheGreeting(shop));
    game.Move(1000, 100);
    ASSERT_TRUE(game.Holds(shop, TradePanel::ID_FIELD, ""));
    ASSERT_EQ(game.Still(picture, masks), "");
}

// Back from the shop to the country screen.
void LeaveShop(GameOnX& game, const std::string& shop)
{
    Use(game, shop, TradePanel::ID_EXIT);
    Quor::WidgetWatch::Seen place;
    ASSERT_TRUE(game.Find("CountryMap", Quor::CountryMap::PLACE_CELLAR, place));
}

// The production show: the whole screen dims to half for three seconds, the bar's menu button
// with it, and then the button shows its own colour again. The dim itself is waited for: the
// press's own looks (the button pressed, the pointer over it) change the screen before the click
// is handled, and a click on the bar while the show still dims it goes unheard.
bool SeesTheShow(GameOnX& game)
{
    constexpr uint32_t kMenuButton = 0x8D5B38;
    constexpr uint32_t kMenuButtonDimmed = 0x462D1C;
    return game.Shows(940, 686, kMenuButtonDimmed) && game.Shows(940, 686, kMenuButton);
}

} // namespace

TEST(TradeOnX, BuySellProduceAndLeaveWithSaving)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = dir.File("run");
    Quor::PlayerProfile player = Trader();
    player.factories.at(0).productId = 1;
    ASSERT_NE(player.FindProductRecord(1), nullptr);
    player.FindProductRecord(1)->rate = 3;
    WriteProfiles(home, player);

    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    EnterGame(game, "desktop/trade/england_300.png", kCountry);

    // The supplier at the day's prices: White Clay $8, Bone Ash $14, Kaolin $12 (slots 0, 1, 3).
    OpenShop(game, Quor::CountryMap::PLACE_SUPPLIER, "desktop/trade/supplier_keeper.png", "Supplier",
             "desktop/trade/supplier.png", kSupplier);
    game.Type("5");
    ASSERT_TRUE(game.Holds("Supplier", TradePanel::ID_FIELD + 0, "5"));
    game.Key("Return");
    EXPECT_EQ(game.Still("desktop/trade/supplier_bought_5.png", kSupplier), "");  // $260, x9
    Use(game, "Supplier", TradePanel::ID_ADD10 + 1);
    ASSERT_TRUE(game.Holds("Supplier", TradePanel::ID_FIELD + 1, "10"));
    Use(game, "Supplier", 1);
    EXPECT_EQ(game.Still("desktop/trade/supplier_bought_10.png", kSupplier), "");  // $120, x12
    Use(game, "Supplier", TradePanel::ID_ADD50 + 3);  // +50 Kaolin: $600
    ASSERT_TRUE(game.Holds("Supplier", TradePanel::ID_FIELD + 3, "50"));
    Use(game, "Supplier", 3);
    Quor::WidgetWatch::Seen refusal;
    ASSERT_TRUE(game.Find("Supplier", Quor::Supplier::ID_MESSAGE_OK, refusal));
    EXPECT_EQ(game.Still("desktop/trade/supplier_no_money.png", kSupplier), "");
    Use(game, "Supplier", Quor::Supplier::ID_MESSAGE_OK);
    EXPECT_EQ(game.Still("desktop/trade/supplier_emptied.png", kSupplier), "");
    LeaveShop(game, "Supplier");
    EXPECT_EQ(game.Still("desktop/trade/england_120.png", kCountry), "");

    // The cellar: a recipe sells at one and a half times its materials' prices, a tenth more for
    // each rating step above the first and a hundredth more for each above none. Plates (2 White
    // Clay, 1 Bone Ash, 1 Clear Glaze: $40) at $60, bowls (1 White Clay, 2 Red Clay, 1 Clear
    // Glaze, 1 Iron Red: $52) of ratings 2 and 1 at $86; 7 typed over a stock of 5 sells 5.
    OpenShop(game, Quor::CountryMap::PLACE_CELLAR, "desktop/trade/cellar_keeper.png", "Cellar",
             "desktop/trade/cellar.png", kCellar);
    game.Type("7");
    ASSERT_TRUE(game.Holds("Cellar", TradePanel::ID_FIELD + 0, "5"));  // no more than the stock
    EXPECT_EQ(game.Still("desktop/trade/cellar_seven_over_five.png", kCellar), "");
    game.Key("Return");
    EXPECT_EQ(game.Still("desktop/trade/cellar_sold_5.png", kCellar), "");  // $420
    Use(game, "Cellar", Quor::Cellar::ID_SELL_ALL);
    EXPECT_EQ(game.Still("desktop/trade/cellar_sold_all.png", kCellar), "");  // $764
    LeaveShop(game, "Cellar");
    EXPECT_EQ(game.Still("desktop/trade/england_764.png", kCountry), "");

    // England's factory makes three plates (day 21), then the production button one more of
    // the White Clay left (day 22).
    Use(game, "InfoPanel", Quor::InfoPanel::TAB_FACTORIES);
    Quor::WidgetWatch::Seen produce;
    ASSERT_TRUE(game.Find("FactoryStatus", Quor::FactoryStatus::ID_PRODUCE + 0, produce));
    EXPECT_EQ(game.Still("desktop/trade/factories.png", kCountry), "");
    ASSERT_TRUE(game.Press("FactoryStatus", Quor::FactoryStatus::ID_PRODUCE + 0));
    EXPECT_TRUE(SeesTheShow(game));
    Use(game, "InfoPanel", Quor::InfoPanel::TAB_INVENTORY);
    ASSERT_TRUE(game.Find("Inventory", Quor::Inventory::ID_MATERIAL_UP, produce));
    EXPECT_EQ(game.Still("desktop/trade/inventory_day_21.png", kCountry), "");
    ASSERT_TRUE(game.Press("InfoPanel", Quor::InfoPanel::ID_PRODUCE));
    EXPECT_TRUE(SeesTheShow(game));
    game.Move(1000, 100);
    EXPECT_EQ(game.Still("desktop/trade/inventory_day_22.png", kCountry), "");

    EXPECT_EQ(game.QuitFromGame(), 0) << game.ErrorOutput();

    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    EXPECT_EQ(saved.money, 300 - 5 * 8 - 10 * 14 + 5 * 60 + 4 * 86);
    EXPECT_EQ(saved.day, 22);
    EXPECT_EQ(saved.materials,
              (std::map<int32_t, int32_t>{{1, 4 + 5 - 3 * 2 - 2}, {7, 2 + 10 - 3 - 1}, {22, 5 - 3 - 1}}));
    EXPECT_EQ(saved.stock, (std::vector<Quor::StockItem>{{1, 1, 1, 4}}));
    EXPECT_EQ(saved.purchaseLog, (std::vector<Quor::PurchaseLogEntry>{{1, 20, 5}, {7, 20, 10}}));
    EXPECT_EQ(saved.saleLog, (std::vector<Quor::SaleLogEntry>{{1, 20, 5}, {2, 20, 4}}));
    EXPECT_EQ(saved.materialStats.at(1), (Quor::ItemStatRecord{1, 8, 0}));
    EXPECT_EQ(saved.materialStats.at(7), (Quor::ItemStatRecord{7, 14, 0}));
    EXPECT_EQ(saved.materialStats.at(3), (Quor::ItemStatRecord{3, -1, -1}));
    EXPECT_EQ(saved.blueprintStats.at(1), (Quor::ItemStatRecord{1, 60, 0}));
    EXPECT_EQ(saved.blueprintStats.at(2), (Quor::ItemStatRecord{2, 86, 0}));
    // The two days rolled the factors: each of 0.900 to 1.099 in steps of 0.001.
    for (double factor : {saved.buyFactor, saved.sellFactor}) {
        EXPECT_GE(factor, 0.9);
        EXPECT_LT(factor, 1.0995);
        const double steps = (factor - 0.9) * 1000.0;
        EXPECT_NEAR(steps, double(int64_t(steps + 0.5)), 1e-6) << factor;
    }
}

// Closed without the menu question, the game keeps what was bought: a player buys 5 White Clay
// and closes the window by its close button; the next start shows $260 and 9 White Clay, buys 5
// more and is ended as the desktop session ends (SIGTERM), and the save file holds both.
TEST(TradeOnX, APurchaseOutlivesTheCloseButtonAndTheEndOfTheSession)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = dir.File("run");
    Quor::PlayerProfile player = Trader();
    WriteProfiles(home, player);

    struct Run {
        const char* country;  // the country screen at the start
        const char* supplier; // the supplier's screen, met with the sums of this start
        bool closeButton;     // else SIGTERM
        int money;
        int clay;
    };
    const Run runs[] = {{"desktop/trade/england_300.png", "desktop/trade/supplier.png", true, 260, 9},
                        {"desktop/trade/england_260.png", "desktop/trade/supplier_260.png", false, 220, 14}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.closeButton ? "close button" : "SIGTERM");
        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());
        EnterGame(game, run.country, kCountry);
        OpenShop(game, Quor::CountryMap::PLACE_SUPPLIER, "desktop/trade/supplier_keeper.png", "Supplier",
                 run.supplier, kSupplier);
        game.Type("5");
        ASSERT_TRUE(game.Holds("Supplier", TradePanel::ID_FIELD + 0, "5"));
        // The typed quantity on the screen first: the change awaited before the end is then the
        // purchase's, not the 5 in the field.
        if (!run.closeButton) {
            ASSERT_TRUE(game.Settle(kSupplier));
        }
        game.Key("Return");
        if (run.closeButton) {
            EXPECT_EQ(game.Still("desktop/trade/supplier_bought_5.png", kSupplier), "");
            ASSERT_TRUE(game.CloseWindow());
        } else {
            ASSERT_TRUE(game.Changed());
            game.End();
        }
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
        Quor::PlayerProfile saved;
        ASSERT_TRUE(ReadSlot0(home, saved));
        EXPECT_EQ(saved.money, run.money);
        EXPECT_EQ(saved.materials, (std::map<int32_t, int32_t>{{1, run.clay}, {7, 2}, {22, 5}}));
    }
}

TEST(TradeOnX, ThePlayerWithoutMoneyOrWareIsRescued)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = dir.File("run");
    Quor::PlayerProfile player = Player();
    player.money = 100;
    player.materials = {{1, 30}};  // materials do not count
    WriteProfiles(home, player);

    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    // The rescue covers the scenery but the message box, compared inside its rounded frame (the
    // scenery moves behind its corners), and the money box.
    std::vector<Mask> rescue = MaskAllBut({0, 0, 1024, 616}, {{326, 214, 370, 240}, {700, 577, 150, 39}});
    rescue.push_back(kCalendarMask);
    EnterGame(game, "desktop/trade/rescue.png", rescue);
    Use(game, "GameOver", Quor::GameOver::ID_FIRST);
    EXPECT_EQ(game.Still("desktop/trade/rescued.png", kCountry), "");  // $600
    EXPECT_EQ(game.QuitFromGame(), 0) << game.ErrorOutput();

    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    EXPECT_EQ(saved.money, 600);
    EXPECT_EQ(saved.day, 20);
    EXPECT_EQ(saved.materials, (std::map<int32_t, int32_t>{{1, 30}}));
    // The rescue count lives as long as the program.
    EXPECT_EQ(saved.gameOverCounter, 0);
}

#endif
