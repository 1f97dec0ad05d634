// Production steps and prices on the game screen with stand-in panels: the day roll after a seeded
// rand(), production in one or all factories with the calls that follow, the three warnings that
// change nothing, the sorted stock and the sale price worked out by hand.
#include "tests/game/world/WorldFixture.h"

#include "game/shell/PlayerProfile.h"
#include "game/world/MessagePopup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using namespace Quor;

namespace {

using namespace worldtest;

// Country numbers as the factory records use them; the country-order test relies on 0 coming
// before 2.
constexpr int kEngland = 0;
constexpr int kJapan = 2;

// The popup text expected once a stock entry has reached 65535 pieces; the cap tests compare the
// warning message with it word for word.
const std::string kStockFullText = "Sorry, your storehouse holds at most 65535 pieces of each dinnerware and has no "
                                   "room for more of this one. Please sell some dinnerware first.";

// The day factor of a draw k.
double Factor(int k)
{
    // Maps a draw to a day factor: k 100 gives 1.0, k 183 gives 1.083 and k 86 gives 0.986, the
    // values the expectations below are written in.
    return 0.9 + k / 1000.0;
}

class ProductionTest : public WorldTest {
protected:
    // Recipe 1: 2 x material 1 at $8 and 1 x material 7 at $12, worth $28.
    StandInPhase* EnterGame()
    {
        // The tables are filled after Start, and the profile's lists are cleared so that each test
        // sets exactly the factories, rates, materials and stock it checks.
        Start();
        app->sourceTable[1] = {1, "Clay", "", 8};
        app->sourceTable[7] = {7, "Glaze", "", 12};
        app->blueprintTable[1] = {1, "Plate", "", 0, {{1, 2}, {7, 1}}, {}};
        PlayerProfile& p = Profile();
        p.tutorialStep = TutorialFinished;
        p.stock.clear();
        p.production.clear();
        p.factories.clear();
        p.materials.clear();
        // Day 10 is the base: one producing day shows as 11, two as 12.
        p.day = 10;
        phase = Enter(new StandInPhase(app.get(), &record, {PANEL_WARNING}));
        // Entering leaves calls in the trace; clearing it lets each test compare only the calls
        // its own steps make.
        record.trace.clear();
        return phase;
    }
    void Own(int country, int product)
    {
        // An owned factory making the given product; the not-owned test uses the same record with
        // both flags the other way.
        Profile().factories[country] = {country, product, true, false};
    }
    void SetRate(int product, int rate, int r1 = 1, int r2 = 1)
    {
        // r1 and r2 become the two ratings of what this line makes: rate 5 with ratings 2 and 3
        // yields a stock entry keyed {product, 2, 3}.
        Profile().production.push_back({0, product, r1, r2, rate});
    }
    std::string WarningText()
    {
        // Returns an empty string when no warning popup is open, so a case expecting no warning
        // compares with empty text.
        auto* warning = dynamic_cast<MessagePopup*>(phase->mPanels[PANEL_WARNING]);
        return warning ? warning->mMessage : "";
    }

