// The factory screen in the game screen, with the real country screen and popups and stand-ins
// for the head-up display, the dialog, the tutorial frame and the mini-game screen: the mode of
// each factory, buying one, the mini-game buttons by product, materials and ratings, the hover
// effects, leaving, and opening it from the country screen's factory place.
#include "tests/game/world/FactoryFixture.h"

#include "game/shell/EffectList.h"
#include "game/shell/ParticleSet.h"

using namespace Quor;

namespace {

using namespace worldtest;

// True only when the pointer is non-null and the phase's widget tree holds it, so a button the
// factory never added or has removed counts as not shown.
bool InTree(GamePhase* phase, Widget* widget)
{
    return widget != nullptr && phase->HasWidget(widget);
}

// Each case starts from a freshly created default profile, then applies its own changes before
// entering the game and opening one country's factory.
TEST_F(FactoryTest, EachFactoryShowsTheModeOfItsStateAndPrice)
{
    StartFactories();
    struct Case {
        const char* what;
        int country;
        std::function<void(PlayerProfile&)> setUp;
        int mode;
        bool canBuy;
        int price;
    };
    // Price -1 marks no price; England is owned with none, while a factory for sale but without a
    // price stays idle and cannot be bought.
    const Case cases[] = {
        {"England is owned from the start", 0, nullptr, Factory::MODE_OWNED, false, -1},
        {"Japan is not working", 2, nullptr, Factory::MODE_IDLE, false, 5000},
        {"China is not working", 5, nullptr, Factory::MODE_IDLE, false, 8000},
        {"the USA is not working", 7, nullptr, Factory::MODE_IDLE, false, 12000},
        {"Japan for sale, money equal to the price", 2,
         [](PlayerProfile& p) {
             // With secondFlag set Japan is for sale, and money equal to the 5000 price is enough
             // to buy it; 4999 in the next case is not.
             p.factories[2].secondFlag = true;
             p.money = 5000;
         },
         Factory::MODE_FOR_SALE, true, 5000},
        {"Japan for sale, a dollar short", 2,
         [](PlayerProfile& p) {
             p.factories[2].secondFlag = true;
             p.money = 4999;
         },
         Factory::MODE_FOR_SALE, false, 5000},
        {"for sale without a price", 3,
         [](PlayerProfile& p) { p.factories[3] = FactoryState{3, -1, false, true}; }, Factory::MODE_IDLE, false, -1},
        {"no factory in the profile", 1, nullptr, Factory::MODE_IDLE, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The profile list is rebuilt for every case, so changes made in one case never carry into
        // the next.
        app->profiles.clear();
        app->CreateDefaultProfile("Player");
        Profile().tutorialStep = TutorialFinished;
        // The case's setup runs after the tutorial step is set, so it can override anything in the
        // default profile.
        if (c.setUp)
            c.setUp(Profile());
        // A copy taken before opening, so the check below shows that looking up a country's
        // factory adds no entry to the profile.
        const auto factoriesBefore = Profile().factories;
        StandInPhase* phase = EnterGame();
        Factory* factory = OpenFactory(phase, c.country);
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->mMode, c.mode);
        EXPECT_EQ(factory->mCanBuy, c.canBuy);
        EXPECT_EQ(factory->mPrice, c.price);
        EXPECT_EQ(Profile().factories, factoriesBefore);  // nothing looked up was added
        EXPECT_TRUE(InTree(phase, factory->mExitButton));
        // The choose button appears for an owned factory or one the player can afford; the
        // mini-game buttons appear only when owned.
        EXPECT_EQ(InTree(phase, factory->mChooseButton), c.mode == Factory::MODE_OWNED || c.canBuy);
        for (ButtonWidget* button : factory->mGameButtons)
            EXPECT_EQ(InTree(phase, button), c.mode == Factory::MODE_OWNED);
        EXPECT_EQ(factory->mY, 0);  // in place after one update
        // Each case leaves the game so the next EnterGame builds a new phase.
        Leave();
    }
}

TEST_F(FactoryTest, ShapingAndGlazingWaitForTheirMiniGameFlags)
{
    StartFactories();
    // The four values cover every mix of the two flags: bit 1 opens shaping, bit 2 opens glazing,
    // and the machine button is never disabled.
    for (int flags = 0; flags < 4; ++flags) {
        Profile().miniGameOpen1 = flags & 1;
        Profile().miniGameOpen2 = flags & 2;
        StandInPhase* phase = EnterGame();
        Factory* factory = OpenFactory(phase, 0);
        EXPECT_FALSE(factory->mGameButtons[Factory::ID_MACHINE]->mDisabled);
        EXPECT_EQ(factory->mGameButtons[Factory::ID_SHAPING]->mDisabled, !(flags & 1));
        EXPECT_EQ(factory->mGameButtons[Factory::ID_GLAZING]->mDisabled, !(flags & 2));
        // A disabled button keeps no separate picture.
        EXPECT_EQ(factory->mGameButtons[Factory::ID_SHAPING]->mDisabledImage, IMG_NONE);
        EXPECT_EQ(factory->mGameButtons[Factory::ID_GLAZING]->mDisabledImage, IMG_NONE);
        Leave();
    }
}

TEST_F(FactoryTest, BuyingPaysThePriceOnceAndTheFactoryReopensOwned)
{
    StartFactories();
    Profile().factories[2].secondFlag = true;
    Profile().money = 5000;
    StandInPhase* phase = EnterGame();
    auto* map = dynamic_cast<CountryMap*>(phase->mPanels[PANEL_COUNTRY_MAP]);
    ASSERT_NE(map, nullptr);
    map->Hide();  // as the factory place leaves it
    Factory* factory = OpenFactory(phase, 2);
    // The effect count before the click, so exactly one added effect can be found and its place
    // checked.
    const size_t effects = phase->mEffects->mEffects.size();
    // Clearing the trace leaves only the click's calls: hover sound, click sound, the status
    // change and the purchase sound, in that order.
    record.trace.clear();
    Click(factory->mChooseButton);
    EXPECT_EQ(Profile().money, 0);
    EXPECT_TRUE(Profile().factories[2].firstFlag);
    EXPECT_EQ(Calls(), (Trace{Sound(SE_UI_OVER), Sound(SE_UI_CLICK), "factory status", Sound(SE_UI_GET)}));
    ASSERT_EQ(phase->mEffects->mEffects.size(), effects + 1);
    EXPECT_EQ(phase->mEffects->mEffects.back()->mX, 663);
    EXPECT_EQ(phase->mEffects->mEffects.back()->mY, 646);
    // The country screen stays busy while the factory fades out; the next tick removes the panel
    // and frees the map.
    EXPECT_TRUE(map->mBusy);
    TickOnce();
    EXPECT_EQ(phase->mPanels[PANEL_FACTORY], nullptr);
    EXPECT_FALSE(map->mBusy);  // the country screen is back
    // One more tick before reopening; the reopened factory is owned and money stays 0, so the
    // price was taken only once.
    TickOnce();
    factory = OpenFactory(phase, 2);
    EXPECT_EQ(factory->mMode, Factory::MODE_OWNED);
    EXPECT_EQ(Profile().money, 0);
}

TEST_F(FactoryTest, TheBuyClickTestsTheMoneyAgain)
{
    StartFactories();
    Profile().factories[2].secondFlag = true;
    Profile().money = 5000;
    StandInPhase* phase = EnterGame();
    Factory* factory = OpenFactory(phase, 2);
    Profile().money = 4000;  // spent while the panel was open
    ButtonWidget* buy = factory->mChooseButton;
    // Money is checked again at the click: 4000 is under the 5000 price, so nothing is bought, the
    // buy button goes and no fade-out starts.
    Click(buy);
    EXPECT_EQ(Profile().money, 4000);
    EXPECT_FALSE(Profile().factories[2].firstFlag);
    EXPECT_FALSE(factory->mCanBuy);
    EXPECT_FALSE(InTree(phase, buy));
    EXPECT_FALSE(factory->mFadingOut);
}

// No names gives the plain text; one name is set in directly; several are joined with commas and a
// final "and".
TEST(FactoryShortMessage, NamesEveryMaterialTheStockLacks)
{
    EXPECT_EQ(Factory::ShortMessage({}), Factory::kShortText);
    EXPECT_EQ(Factory::ShortMessage({"Red Clay"}),
              "There are not enough materials for this dinnerware: it needs more Red Clay. Please check the stock.");
    EXPECT_EQ(Factory::ShortMessage({"Red Clay", "Iron Red", "Bone Ash"}),
              "There are not enough materials for this dinnerware: it needs more Red Clay, Iron Red and Bone Ash. "
              "Please check the stock.");
}

TEST_F(FactoryTest, TheMiniGameButtonsAnswerByProductMaterialsAndRatings)
{
    StartFactories();
    // What a click should lead to: no popup, a shortage warning, an at-maximum warning, a
    // play-again question, or the mini-game itself.
    enum Answer { NOTHING, WARN_SHORT, WARN_FULL, ASK, PLAY };
    struct Case {
        int button;
        int product;
        int value;  // the rate (button 0) or the rating the button raises
        Answer answer;
        int popup;  // warning style, question kind or mini-game
        const char* text;
    };
    const char* shortText = Factory::kShortText;
    // A recipe short of a material names it.
    const char* glazeShort = "There are not enough materials for this dinnerware: it needs more Glaze. Please check the stock.";
    // For the machine a rate of 25 is the maximum, 24 or 1 asks, 0 plays; for shaping and glazing
    // a rating of 3 is full, 2 asks, 1 plays. Product -1 and product 2 are short of materials, and
    // product 3 has no record.
    const Case cases[] = {
        {0, -1, 0, WARN_SHORT, 0, shortText},
        {0, 2, 0, WARN_SHORT, 0, glazeShort},  // five glaze short
        {0, 3, 0, NOTHING, 0, ""},            // no production record
        {0, 1, 25, WARN_FULL, 4, "The Production Machine is already set to maximum capacity for this piece."},
        {0, 1, 24, ASK, 1,
         "The Production Machine is already set for this piece, but the production rate can be improved. Would you "
         "like to play again?"},
        {0, 1, 1, ASK, 1,
         "The Production Machine is already set for this piece, but the production rate can be improved. Would you "
         "like to play again?"},
        {0, 1, 0, PLAY, 3, ""},
        {1, -1, 1, WARN_SHORT, 0, shortText},
        {1, 1, 3, WARN_FULL, 4, "You've already shaped this piece to perfection."},
        {1, 1, 2, ASK, 2,
         "You've already shaped this piece, but you may want to improve its star rating. Would you like to play "
         "again?"},
        {1, 1, 1, PLAY, 0, ""},
        {2, 2, 1, WARN_SHORT, 0, glazeShort},
        {2, 1, 3, WARN_FULL, 4, "You've already glazed this piece to perfection."},
        {2, 1, 2, ASK, 3,
         "You've already glazed this piece, but you may want to improve its star rating. Would you like to play "
         "again?"},
        {2, 1, 1, PLAY, 4, ""},
    };
    Profile().miniGameOpen1 = true;
    Profile().miniGameOpen2 = true;
    auto& production = Profile().production;
    // Removing product 3's record gives the case in which the machine button does nothing.
    production.erase(std::remove_if(production.begin(), production.end(),
                                    [](const ProductionRecord& r) { return r.productId == 3; }),
                     production.end());
    // (1024 - 8) / 2 is 508, so a warning's first widget is expected at x 508 + 145 = 653.
    const int hintX = (1024 - 8) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " product " + std::to_string(c.product) + " value " +
                     std::to_string(c.value));
        Profile().factories[0].productId = c.product;
        // The clicked button's own field takes the case value while the others get rate 0 or
        // rating 1; a product without a record has nothing to set.
        if (ProductionRecord* r = Profile().FindProductRecord(c.product)) {
            r->rate = c.button == 0 ? c.value : 0;
            r->rating1 = c.button == 1 ? c.value : 1;
            r->rating2 = c.button == 2 ? c.value : 1;
        }
        StandInPhase* phase = EnterGame();
        // With the tutor panel shown, each click is first recorded as "tutor" plus the button
        // number.
        phase->ShowPanel(PANEL_TUTOR, 0);
        Factory* factory = OpenFactory(phase, 0);
        ButtonWidget* button = factory->mGameButtons[c.button];
        Rect r = button->GetRect();
        // The mouse moves onto the button before the trace is cleared, so the hover sound is not
        // part of the expected calls.
        app->mWidgetManager->MouseMove(r.mX + 1, r.mY + 1);
        record.trace.clear();
        record.made.clear();
        Click(button);

