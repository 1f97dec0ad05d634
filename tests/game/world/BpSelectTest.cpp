// The blueprint chooser over the factory of England: the country list, a country's blueprints
// five at a time with the snapped scrollbar, the clipped and blocked country strip, choosing,
// going back and closing, and owned recipes the game data cannot place.
#include "tests/game/world/FactoryFixture.h"

#include "widgets/ScrollbarWidget.h"
#include "widgets/WidgetWatch.h"

#include <sstream>

using namespace Quor;

namespace {

using namespace worldtest;

class BpSelectTest : public FactoryTest {
protected:
    void Scroll(BpSelect* chooser, double value)
    {
        chooser->ScrollPosition(BpSelect::ID_SCROLLBAR, value);
        chooser->ScrollbarReleased(BpSelect::ID_SCROLLBAR, value);
    }
    // The control the widget listing shows of this kind, id and owner, as a player sees it.
    bool Listed(const std::string& kind, int id, const std::string& owner, WidgetWatch::Seen& found)
    {
        for (const WidgetWatch::Seen& s : WidgetWatch::Entries(*app->mWidgetManager))
            if (s.mKind == kind && s.mId == id && s.mOwner == owner) {
                found = s;
                return true;
            }
        return false;
    }
    void ClickAt(int x, int y)
    {
        WidgetManager& m = *app->mWidgetManager;
        m.MouseMove(x, y);
        m.MouseDown(x, y, 1);
        m.MouseUp(x, y, 1);
    }
    void ClickAt(const Rect& r) { ClickAt(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2); }
    // The chooser of a factory with seven owned blueprints, its country clicked where the
    // listing shows it.
    BpSelect* OpenSevenBlueprintsByClicks()
    {
        StartFactories();
        Own(7);
        BpSelect* chooser = OpenChooser(OpenFactory(EnterGame(), 0));
        WidgetWatch::Seen country;
        EXPECT_TRUE(Listed("ButtonWidget", BpSelect::ID_COUNTRY, "BpSelect", country));
        ClickAt(country.mRect);
        return chooser;
    }
};

TEST(BpSelectSnap, OffsetsSnapToWholeStepsRoundingUpPastHalf)
{
    const std::pair<double, int> cases[] = {{0, 0}, {49, 0}, {50, 0}, {51, 100}, {151, 200}, {300, 300}, {150.9, 100}};
    for (auto [value, offset] : cases)
        EXPECT_EQ(BpSelect::SnapOffset(value), offset) << value;
}

TEST_F(BpSelectTest, OneCountryOfOwnedRecipesGivesOneButtonAndItsBlueprintsFiveAtATime)
{
    StartFactories();
    struct Case {
        int owned;
        int rows;
        double maximum;
    };
    for (Case c : {Case{1, 1, -300}, Case{5, 5, 100}, Case{7, 5, 300}}) {
        SCOPED_TRACE(c.owned);
        Own(c.owned);
        StandInPhase* phase = EnterGame();
        Factory* factory = OpenFactory(phase, 0);
        BpSelect* chooser = OpenChooser(factory);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->mPanelX, BpSelect::kPanelX);
        ASSERT_EQ(chooser->mCountryButtons.size(), 1u);
        ButtonWidget* england = chooser->mCountryButtons[0];
        EXPECT_EQ(england->mId, BpSelect::ID_COUNTRY);
        EXPECT_EQ(england->GetRect().mX, 274);
        EXPECT_TRUE(phase->HasWidget(england));
        EXPECT_TRUE(chooser->mScrollbar->mVisible);
        EXPECT_EQ(chooser->mScrollbar->mMaxValue, -300);
        Click(england);
        EXPECT_EQ(chooser->mView, BpSelect::VIEW_BLUEPRINTS);
        EXPECT_FALSE(phase->HasWidget(england));
        EXPECT_EQ(chooser->mRowsShown, c.rows);
        for (int row = 0; row < BpSelect::kRows; ++row)
            EXPECT_EQ(phase->HasWidget(chooser->mRowButtons[row]), row < c.rows) << row;
        EXPECT_EQ(chooser->mScrollbar->mMaxValue, c.maximum);
        Leave();
    }
}