    StandInPhase* phase = nullptr;
};

TEST_F(ProductionTest, EachProducingDayRollsTheFactorsWithTwoDraws)
{
    EnterGame();
    Own(kEngland, 1);
    SetRate(1, 1);
    Profile().materials = {{1, 100}, {7, 100}};
    // Seeding fixes the draws; each producing day takes two, the buy factor first and then the
    // sell factor, and moves the day on by one.
    std::srand(1);
    // With seed 1 the expected draws are 183 and 86 on the first day and 177 and 115 on the
    // second, i.e. factors 1.083/0.986 and then 1.077/1.015.
    const double expected[][2] = {{Factor(183), Factor(86)}, {Factor(177), Factor(115)}};
    for (int day = 0; day < 2; ++day) {
        phase->ProduceInFactory(kEngland);
        EXPECT_EQ(Profile().day, 11 + day);
        EXPECT_DOUBLE_EQ(Profile().buyFactor, expected[day][0]);
        EXPECT_DOUBLE_EQ(Profile().sellFactor, expected[day][1]);
    }
    EXPECT_NEAR(Profile().buyFactor, 1.077, 1e-12);
    EXPECT_NEAR(Profile().sellFactor, 1.015, 1e-12);
}

TEST_F(ProductionTest, TwoFactoriesOfOneProductFillOneEntryInOneDayAndKeepEmptiedCounts)
{
    EnterGame();
    Own(kEngland, 1);
    Own(kJapan, 1);
    // A factory with no product is passed over by the all-factories run without a warning, so the
    // call still returns true.
    Own(5, -1);
    SetRate(1, 5);
    // Enough for exactly 7 plates: England makes its rate of 5 (10 clay, 5 glaze), then Japan
    // makes the 2 that the remaining 4 clay and 2 glaze allow.
    Profile().materials = {{1, 14}, {7, 7}};
    // An open cellar adds a refresh of its slots to the trace, which the one-factory test without
    // a cellar lacks.
    phase->ShowPanel(PANEL_CELLAR, 0);
    record.trace.clear();

    EXPECT_TRUE(phase->ProduceInAllFactories());
    // Both factories' plates land in the single entry for product 1 with ratings 1 and 1: 5 + 2 =
    // 7.
    EXPECT_EQ(Profile().stock, (std::vector<StockItem>{{1, 1, 1, 7}}));
    // Used-up materials stay in the map at 0 rather than being erased.
    EXPECT_EQ(Profile().materials, (std::map<int32_t, int32_t>{{1, 0}, {7, 0}}));
    EXPECT_EQ(Profile().day, 11);
    // No show for all factories: the bar starts it itself.
    EXPECT_EQ(record.trace, (Trace{"targets", "slots 3", "unlocks -1", "factory status"}));
}

TEST_F(ProductionTest, OneFactoryMakesWhatTheMaterialsAllowInOneDayThenShowsTheResult)
{
    EnterGame();
    Own(kEngland, 1);
    // Rate 5 but materials for only 3 plates: clay 6 / 2 = 3 and glaze 5 / 1 = 5, so the smallest,
    // 3, is made, leaving 0 clay and 2 glaze.
    SetRate(1, 5, 2, 3);
    Profile().materials = {{1, 6}, {7, 5}};
    Profile().stock = {{1, 1, 1, 4}, {1, 3, 1, 1}};

    phase->ProduceInFactory(kEngland);
    // The new entry with ratings 2 and 3 goes between the rating-1 and rating-3 entries, keeping
    // the stock sorted.
    EXPECT_EQ(Profile().stock, (std::vector<StockItem>{{1, 1, 1, 4}, {1, 2, 3, 3}, {1, 3, 1, 1}}));
    EXPECT_EQ(Profile().materials, (std::map<int32_t, int32_t>{{1, 0}, {7, 2}}));
    EXPECT_EQ(Profile().day, 11);
    // Without an open cellar there is no refresh of its slots.
    EXPECT_EQ(record.trace, (Trace{"targets", "unlocks -1", "factory status", "show"}));
}

TEST_F(ProductionTest, FactoriesWorkInCountryOrderOnTheMaterialsLeft)
{
    EnterGame();
    // The cup needs only glaze, so Japan's line can run on what England's plates leave.
    app->blueprintTable[2] = {2, "Cup", "", 0, {{7, 1}}, {}};
    Own(kEngland, 1);
    Own(kJapan, 2);
    SetRate(1, 3);
    SetRate(2, 2, 3, 3);
    // England goes first: rate 3, but 2 clay allow only 1 plate (glaze 3 to 2); Japan then makes 2
    // cups from the 2 glaze left, at ratings 3 and 3.
    Profile().materials = {{1, 2}, {7, 3}};

    EXPECT_TRUE(phase->ProduceInAllFactories());
    EXPECT_EQ(Profile().stock, (std::vector<StockItem>{{1, 1, 1, 1}, {2, 3, 3, 2}}));
    EXPECT_EQ(Profile().materials, (std::map<int32_t, int32_t>{{1, 0}, {7, 0}}));
}

TEST_F(ProductionTest, WarningsChangeNothingAndDrawNoRandomNumber)
{
    const std::string shortText =
        "There are not enough required materials to produce this dinnerware. Please check the recipe book.";
    const std::string setupText = "The product line of this factory has not yet finished setup. Remember to play "
                                  "'Production Machine' in order to set the production rate.";
    const std::string noneText = "There are not enough materials for this dinnerware. Or the product line was "
                                 "not finished setup. Please check the factories' status.";
    struct Case {
        const char* name;
        int product;  // England's product
        int rate;     // -1: no production record
        int clay;
        bool all;     // all factories, else England alone
        std::string text;
        int32_t stocked = 0;  // pieces of the product already in stock
    };
    // A missing product and a missing blueprint both read as shortness, short materials win over a
    // full entry, and only the all-factories run with short materials gets its own combined text.
    const Case cases[] = {
        {"no product", -1, 5, 10, false, shortText},
        {"short", 1, 5, 1, false, shortText},
        {"no blueprint", 9, 5, 10, false, shortText},
        {"never set up", 1, -1, 10, false, setupText},
        {"rate 0", 1, 0, 10, false, setupText},
        // The materials are there and only the line waits for the Production Machine: said so.
        {"all, rate 0 with the materials", 1, 0, 10, true, setupText},
        {"all, never set up", 1, -1, 10, true, setupText},
        {"all, short", 1, 5, 1, true, noneText},
        {"stock entry full", 1, 5, 10, false, kStockFullText, 65535},
        {"all, stock entry full", 1, 5, 10, true, kStockFullText, 65535},
        {"short and full", 1, 5, 1, false, shortText, 65535},
    };
    EnterGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no warning open, so the text read afterwards is the one this case
        // raised.
        phase->ClosePanel(PANEL_WARNING);
        Profile().factories.clear();
        Profile().production.clear();
        Own(kEngland, c.product);
        // A negative rate means no production record at all, as against a record with rate 0; both
        // must give the setup text.
        if (c.rate >= 0)
            SetRate(c.product, c.rate);
        Profile().materials = {{1, c.clay}, {7, 10}};
        Profile().stock.clear();
        if (c.stocked)
            Profile().stock = {{1, 1, 1, c.stocked}};
        // A full copy of the profile taken before the call; the whole profile must compare equal
        // afterwards.
        const PlayerProfile before = Profile();
        record.trace.clear();
        // Seeding, drawing once and seeding again records the first draw; if the call under test
        // drew a number, the draw taken after it would differ.
        std::srand(5);
        const int firstDraw = std::rand();
        std::srand(5);

        if (c.all)
            EXPECT_FALSE(phase->ProduceInAllFactories());
        else
            phase->ProduceInFactory(kEngland);
        EXPECT_EQ(WarningText(), c.text);
        EXPECT_TRUE(Profile() == before);
        EXPECT_TRUE(record.trace.empty());
        EXPECT_EQ(std::rand(), firstDraw);
    }
}