        Trace expected = {"tutor " + std::to_string(c.button), Sound(SE_UI_CLICK)};
        if (c.answer == WARN_SHORT)
            expected.push_back(Sound(SE_MG5_WRONG));
        if (c.answer == PLAY)
            expected.push_back("shown 0");
        EXPECT_EQ(Calls(), expected);
        auto* warning = dynamic_cast<Warning*>(phase->mPanels[PANEL_WARNING]);
        auto* question = dynamic_cast<UIPopupYesNo*>(phase->mPanels[PANEL_YES_NO]);
        EXPECT_EQ(warning != nullptr, c.answer == WARN_SHORT || c.answer == WARN_FULL);
        EXPECT_EQ(question != nullptr, c.answer == ASK);
        if (warning != nullptr) {
            EXPECT_EQ(warning->mMessage, c.text);
            // A full-capacity or perfect-rating warning (style 4) sits at y 515, a shortage
            // warning at y 485.
            EXPECT_EQ(warning->mFirst->GetRect().mY, c.popup == 4 ? 515 : 485);
            EXPECT_EQ(warning->mFirst->GetRect().mX, hintX + 145);
        }
        if (question != nullptr) {
            EXPECT_EQ(question->mMessage, c.text);
            EXPECT_EQ(question->mKind, c.popup);
        }
        // Playing closes the factory and makes the mini-game panel with the case's number: 3 for
        // the machine, 0 for shaping, 4 for glazing.
        if (c.answer == PLAY) {
            EXPECT_EQ(phase->mPanels[PANEL_FACTORY], nullptr);
            EXPECT_NE(phase->mPanels[PANEL_MINI_GAME], nullptr);
            EXPECT_EQ(record.made, (std::vector<std::pair<int, int>>{{PANEL_MINI_GAME, c.popup}}));
            EXPECT_FALSE(InTree(phase, button));
        } else {
            EXPECT_EQ(phase->mPanels[PANEL_FACTORY], factory);
            EXPECT_EQ(phase->mPanels[PANEL_MINI_GAME], nullptr);
        }
        Leave();
    }
}