// A loaded machine draws fewer frames than it updates: a frame drawn while the chooser was still
// sliding in must not leave the country buttons where the panel stood then.
TEST_F(BpSelectTest, CountryButtonsTakeTheirPlaceHoweverLongAgoTheLastFrameWasDrawn)
{
    StartFactories();
    StandInPhase* phase = EnterGame();
    Factory* factory = OpenFactory(phase, 0);
    Click(factory->mChooseButton);
    BpSelect* chooser = factory->mBpSelect;
    ASSERT_NE(chooser, nullptr);
    for (int i = 0; i < 20 && chooser->mFadingIn; ++i)
        TickOnce();
    ASSERT_TRUE(chooser->mFadingIn);
    Redraw(phase);
    EXPECT_LT(chooser->mPanelX, BpSelect::kPanelX);
    for (int i = 0; i < 30 && chooser->mFadingIn; ++i)
        TickOnce();
    ASSERT_FALSE(chooser->mFadingIn);
    ASSERT_EQ(chooser->mCountryButtons.size(), 1u);
    EXPECT_EQ(chooser->mCountryButtons[0]->GetRect().mX, 274);
    Click(chooser->mCountryButtons[0]);
    EXPECT_EQ(chooser->mView, BpSelect::VIEW_BLUEPRINTS);
}

TEST_F(BpSelectTest, SevenBlueprintsScrollByWholeRowsAndTheRowsFollowTheScroll)
{
    StartFactories();
    Own(7);
    StandInPhase* phase = EnterGame();
    Factory* factory = OpenFactory(phase, 0);
    BpSelect* chooser = OpenChooser(factory);
    Click(chooser->mCountryButtons[0]);
    for (auto [value, first] : {std::pair{151.0, 2}, {300.0, 3}, {49.0, 0}, {251.0, 3}}) {
        Scroll(chooser, value);
        EXPECT_EQ(chooser->mFirst, first) << value;
        EXPECT_EQ(chooser->mScrollOffset, first * 100) << value;
        // The bar's thumb stops a page before the end.
        EXPECT_EQ(chooser->mScrollbar->mValue, std::min(first * 100, 200)) << value;
    }
    // First visible 3: rows 0-3 hold blueprints 4-7, row 4 lies past the list.
    app->mWidgetManager->MouseMove(0, 0);
    Rect last = chooser->mRowButtons[4]->GetRect();
    app->mWidgetManager->MouseMove(last.mX + 5, last.mY + 5);
    EXPECT_FALSE(chooser->mHover);
    EXPECT_EQ(chooser->mHovered, -1);
    Click(chooser->mRowButtons[4]);
    EXPECT_EQ(chooser->mView, BpSelect::VIEW_BLUEPRINTS);
    EXPECT_EQ(Profile().factories[0].productId, -1);
    Rect second = chooser->mRowButtons[1]->GetRect();
    app->mWidgetManager->MouseMove(second.mX + 5, second.mY + 5);
    EXPECT_TRUE(chooser->mHover);
    EXPECT_EQ(chooser->mHovered, 5);
    record.trace.clear();
    Click(chooser->mRowButtons[1]);
    EXPECT_EQ(Profile().factories[0].productId, 5);
    EXPECT_EQ(Calls(), (Trace{"targets", Sound(SE_UI_CLICK)}));
}