// A stock entry holds no more pieces than the save file counts: production stops there, keeps
// the materials of the pieces not made and says why, and the full entry survives a save.
TEST_F(ProductionTest, AStockEntryStopsAtWhatTheSaveFileHolds)
{
    EnterGame();
    Own(kEngland, 1);
    Own(kJapan, 1);
    SetRate(1, 5);
    // Both rounds start alike: 65533 pieces leave room for 2 plates, costing 4 clay and 2 glaze,
    // so 20/10 become 16/8, and Japan then finds the entry full and makes nothing.
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all factories" : "one factory");
        phase->ClosePanel(PANEL_WARNING);
        Profile().stock = {{1, 1, 1, 65533}};
        Profile().materials = {{1, 20}, {7, 10}};
        // Unlike the case where nothing fits, the run that made the 2 pieces returns true and
        // still shows the full-entry warning.
        if (all)
            EXPECT_TRUE(phase->ProduceInAllFactories());
        else
            phase->ProduceInFactory(kEngland);
        EXPECT_EQ(Profile().stock, (std::vector<StockItem>{{1, 1, 1, 65535}}));
        EXPECT_EQ(Profile().materials, (std::map<int32_t, int32_t>{{1, 16}, {7, 8}}));
        EXPECT_EQ(WarningText(), kStockFullText);
    }
    // Both rounds produced, so the day moved twice from 10.
    EXPECT_EQ(Profile().day, 12);

    // Save, clear, then load: the entry at 65535 and the materials must come back unchanged.
    const PlayerProfile held = Profile();
    ASSERT_TRUE(app->SavePlayerProfile(app->currentProfile));
    Profile().stock.clear();
    ASSERT_TRUE(app->LoadPlayerProfile(app->currentProfile));
    EXPECT_EQ(Profile().stock, held.stock);
    EXPECT_EQ(Profile().materials, held.materials);
}

TEST_F(ProductionTest, AFactoryNotOwnedOrNotThereDoesNothingAtAll)
{
    EnterGame();
    // Japan has a record with both flags the other way from Own; country 5 has no record and -1
    // lies outside the countries.
    Profile().factories[kJapan] = {kJapan, 1, false, true};
    SetRate(1, 5);
    Profile().materials = {{1, 10}, {7, 10}};
    const PlayerProfile before = Profile();
    for (int country : {kJapan, 5, -1}) {
        phase->ProduceInFactory(country);
        EXPECT_TRUE(Profile() == before) << country;
        EXPECT_EQ(phase->mPanels[PANEL_WARNING], nullptr) << country;
    }
    EXPECT_TRUE(record.trace.empty());
}