TEST_F(FactoryTest, HoveringAMiniGameButtonStartsItsEffectsAndLeavingEndsThem)
{
    StartFactories();
    Profile().miniGameOpen1 = true;
    Profile().miniGameOpen2 = true;
    StandInPhase* phase = EnterGame();
    Factory* factory = OpenFactory(phase, 0);
    struct Case {
        int button;
        size_t effects;
        bool fire;
    };
    // The machine button starts one effect and the fire particle system; shaping and glazing each
    // start two effects and no fire.
    for (Case c : {Case{0, 1, true}, Case{1, 2, false}, Case{2, 2, false}}) {
        SCOPED_TRACE(c.button);
        Rect r = factory->mGameButtons[c.button]->GetRect();
        record.trace.clear();
        app->mWidgetManager->MouseMove(r.mX + 1, r.mY + 1);
        EXPECT_EQ(Calls(), Trace{Sound(SE_UI_OVER)});
        EXPECT_EQ(factory->mEffects->mEffects.size(), c.effects);
        EXPECT_EQ(factory->mParticles->mSystems.count(Factory::kFireSystemId), c.fire ? 1u : 0u);
        ASSERT_NE(factory->mHoverEffect, nullptr);
        EXPECT_EQ(factory->mHoverEffect->mNotifyId, 0);
        // After one tick the mouse moves off every button to 1000, 760, and that alone must empty
        // both the effects and the particle systems.
        TickOnce();
        app->mWidgetManager->MouseMove(1000, 760);
        EXPECT_TRUE(factory->mEffects->mEffects.empty());
        EXPECT_TRUE(factory->mParticles->mSystems.empty());
    }
}

