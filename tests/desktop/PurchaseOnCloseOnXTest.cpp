// A purchase outlives the window's close button, on the sample content under Xvfb: a player past
// the tutorial in England buys 5 White Clay at the supplier and closes the window as a window
// manager's close button does, in the middle of the game. The save file then holds the purchase,
// and the next start of the program on the same home shows the money left after it in the
// supplier's money box. Only that box is compared, between the two runs, and probes tell the
// screens apart: no stored screen.
#include "game/shell/PlayerProfile.h"
#include "game/world/CountryMap.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

using namespace xdesk;

// The money box of the head-up display.
constexpr Mask kMoneyBox{700, 577, 150, 39};
// The pixel of the supplier's scrollbar arrow, once the supplier shows.
constexpr Probe kSupplierShown{843, 95, 0x673817};

std::vector<uint32_t> MoneyBox(GameOnX& game)
{
    const std::vector<uint32_t> px = game.Desktop();
    std::vector<uint32_t> box;
    if (px.empty())
        return box;
    for (int y = kMoneyBox.y; y < kMoneyBox.y + kMoneyBox.h; ++y)
        for (int x = kMoneyBox.x; x < kMoneyBox.x + kMoneyBox.w; ++x)
            box.push_back(px[size_t(y) * 1024 + size_t(x)]);
    return box;
}

// The money box once two looks half a second apart agree.
std::vector<uint32_t> StillMoneyBox(GameOnX& game)
{
    std::vector<uint32_t> box;
    Eventually([&] {
        const std::vector<uint32_t> before = box;
        std::this_thread::sleep_for(500ms);
        box = MoneyBox(game);
        return !box.empty() && box == before;
    });
    return box;
}

// From the start to England's supplier: the main menu's game button until the head-up display
// shows, the supplier's door, then the keeper's OK until the supplier's controls stand still and
// it shows.
::testing::AssertionResult ToTheSupplier(GameOnX& game)
{
    if (!game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s))
        return ::testing::AssertionFailure() << "no main menu\n" << game.ErrorOutput();
    if (!game.IntoTheGame())
        return ::testing::AssertionFailure() << "no game screen";
    if (!game.Press("CountryMap", Quor::CountryMap::PLACE_SUPPLIER) || !game.PastTheGreeting("Supplier"))
        return ::testing::AssertionFailure() << "no supplier";
    game.Move(1000, 100);
    if (!game.Shows(kSupplierShown.x, kSupplierShown.y, kSupplierShown.rgb))
        return ::testing::AssertionFailure() << "the supplier is not drawn";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PurchaseOnX, APurchaseOutlivesTheWindowsCloseButton)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    Quor::PlayerProfile player = NewPlayer("Ada");
    player.tutorialStep = Quor::TutorialFinished;
    player.day = 20;
    player.buyFactor = player.sellFactor = 1.0;
    player.money = 300;
    player.materials = {{1, 4}, {7, 2}};
    WriteProfiles(home, player);

    std::vector<uint32_t> afterPurchase;
    {
        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());
        ASSERT_TRUE(ToTheSupplier(game));
        const std::vector<uint32_t> before = StillMoneyBox(game);
        ASSERT_FALSE(before.empty());
        // 5 White Clay typed into the first offer's field and Enter.
        game.Type("5");
        game.Key("Return");
        ASSERT_TRUE(Eventually([&] { return MoneyBox(game) != before; }));
        afterPurchase = StillMoneyBox(game);
        ASSERT_TRUE(game.CloseWindow());
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
    }
    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    ASSERT_TRUE(saved.materialStats.count(1));
    const int price = saved.materialStats.at(1).value;
    EXPECT_GT(price, 0);
    EXPECT_EQ(saved.money, 300 - 5 * price);
    EXPECT_EQ(saved.materials, (std::map<int32_t, int32_t>{{1, 9}, {7, 2}}));
    EXPECT_EQ(saved.purchaseLog, (std::vector<Quor::PurchaseLogEntry>{{1, 20, 5}}));

    // The next start shows the money left after the purchase, where the first run showed it.
    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    ASSERT_TRUE(ToTheSupplier(game));
    EXPECT_TRUE(Eventually([&] { return MoneyBox(game) == afterPurchase; }, 30s));
    ASSERT_TRUE(game.CloseWindow());
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
}

#endif