TEST_F(ProductionTest, StockStaysSortedWithOneEntryPerProductAndRatings)
{
    EnterGame();
    Profile().stock = {{4, 1, 5, 2}, {4, 2, 3, 1}};
    // Stock is ordered by product, then rating1, then rating2, so {4, 2, 1} goes between {4, 1, 5}
    // and {4, 2, 3}.
    phase->AddToStock({4, 2, 1, 3});
    EXPECT_EQ(Profile().stock, (std::vector<StockItem>{{4, 1, 5, 2}, {4, 2, 1, 3}, {4, 2, 3, 1}}));
    // Matching product and ratings add up (3 + 2 = 5); new products go to their place by product
    // number, 1 first and 5 last.
    phase->AddToStock({4, 2, 1, 2});
    phase->AddToStock({5, 0, 0, 1});
    phase->AddToStock({1, 3, 3, 1});
    EXPECT_EQ(Profile().stock,
              (std::vector<StockItem>{{1, 3, 3, 1}, {4, 1, 5, 2}, {4, 2, 1, 5}, {4, 2, 3, 1}, {5, 0, 0, 1}}));
    // A full entry holds at the int maximum rather than wrapping.
    phase->AddToStock({5, 0, 0, INT_MAX});
    EXPECT_EQ(Profile().stock.back().quantity, INT_MAX);
}

TEST_F(ProductionTest, SalePriceTruncatesAtEachStep)
{
    EnterGame();
    struct Case {
        int rating1, rating2;
        int k;     // sell-factor draw
        int sold;  // pieces sold within the last 30 days
        int price;
    };
    // At k 100 the factor is 1 and ratings 3/3 price at 60; sales up to 100 leave it, while 101,
    // 501 and 1001 give 54, 42 and 30, that is 9/10, 7/10 and 1/2 of 60.
    const Case cases[] = {
        {3, 3, 100, 0, 60},   {3, 3, 100, 100, 60}, {3, 3, 100, 101, 54}, {3, 3, 100, 501, 42},
        {3, 3, 100, 1001, 30}, {1, 1, 86, 0, 41},   {2, 3, 183, 0, 61},
    };
    for (const Case& c : cases) {
        Profile().sellFactor = Factor(c.k);
        Profile().saleLog.clear();
        Profile().day = 40;
        // Sales of 31 days ago are out of the window; those of 30 days ago count.
        Profile().saleLog.push_back({1, 9, 5000});
        if (c.sold > 0)
            Profile().saleLog.push_back({1, 10, c.sold});
        Profile().saleLog.push_back({2, 40, 5000});
        EXPECT_EQ(phase->DinnerwareSalePrice(1, c.rating1, c.rating2), c.price)
            << c.rating1 << "/" << c.rating2 << " k " << c.k << " sold " << c.sold;
    }
    // The bowl costs 8 + 2 = 10; at ratings 1 and 1 with factor 1 it sells for 15, one and a half
    // times its cost.
    app->blueprintTable[3] = {3, "Bowl", "", 0, {{1, 1}, {2, 1}}, {}};
    app->sourceTable[2] = {2, "Sand", "", 2};
    Profile().sellFactor = 1.0;
    EXPECT_EQ(phase->DinnerwareSalePrice(3, 1, 1), 15);
}

TEST_F(ProductionTest, MissingRecordsPriceAtNothingAndHugeCostsHoldAtTheIntMaximum)
{
    EnterGame();
    // Debug output goes to gLog so that the messages about missing records can be counted.
    plat::SetDebugOutputSink(&CaptureLog);
    gLog.clear();
    Profile().sellFactor = 1.0;
    app->blueprintTable[4] = {4, "Vase", "", 0, {{1, 1}, {99, 3}}, {}};
    EXPECT_EQ(phase->DinnerwareSalePrice(4, 1, 1), 12);  // int(8 x 1.5), the unknown material adds 0
    EXPECT_EQ(phase->DinnerwareSalePrice(4, 1, 1), 12);
    // Product 77 has no blueprint and prices at 0.
    EXPECT_EQ(phase->DinnerwareSalePrice(77, 3, 3), 0);
    EXPECT_EQ(phase->DinnerwareSalePrice(77, 3, 3), 0);
    EXPECT_EQ(gLog.size(), 2u);  // once per missing record

    // A price and a count of INT_MAX overflow the cost, and the expected price holds at INT_MAX
    // instead of wrapping.
    app->sourceTable[1].Price = INT_MAX;
    app->blueprintTable[5] = {5, "Urn", "", 0, {{1, INT_MAX}}, {}};
    EXPECT_EQ(phase->DinnerwareSalePrice(5, 3, 3), INT_MAX);
    // 2000 pieces sold today, well inside the window: the expected price is 1.05 times half the
    // cap, truncated.
    Profile().saleLog.push_back({5, Profile().day, 2000});
    EXPECT_EQ(phase->DinnerwareSalePrice(5, 3, 3), int(1.05 * (INT_MAX / 2)));
}

} // namespace