TEST_F(FactoryTest, ExitSlidesTheFactoryOutAndTheCountryScreenComesBack)
{
    StartFactories();
    StandInPhase* phase = EnterGame();
    auto* map = dynamic_cast<CountryMap*>(phase->mPanels[PANEL_COUNTRY_MAP]);
    TickOnce();
    // The factory place of the country screen opens the factory of the player's country.
    ButtonWidget* place = nullptr;
    // If several place buttons carry the factory id, the last one found is clicked.
    for (ButtonWidget* button : map->mPlaceButtons)
        if (button->mId == CountryMap::PLACE_FACTORY)
            place = button;
    ASSERT_NE(place, nullptr);
    Click(place);
    Factory* factory = FactoryOf(phase);
    ASSERT_NE(factory, nullptr);
    // The default profile's country is 0, so the place opens England's factory.
    EXPECT_EQ(factory->mCountry, 0);
    EXPECT_TRUE(map->mBusy);
    TickOnce();
    EXPECT_EQ(factory->mY, 0);
    ButtonWidget* exit = factory->mExitButton;
    // Exit needs one tick to slide the panel away, remove its buttons and free the country screen.
    Click(exit);
    TickOnce();
    EXPECT_EQ(phase->mPanels[PANEL_FACTORY], nullptr);
    EXPECT_FALSE(InTree(phase, exit));
    EXPECT_FALSE(map->mBusy);
    TickOnce();  // the factory is freed here
}

} // namespace