TEST_F(BpSelectTest, EveryOwnedBlueprintIsReachedByClicksOnWhatTheListingShows)
{
    // A player sees the controls the widget listing names: the country, the bar's track and the
    // rows. Clicks on the track past the thumb page on until the last of seven blueprints shows.
    BpSelect* chooser = OpenSevenBlueprintsByClicks();
    ASSERT_EQ(chooser->mView, BpSelect::VIEW_BLUEPRINTS);
    WidgetWatch::Seen seen;
    ASSERT_TRUE(Listed("ScrollbarWidget", BpSelect::ID_SCROLLBAR, "BpSelect", seen));
    EXPECT_FALSE(seen.mDisabled);
    const Rect bar = seen.mRect;
    EXPECT_EQ(seen.mText, "0/300/100");
    // The end of the track, just short of the right arrow.
    const int x = bar.mX + bar.mWidth - bar.mHeight - 2, y = bar.mY + bar.mHeight / 2;
    int clicks = 0;
    while (chooser->mFirst + BpSelect::kRows < 7 && clicks < 10) {
        ClickAt(x, y);
        ++clicks;
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(chooser->mFirst, 2);
    ASSERT_TRUE(Listed("ScrollbarWidget", BpSelect::ID_SCROLLBAR, "BpSelect", seen));
    EXPECT_EQ(seen.mText, "200/300/100");
    ASSERT_TRUE(Listed("ButtonWidget", BpSelect::kRows - 1, "BpSelect", seen));
    ClickAt(seen.mRect);
    EXPECT_EQ(Profile().factories[0].productId, 7);
}

// The arrows painted at the ends of the bar's groove act: the listing shows an arrow button over
// each end, and clicks on them step the list by whole rows, forward to the last of seven
// blueprints and back.
TEST_F(BpSelectTest, TheArrowsAtTheBarsEndsStepTheListByWholeRows)
{
    BpSelect* chooser = OpenSevenBlueprintsByClicks();
    ASSERT_EQ(chooser->mView, BpSelect::VIEW_BLUEPRINTS);
    WidgetWatch::Seen seen;
    WidgetWatch::Seen bar, back, forward;
    ASSERT_TRUE(Listed("ScrollbarWidget", BpSelect::ID_SCROLLBAR, "BpSelect", bar));
    ASSERT_TRUE(Listed("ScrollbuttonWidget", 0, "ScrollbarWidget", back));
    ASSERT_TRUE(Listed("ScrollbuttonWidget", 1, "ScrollbarWidget", forward));
    // Each arrow is a square at its end of the groove: 244-265 and 787-808 across.
    EXPECT_EQ(back.mRect, Rect(244, 235, 21, 21));
    EXPECT_EQ(forward.mRect, Rect(787, 235, 21, 21));
    EXPECT_EQ(bar.mRect, Rect(244, 235, 564, 21));
    ASSERT_EQ(chooser->mFirst, 0);

    for (int n = 1; n <= 3; ++n) {
        ClickAt(forward.mRect);
        // The third click is at the end already: the list stays.
        EXPECT_EQ(chooser->mFirst, std::min(n, 2)) << n;
        EXPECT_EQ(chooser->mScrollOffset, std::min(n, 2) * 100) << n;
    }
    ASSERT_TRUE(Listed("ButtonWidget", BpSelect::kRows - 1, "BpSelect", seen));
    EXPECT_EQ(chooser->BlueprintAtRow(BpSelect::kRows - 1), 7);
    ClickAt(back.mRect);
    EXPECT_EQ(chooser->mFirst, 1);
    ClickAt(back.mRect);
    ClickAt(back.mRect);
    EXPECT_EQ(chooser->mFirst, 0);
    EXPECT_EQ(chooser->mScrollbar->mValue, 0);
}

TEST_F(BpSelectTest, ChoosingAShortRecipeSetsTheProductAndTheChooserClosesAfterItsFade)
{
    StartFactories();
    Own(7);
    StandInPhase* phase = EnterGame();
    phase->ShowPanel(PANEL_TUTOR, 0);
    Factory* factory = OpenFactory(phase, 0);
    BpSelect* chooser = OpenChooser(factory);
    Click(chooser->mCountryButtons[0]);
    ButtonWidget* row = chooser->mRowButtons[1];
    ButtonWidget* close = chooser->mCloseButton;
    record.trace.clear();
    Click(row);  // blueprint 2, five glaze short
    EXPECT_EQ(Profile().factories[0].productId, 2);
    EXPECT_EQ(Calls(), (Trace{Sound(SE_UI_OVER), "tutor 1", "targets", Sound(SE_UI_CLICK)}));
    EXPECT_EQ(chooser->mView, BpSelect::VIEW_CLOSING);
    EXPECT_FALSE(phase->HasWidget(row));
    EXPECT_FALSE(phase->HasWidget(close));
    EXPECT_FALSE(chooser->mScrollbar->mVisible);
    record.trace.clear();
    for (int i = 0; i < 30 && factory->mBpSelect != nullptr; ++i)
        TickOnce();
    EXPECT_EQ(factory->mBpSelect, nullptr);
    EXPECT_EQ(Calls(), Trace{"factory status"});
    EXPECT_FALSE(phase->HasWidget(chooser->mBlocker));  // freed after this update
    TickOnce();
    EXPECT_EQ(phase->mPanels[PANEL_FACTORY], factory);
}

TEST_F(BpSelectTest, BackReturnsToTheCountriesAndCloseLeavesTheProduct)
{
    StartFactories();
    Own(7);
    Profile().factories[0].productId = 1;
    StandInPhase* phase = EnterGame();
    Factory* factory = OpenFactory(phase, 0);
    BpSelect* chooser = OpenChooser(factory);
    Click(chooser->mCountryButtons[0]);
    Scroll(chooser, 200);
    Click(chooser->mCloseButton);
    EXPECT_EQ(chooser->mView, BpSelect::VIEW_COUNTRIES);
    EXPECT_EQ(chooser->mCountry, -1);
    EXPECT_EQ(chooser->mFirst, 0);
    EXPECT_EQ(chooser->mScrollbar->mValue, 0);
    EXPECT_EQ(chooser->mScrollbar->mMaxValue, -300);
    EXPECT_TRUE(phase->HasWidget(chooser->mCountryButtons[0]));
    for (ButtonWidget* row : chooser->mRowButtons)
        EXPECT_FALSE(phase->HasWidget(row));
    // The close button lies above the country buttons and the side blockers.
    const auto& children = phase->mWidgets;
    EXPECT_EQ(children.back(), chooser->mCloseButton);
    Click(chooser->mCloseButton);
    EXPECT_TRUE(chooser->mFadingOut);
    for (int i = 0; i < 30 && factory->mBpSelect != nullptr; ++i)
        TickOnce();
    EXPECT_EQ(factory->mBpSelect, nullptr);
    EXPECT_EQ(Profile().factories[0].productId, 1);
}

// The close button (back, in a country's list) shows wherever a click on it acts: over the panel
// in both lists, lit under the mouse, and not while the panel slides in or away.
TEST_F(BpSelectTest, TheCloseButtonIsDrawnWhereverItActs)
{
    constexpr uint32_t kClose = 0xFF20A040u;
    constexpr uint32_t kCloseLit = 0xFF40E070u;
    const auto solid = [](int w, int h, uint32_t colour) {
        return quortest::PngBytes(w, h, [colour](int, int) { return colour; });
    };
    mPictures["GM_SELECT_BP_BG"] = solid(620, 230, 0xFFEADCC0u);
    mPictures["BTN_LEFT"] = solid(40, 40, kClose);
    mPictures["BTN_LEFT_O"] = solid(40, 40, kCloseLit);
    StartFactories();
    StandInPhase* phase = EnterGame();
    Factory* factory = OpenFactory(phase, 0);
    Click(factory->mChooseButton);
    BpSelect* chooser = factory->mBpSelect;
    ASSERT_NE(chooser, nullptr);
    const Rect close = chooser->mCloseButton->GetRect();
    ASSERT_EQ(close, Rect(789, 134, 40, 40));
    // The pixels of the button's place in the button's colour (the screen keeps a little less
    // than eight bits of each channel).
    const auto shown = [&](uint32_t colour) {
        phase->mDirty = true;
        const std::vector<uint32_t> px = quortest::DrawWholeScreen(*app->mWidgetManager);
        int count = 0;
        for (int y = close.mY; y < close.mY + close.mHeight; ++y)
            for (int x = close.mX; x < close.mX + close.mWidth; ++x) {
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs(int(px[size_t(y * 1024 + x)] >> shift & 255) - int(colour >> shift & 255)) <= 4;
                count += near;
            }
        return count;
    };
    const auto away = [&] { app->mWidgetManager->MouseMove(1010, 760); };
    away();
    for (int i = 0; i < 10; ++i)
        TickOnce();
    ASSERT_TRUE(chooser->mFadingIn);
    EXPECT_EQ(shown(kClose), 0) << "sliding in";
    for (int i = 0; i < 30 && chooser->mFadingIn; ++i)
        TickOnce();
    EXPECT_EQ(shown(kClose), 1600) << "countries";
    Click(chooser->mCountryButtons[0]);
    away();
    EXPECT_EQ(shown(kClose), 1600) << "blueprints";
    app->mWidgetManager->MouseMove(close.mX + 20, close.mY + 20);
    EXPECT_EQ(shown(kCloseLit), 1600) << "under the mouse";
    Click(chooser->mCloseButton);
    away();
    ASSERT_EQ(chooser->mView, BpSelect::VIEW_COUNTRIES);
    EXPECT_EQ(shown(kClose), 1600) << "countries again";
    Click(chooser->mCloseButton);
    away();
    ASSERT_TRUE(chooser->mFadingOut);
    EXPECT_EQ(shown(kClose), 0) << "closing";
}

TEST_F(BpSelectTest, CountriesScrolledOutOfTheStripAreBlocked)
{
    for (int country = 0; country < 8; ++country)
        mPictures["GM_BTN_C_" + std::to_string(country) + "_O"] = quortest::PngBytes(90, 90, [](int, int) {
            return 0xFF808080u;
        });
    StartFactories();
    for (int country = 1; country < 8; ++country) {
        BlueprintRecord& blueprint = app->blueprintTable[20 + country];
        blueprint.Id = 20 + country;
        blueprint.CountryId = country;
        Profile().recipes[20 + country] = true;
    }
    StandInPhase* phase = EnterGame();
    Factory* factory = OpenFactory(phase, 0);
    BpSelect* chooser = OpenChooser(factory);
    ASSERT_EQ(chooser->mCountryButtons.size(), 8u);
    EXPECT_EQ(chooser->mScrollbar->mMaxValue, 400);
    Scroll(chooser, 100);
    const int xs[] = {174, 274, 374, 474, 574, 674, 774, 874};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(chooser->mCountryButtons[size_t(i)]->GetRect(), Rect(xs[i], 119, 90, 90)) << i;
    // England now lies under the left blocker, the USA and Russia under the right one.
    for (int i : {0, 6}) {
        Click(chooser->mCountryButtons[size_t(i)]);
        EXPECT_EQ(chooser->mView, BpSelect::VIEW_COUNTRIES) << i;
    }
    Click(chooser->mCountryButtons[1]);
    EXPECT_EQ(chooser->mView, BpSelect::VIEW_BLUEPRINTS);
    EXPECT_EQ(chooser->mCountry, 1);
}

TEST_F(BpSelectTest, RecipesWithoutARecordOrWithACountryOutsideTheMapStayOut)
{
    StartFactories();
    Own(1);
    Profile().recipes[99] = true;  // no record
    app->blueprintTable[30].Id = 30;
    app->blueprintTable[30].CountryId = 9;
    Profile().recipes[30] = true;
    plat::SetDebugOutputSink(&CaptureLog);
    gLog.clear();
    StandInPhase* phase = EnterGame();
    Factory* factory = OpenFactory(phase, 0);
    gLog.clear();
    BpSelect* chooser = OpenChooser(factory);
    ASSERT_EQ(chooser->mLists.size(), 1u);
    EXPECT_EQ(chooser->mLists[0], std::vector<int>{1});
    EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                            [](const std::string& line) { return line.find("chooser leaves it out") != std::string::npos; }),
              2);
}

} // namespace
