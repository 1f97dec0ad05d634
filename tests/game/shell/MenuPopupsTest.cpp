// The help, options and credits screens, the high-score table and screen, and the award
// gallery, driven through the widget manager with injected update counts and a still clock.
#include "tests/game/shell/MenuFixture.h"

#include "game/shell/Award.h"
#include "game/shell/Credit.h"
#include "game/shell/GameTables.h"
#include "game/shell/HighScores.h"
#include "game/shell/MainMenu.h"
#include "game/shell/ParticleSet.h"
#include "game/shell/PopupHelp.h"
#include "game/shell/PopupOption.h"
#include "game/shell/Score.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"

#include <filesystem>

using namespace Quor;
using quortest::GameStandIn;
using quortest::MenuTest;

namespace {

// Records the alpha of every filled rectangle as well.
class AlphaImage : public quortest::RecordingImage {
public:
    // Sized as the full 1024 x 768 screen, so a screen drawn whole lands inside it.
    AlphaImage() : RecordingImage(1024, 768) {}
    void FillRect(const Rect& r, const Color& c, int mode) override
    {
        RecordingImage::FillRect(r, c, mode);
        // Relies on the base FillRect having just appended its own entry, so back() is this
        // rectangle's line; a fill of alpha 64 then reads "... a64", which is the key the veil
        // test searches for.
        calls.back() += " a" + std::to_string(c.GetAlpha());
    }
};

class MenuPopupsTest : public MenuTest {
protected:
    // The 200-step cap makes a screen whose fade-in never ends fail its later checks instead of
    // hanging the test.
    void Settle(Widget* screen)
    {
        for (int n = 0; n < 200 && screen->mFadingIn; ++n)
            Step();
    }
    // Draws the widget straight into a fresh recording image rather than through the widget
    // manager, and returns the calls in drawing order.
    std::vector<std::string> AlphaCalls(Widget* widget)
    {
        AlphaImage screen;
        Graphics g(&screen);
        widget->Draw(&g);
        return screen.calls;
    }
};

} // namespace

// ---- help

TEST_F(MenuPopupsTest, HelpPagesWithTheirButtons)
{
    auto* help = Open<PopupHelp>(SCREEN_HELP);
    ASSERT_NE(help, nullptr);
    Settle(help);
    struct Visible {
        bool prev, next, ok;
    };
    // Reads the three buttons each time it is called, so every check sees the state after the
    // latest click.
    auto visible = [&] { return Visible{help->mPrevButton->mVisible, help->mNextButton->mVisible, help->mOkButton->mVisible}; };
    EXPECT_EQ(help->mPage, 0);
    EXPECT_FALSE(visible().prev);
    EXPECT_TRUE(visible().next && visible().ok);

    // Each step names the button to press through a member pointer, with the page and the
    // prev/next visibility expected afterwards: next hides on the last page (2) and prev on the
    // first (0).
    const struct {
        ButtonWidget* PopupHelp::*button;
        int page;
        bool prev, next;
    } steps[] = {{&PopupHelp::mNextButton, 1, true, true},
                 {&PopupHelp::mNextButton, 2, true, false},
                 {&PopupHelp::mPrevButton, 1, true, true},
                 {&PopupHelp::mPrevButton, 0, false, true}};
    for (const auto& s : steps) {
        // Cleared before each click so Count sees only the sound of that click, which must be
        // exactly one SE_UI_CLICK.
        app->samples.clear();
        Click(help->*s.button);
        EXPECT_EQ(help->mPage, s.page);
        EXPECT_EQ(visible().prev, s.prev) << s.page;
        EXPECT_EQ(visible().next, s.next) << s.page;
        EXPECT_TRUE(visible().ok);
        EXPECT_EQ(app->Count(SE_UI_CLICK), 1);
    }
}

TEST_F(MenuPopupsTest, HelpVeilAndZoomFollowTheFade)
{
    app->GetCurrentProfile().name = "Mira";
    Open<MainMenu>(SCREEN_MAIN_MENU);
    auto* help = Open<PopupHelp>(SCREEN_HELP);
    // Fixes the fade halfway, so the veil's fill is expected at 128 / 2 = 64.
    help->mFadeAlpha = 128;
    std::vector<std::string> calls = AlphaCalls(help);
    // The main menu is drawn first; the veil follows at half the fade.
    auto veil = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.find(" a64") != std::string::npos; });
    ASSERT_NE(veil, calls.end());
    // The veil is not the first call, so something has been drawn beneath it.
    EXPECT_NE(veil, calls.begin());
    // The page picture at (20, 18) is drawn at about half size about (512, 280).
    ASSERT_NE(veil + 1, calls.end());
    // rfind at position 0 is a prefix test: only the destination origin is fixed, not the
    // stretched size.
    EXPECT_EQ((veil + 1)->rfind("StretchBlt 265,148,", 0), 0u) << *(veil + 1);
}

TEST_F(MenuPopupsTest, HelpOkDuringTheFadeInClosesAndReopensOnTheFirstPage)
{
    auto* help = Open<PopupHelp>(SCREEN_HELP);
    Step(4);
    Click(help->mNextButton);
    Click(help->mOkButton);
    // OK partway through the fade-in sets the fade to full at once, so the fade-out starts from
    // 255 rather than from the partial alpha.
    EXPECT_EQ(help->mFadeAlpha, 255);
    EXPECT_TRUE(help->mFadingOut);
    // The screen is still registered after 50 steps and gone after 2 more, which pins down how
    // long the fade-out lasts.
    Step(50);
    EXPECT_EQ(app->screens[SCREEN_HELP], help);
    Step(2);
    EXPECT_EQ(app->screens[SCREEN_HELP], nullptr);
    EXPECT_EQ(MH_1, nullptr);

    help = Open<PopupHelp>(SCREEN_HELP);
    // The reopened popup starts on page 0 even though the last one closed on page 1.
    EXPECT_EQ(help->mPage, 0);
    EXPECT_NE(MH_1, nullptr);
}

// ---- options

TEST_F(MenuPopupsTest, OptionsControlsAppearAfterTheFadeInWithTheCurrentValues)
{
    app->mMusicVolume = 0.25;
    app->mSfxVolume = 0.5;
    app->mWindowed = false;
    auto* options = Open<PopupOption>(SCREEN_OPTION);
    ASSERT_NE(options, nullptr);
    // Before the fade-in ends only two controls are children; the sliders and the box join later,
    // making five.
    EXPECT_EQ(options->mWidgets.size(), 2u);
    // An x of 508 with the fixture's 8-pixel-wide pictures puts each button's centre on x 512, the
    // middle of the screen.
    EXPECT_EQ(options->mOkButton->GetRect(), Rect(508, 495, 8, 4));
    EXPECT_EQ(options->mCreditsButton->GetRect(), Rect(508, 425, 8, 4));
    EXPECT_EQ(options->mMusicSlider->GetRect(), Rect(508, 235, 8, 4));
    EXPECT_EQ(options->mEffectsSlider->GetRect(), Rect(508, 305, 8, 4));
    EXPECT_EQ(options->mFullScreen->GetRect(), Rect(550, 340, 8, 4));
    EXPECT_DOUBLE_EQ(options->mMusicSlider->mVal, 0.25);
    EXPECT_DOUBLE_EQ(options->mEffectsSlider->mVal, 0.5);
    // mWindowed false means full screen, so the box starts checked.
    EXPECT_TRUE(options->mFullScreen->IsChecked());
    Settle(options);
    EXPECT_EQ(options->mWidgets.size(), 5u);
    // Opening and fading in play no sound.
    EXPECT_TRUE(app->samples.empty());
}

TEST_F(MenuPopupsTest, EffectsSliderSoundsOnceOnReleaseAndMusicFollowsAtOnce)
{
    auto* options = Open<PopupOption>(SCREEN_OPTION);
    Settle(options);
    // Wider sliders than the fixture's pictures, so the thumb can travel.
    for (Slider* slider : {options->mMusicSlider, options->mEffectsSlider})
        slider->Resize(400, slider->mY, 200, 4);
    options->mEffectsSlider->SetValue(0.0);
    // Slider and volume both start at zero, so each drag step below must raise the volume
    // strictly.
    app->SetSfxVolume(0.0);
    WidgetManager& m = *app->mWidgetManager;
    // (404, 307) lies inside the resized effects slider: 4 px from its left end and 2 px below its
    // top at y 305.
    m.MouseMove(404, 307);
    m.MouseDown(404, 307, 1);
    EXPECT_TRUE(options->mEffectsSlider->mDragging);
    double last = app->GetSfxVolume();
    for (int x = 420; x <= 500; x += 20) {
        m.MouseDrag(x, 307);
        // The effects volume changes during the drag itself, not only on release.
        EXPECT_GT(app->GetSfxVolume(), last) << x;
        last = app->GetSfxVolume();
    }
    // No click sounds while dragging; the single SE_CLICK comes on release.
    EXPECT_EQ(app->Count(SE_CLICK), 0);
    m.MouseUp(500, 307, 1);
    EXPECT_EQ(app->Count(SE_CLICK), 1);

    // x 550 is 150 of the 200 px along the music track, about three quarters, hence a volume above
    // 0.7.
    ClickAt(550, 237);
    EXPECT_GT(app->GetMusicVolume(), 0.7);
    // The music slider adds no click of its own: the count is still the one from the effects
    // release.
    EXPECT_EQ(app->Count(SE_CLICK), 1);
}

TEST_F(MenuPopupsTest, ForcedFullScreenKeepsTheBoxChecked)
{
    app->mForceFullscreen = true;
    app->mWindowed = false;
    auto* options = Open<PopupOption>(SCREEN_OPTION);
    Settle(options);
    Click(options->mFullScreen);
    EXPECT_TRUE(options->mFullScreen->IsChecked());
    // With full screen forced, the click still makes its sounds, but the box stays checked.
    EXPECT_EQ(app->Count(SE_OVER), 1);
    EXPECT_EQ(app->Count(SE_CLICK), 2);
}

TEST_F(MenuPopupsTest, ScreenModeChangesOnlyAfterTheFadeOutAndCreditsOpen)
{
    // The same close is tried through OK and through the credits button.
    for (bool credits : {false, true}) {
        SCOPED_TRACE(credits);
        app->mWindowed = false;
        app->modeSwitches.clear();
        auto* options = Open<PopupOption>(SCREEN_OPTION);
        Settle(options);
        Click(options->mFullScreen);
        EXPECT_FALSE(options->mFullScreen->IsChecked());
        Click(credits ? options->mCreditsButton : options->mOkButton);
        // Closing removes every control at once, before the fade-out starts.
        EXPECT_EQ(options->mWidgets.size(), 0u);
        Step(50);
        // The mode switch waits for the fade-out: none after 50 steps, exactly one (to windowed)
        // after 2 more.
        EXPECT_TRUE(app->modeSwitches.empty());
        EXPECT_FALSE(app->mWindowed);
        Step(2);
        EXPECT_EQ(app->modeSwitches, std::vector<bool>{true});
        EXPECT_TRUE(app->mWindowed);
        EXPECT_EQ(app->screens[SCREEN_OPTION], nullptr);
        // Credits open only when the popup was closed through the credits button.
        EXPECT_EQ(dynamic_cast<Credit*>(app->screens[SCREEN_CREDIT]) != nullptr, credits);
        // Removed whether or not it opened, so the next round starts with no credits screen.
        app->RemoveScreen(SCREEN_CREDIT);
        app->ProcessSafeDeletes();
    }
}

TEST_F(MenuPopupsTest, OptionsClosedDuringTheFadeInAddsNoControls)
{
    auto* options = Open<PopupOption>(SCREEN_OPTION);
    Step(4);
    Click(options->mOkButton);
    // The fade-in still ends on the next step, as the fade-out begins.
    Step(2);
    EXPECT_FALSE(options->mFadingIn);
    // Closed before its fade-in ended, the popup never adds its controls.
    EXPECT_EQ(options->mWidgets.size(), 0u);
    Step(60);
    EXPECT_EQ(app->screens[SCREEN_OPTION], nullptr);
}

// ---- credits

namespace {

class CreditTest : public MenuPopupsTest {
protected:
    Credit* OpenCredit(int fade)
    {
        // credit_fade is the per-step change of the picture alpha: 51 takes a picture from 0 to
        // 255 in 5 steps.
        app->miniGameTuning.credit_fade = fade;
        auto* credit = Open<Credit>(SCREEN_CREDIT);
        // 26 steps carry the screen past its opening fade, so callers start with mOwnFadeAlpha at
        // 255.
        Step(26);
        return credit;
    }
};

} // namespace

TEST_F(CreditTest, PicturesFadeHoldAndCycle)
{
    Credit* credit = OpenCredit(51);
    EXPECT_EQ(credit->mOwnFadeAlpha, 255);
    EXPECT_EQ(credit->mPictureStep, 51);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // Four pictures cycle; the fifth round (k = 4) checks the wrap back to index 0.
        EXPECT_EQ(credit->mPictureIndex, (k + 0) % 4);
        Step(4);
        EXPECT_LT(credit->mPictureAlpha, 255);
        Step(1);
        EXPECT_EQ(credit->mPictureAlpha, 255);
        // The clock is still, so mPictureShownAt equals the tick count at the moment full alpha
        // was reached, and the hold only ends when the test advances the ticks.
        EXPECT_EQ(credit->mPictureShownAt, app->clock.ticks);
        app->clock.ticks += 2000;
        // 2000 ticks past mPictureShownAt still hold the picture; one more tick ends the hold.
        Step(10);
        EXPECT_EQ(credit->mPictureAlpha, 255);
        app->clock.ticks += 1;
        Step(6);
        // Five steps of 51 take the alpha from 255 to 255 - 255 = 0; the step after that moves to
        // the next picture.
        EXPECT_EQ(credit->mPictureAlpha, 255 - 5 * 51);
        Step(1);
        EXPECT_EQ(credit->mPictureIndex, (k + 1) % 4);
        EXPECT_EQ(credit->mPictureAlpha, 0);
    }
}

TEST_F(CreditTest, ClickOutsideOkEndsOnlyAHold)
{
    Credit* credit = OpenCredit(51);
    Step(2);
    // A click while the picture is still rising leaves its step at +51.
    ClickAt(100, 100);
    EXPECT_EQ(credit->mPictureStep, 51);
    Step(3);
    ASSERT_NE(credit->mPictureShownAt, 0u);
    ClickAt(100, 100);
    // During the hold a click ends it: mPictureShownAt goes back to 0 and the step turns negative,
    // so the picture fades out.
    EXPECT_EQ(credit->mPictureShownAt, 0u);
    EXPECT_EQ(credit->mPictureStep, -51);
    EXPECT_EQ(app->Count(SE_UI_CLICK), 2);

    Credit* still = nullptr;
    app->RemoveScreen(SCREEN_CREDIT);
    app->ProcessSafeDeletes();
    // With a fade of 0 the picture never rises: alpha and step both stay 0, and a click changes
    // nothing.
    still = OpenCredit(0);
    Step(300);
    ClickAt(100, 100);
    EXPECT_EQ(still->mPictureAlpha, 0);
    EXPECT_EQ(still->mPictureStep, 0);
    // The veil and the background show; no picture at (90, 120).
    std::vector<std::string> calls = AlphaCalls(still);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "Blt 0,0 src 0,0,8,4");
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("90,120"), std::string::npos) << call;
}

TEST_F(CreditTest, OkDuringTheFadeInFadesOutFromFullAndCloses)
{
    app->miniGameTuning.credit_fade = 51;
    auto* credit = Open<Credit>(SCREEN_CREDIT);
    Step(5);
    EXPECT_EQ(credit->mOwnFadeAlpha, 50);
    Click(credit->mOkButton);
    EXPECT_EQ(credit->mOwnFadeAlpha, 255);
    EXPECT_TRUE(credit->mOwnFadingOut);
    Step(20);
    // The screen's own fade-out falls 10 per step whatever credit_fade is: 255 - 200 = 55 after 20
    // steps.
    EXPECT_EQ(credit->mOwnFadeAlpha, 255 - 10 * 20);
    // The Widget fade ends its fade-in: the picture cycle restarts and the fade-out goes on from
    // full.
    Step(1);
    EXPECT_EQ(credit->mPictureStep, 51);
    EXPECT_EQ(credit->mOwnFadeAlpha, 255);
    Step(25);
    // Still open 25 steps after the restart from full, and gone one step later.
    EXPECT_EQ(app->screens[SCREEN_CREDIT], credit);
    Step(1);
    EXPECT_EQ(app->screens[SCREEN_CREDIT], nullptr);
}

// ---- high scores

namespace {

// A profile whose score is exactly the given one on the fixture's tables (awards, money and
// days only).
PlayerProfile ProfileScoring(const std::string& name, int64_t score)
{
    PlayerProfile p;
    p.name = name;
    p.day = 0;
    // On the fixture's tables a profile at day 0 starts 30 x 11700 = 351000 down, so that much is
    // added back before the rest is split.
    int64_t rest = score + 30 * 11700;
    // Each 100000 buys one award, from id 0 upwards: 450000 gives rest 801000, so awards 0-7 and a
    // remainder of 1000.
    for (int id = 0; rest >= 100000; ++id, rest -= 100000)
        p.awards[id] = true;
    // Money counts one point per 20000; the remainder is below 100000, so at most 99999 x 20000 =
    // 1999980000, which still fits int32.
    p.money = int32_t(rest * 20000);
    return p;
}

std::vector<std::pair<std::string, int64_t>> Rows(const std::list<ScoreEntry>& table, size_t count)
{
    std::vector<std::pair<std::string, int64_t>> out;
    // Copies the first count entries in table order.
    for (const ScoreEntry& e : table)
        if (out.size() < count)
            out.emplace_back(e.name, e.score);
    return out;
}

} // namespace

TEST_F(MenuPopupsTest, ScoreTableRanksProfilesAmongTheDefaults)
{
    using Rows5 = std::vector<std::pair<std::string, int64_t>>;
    const struct {
        const char* what;
        Rows5 profiles;  // by slot; "" for an unnamed one
        Rows5 top;
    } cases[] = {
        {"defaults only", {{"", 900000}},
         {{"Anna", 500000}, {"Bruno", 450000}, {"Clara", 400000}, {"David", 350000}, {"Emma", 300000}}},
        {"tie after the default", {{"Tia", 450000}},
         {{"Anna", 500000}, {"Bruno", 450000}, {"Tia", 450000}, {"Clara", 400000}, {"David", 350000}}},
        {"equal profiles in slot order", {{"Ann", 420000}, {"", 0}, {"Bea", 420000}},
         {{"Anna", 500000}, {"Bruno", 450000}, {"Ann", 420000}, {"Bea", 420000}, {"Clara", 400000}}},
        {"top score", {{"Top", 600000}},
         {{"Top", 600000}, {"Anna", 500000}, {"Bruno", 450000}, {"Clara", 400000}, {"David", 350000}}},
    };
    app->standIns.insert(SCREEN_MAIN_MENU);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t slot = 0; slot < 5; ++slot) {
            app->profiles[slot] = slot < c.profiles.size()
                                      ? ProfileScoring(c.profiles[slot].first, c.profiles[slot].second)
                                      : PlayerProfile{};
            if (slot < c.profiles.size()) {
                // The helper must hit the target exactly, so the ranking checks test ordering and
                // not the helper.
                EXPECT_EQ(ProfileScore(app->profiles[slot], *app), c.profiles[slot].second);
            }
        }
        auto* screen = Open<Score>(SCREEN_SCORE);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Rows(screen->mTable, 5), c.top);
        app->RemoveScreen(SCREEN_SCORE);
        app->ProcessSafeDeletes();
    }
    // A fresh profile lies far below every default.
    EXPECT_LT(ProfileScore(PlayerProfile{}, *app), -350000);
}

TEST_F(MenuPopupsTest, ProfileScoreOnTheSampleData)
{
    // The real sample records replace the fixture's source and blueprint files, and the data is
    // loaded again from them.
    const std::filesystem::path sample = std::filesystem::path(QUOR_TEST_DATA_DIR) / "../../content/properties";
    for (const char* file : {"DataSource.xml", "DataBluePrint.xml"})
        std::filesystem::copy_file(sample / file, mFiles.Path() / "properties" / file,
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(app->LoadGameData());

    PlayerProfile p;
    p.day = 20;                           // -30 x 11720
    p.money = 1234567;                    // 61
    p.buyFactor = 0.9;
    p.sellFactor = 1.2;
    p.materials = {{1, 10}, {3, 4}, {999, 50}};  // 10 x 8 x 0.9 = 72, 4 x 12 x 0.9 = 43; 999 has no record
    p.stock = {{1, 3, 1, 5},              // recipe 1: 2 x 8 + 1 x 14 + 1 x 10 = 40; base 72; unit 72 + 504 = 576; x 5
               {81, 3, 1, 5},             // outside 1-80
               {0, 3, 1, 5}};
    p.awards = {{0, true}, {1, false}, {2, true}};                           // 200000
    p.quests[1].targets = {{0, true}, {1, false}, {2, true}};                // 20000
    p.quests[2].targets = {{0, true}};                                       // 10000
    p.production = {{0, 1, 2, 3, 10}, {2, 1, 5, 5, 99}};                     // 500 + 1000 + 1500
    p.recipes = {{1, true}, {2, true}, {3, false}};                          // 2000
    p.countries = {{0, true}, {1, true}};                                    // 20000
    p.factories[0].firstFlag = true;                                         // 20000
    p.factories[2].firstFlag = false;
    // Each term matches a note above: 2880 is 576 x 5 from the one stock row in range, 115 is 72 +
    // 43, 30000 is the two quests, 3000 the production, and 351600 is 30 x 11720 for day 20.
    EXPECT_EQ(ProfileScore(p, *app), 2880 + 115 + 200000 + 30000 + 3000 + 2000 + 20000 + 20000 + 61 - 351600);

    // Sums past 32 bits stay whole.
    PlayerProfile rich;
    rich.day = 0;
    rich.materials = {{10, 2000000000}};  // x 18
    // 2000000000 x 18 = 36000000000 exceeds int32, so the sum must be carried in 64 bits; day 0
    // costs 351000.
    EXPECT_EQ(ProfileScore(rich, *app), int64_t(36000000000) - 351000);
}

TEST_F(MenuPopupsTest, ScoreScreenPlaysItsMusicAndReturnsToANewMainMenu)
{
    app->standIns.insert(SCREEN_MAIN_MENU);
    auto* screen = Open<Score>(SCREEN_SCORE);
    Settle(screen);
    EXPECT_EQ(app->music.back(), "music/bgm2.ogg");
    EXPECT_EQ(screen->mBackButton->GetRect(), Rect(508, 530, 8, 4));
    app->opened.clear();
    Click(screen->mBackButton);
    EXPECT_EQ(app->Count(SE_UI_CLICK), 1);
    // After the fade-out the score screen is gone and exactly one main menu has been opened, in
    // mode 0.
    Step(52);
    EXPECT_EQ(app->screens[SCREEN_SCORE], nullptr);
    EXPECT_EQ(app->opened, (std::vector<std::pair<int, int>>{{SCREEN_MAIN_MENU, 0}}));
    EXPECT_EQ(MS_BG, nullptr);
}

// ---- awards

namespace {

class AwardTest : public MenuPopupsTest {
protected:
    void SetUp() override
    {
        MenuPopupsTest::SetUp();
        for (int id = 0; id < Award::kAwardCount; ++id)
            app->awardTable[id] = AwardRecord{id, "A", "MA_A" + std::to_string(id), "d", 20 + 40 * id, 100};
        // Only awards 1 and 4 are earned, so every other button is disabled.
        app->GetCurrentProfile().awards = {{1, true}, {4, true}};
    }
    Award* OpenAward(int mode)
    {
        auto* award = Open<Award>(SCREEN_AWARD, mode);
        Step(2);
        return award;
    }
};

} // namespace

TEST_F(AwardTest, UnearnedAwardsAreGreyAndCannotBePressed)
{
    // An id missing from the table gets no button.
    app->awardTable.erase(7);
    Award* award = OpenAward(0);
    EXPECT_TRUE(award->mPictureShown);
    EXPECT_EQ(award->mAwardButtons[7], nullptr);
    for (int id : {0, 1, 4}) {
        ButtonWidget* b = award->mAwardButtons[id];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->mDisabled, id == 0);
        // The disabled picture is looked up by the award's image name with "_D" appended.
        EXPECT_EQ(b->mDisabledImage, ResourceImageById(ResourceIdByName(("MA_A" + std::to_string(id) + "_D").c_str())));
        EXPECT_EQ(b->GetRect(), Rect(20 + 40 * id, 100, 8, 4));
    }
    Click(award->mAwardButtons[0]);
    // Pressing a disabled award selects nothing and makes no sound.
    EXPECT_EQ(award->mSelected, -1);
    EXPECT_EQ(app->Count(SE_UI_CLICK), 0);
}

TEST_F(AwardTest, PictureOpensAndAnyClickClosesItInTheGallery)
{
    Award* award = OpenAward(0);
    Click(award->mAwardButtons[4]);
    EXPECT_EQ(award->mSelected, 4);
    // Selecting starts the picture's fade at 254.
    EXPECT_EQ(award->mFade, 254);
    Step(2);
    ASSERT_NE(award->mPictureButton, nullptr);
    EXPECT_EQ(award->mPictureButton->GetRect(), Rect(0, 0, 1024, 768));
    // Any click on the full-screen picture button starts the fade-out, even far from the picture.
    ClickAt(900, 20);
    EXPECT_TRUE(award->mFadeOut);
    Step(2);
    EXPECT_EQ(award->mSelected, -1);
    EXPECT_EQ(award->mPictureButton, nullptr);
    EXPECT_EQ(app->screens[SCREEN_AWARD], award);
    // Only the picture closes; the gallery and its buttons stay.
    EXPECT_TRUE(award->HasWidget(award->mAwardButtons[1]));
}

TEST_F(AwardTest, ClosingFollowsTheOpeningMode)
{
    const struct {
        int mode;
        bool menu;
        std::vector<std::string> gameCalls;
    } cases[] = {{0, true, {}}, {1, false, {}}, {2, false, {"next reward"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        app->ShowScreen(SCREEN_GAME, 0);
        auto* game = dynamic_cast<GameStandIn*>(app->screens[SCREEN_GAME]);
        Award* award = OpenAward(c.mode);
        app->opened.clear();
        Click(award->mCloseButton);
        EXPECT_EQ(award->mWidgets.size(), 0u);
        Step(2);
        EXPECT_EQ(app->screens[SCREEN_AWARD], nullptr);
        EXPECT_EQ(app->screens[SCREEN_MAIN_MENU] != nullptr, c.menu);
        EXPECT_EQ(game->calls, c.gameCalls);
        // Every slot from 1 up is cleared, so the next case starts without game, menu or award
        // screens.
        for (int id = 1; id < SCREEN_SLOTS; ++id)
            app->RemoveScreen(id);
        app->ProcessSafeDeletes();
    }
}

TEST_F(AwardTest, AwardGetZoomsThePictureWithItsSoundAndBurst)
{
    Award* award = OpenAward(1);
    // These ids are rejected: nothing is selected and no sound plays.
    for (int id : {-1, 17, 100}) {
        award->StartAwardGet(id);
        EXPECT_EQ(award->mSelected, -1);
    }
    EXPECT_EQ(app->Count(SE_CYCLE_GET), 0);
    award->StartAwardGet(9);
    EXPECT_EQ(award->mSelected, 9);
    EXPECT_EQ(award->mFade, 254);
    EXPECT_EQ(app->Count(SE_CYCLE_GET), 1);
    // A valid award also starts one particle system for the burst.
    EXPECT_EQ(award->mParticles->mSystems.size(), 1u);
    Step(2);
    EXPECT_NE(award->mPictureButton, nullptr);
    // The picture centred in the screen, then the turning light.
    std::vector<std::string> calls = DrawCalls(award);
    // The 8 x 4 picture at (508, 382) has its centre at (512, 384), the middle of the screen.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Blt 508,382 src 0,0,8,4"), calls.end());
}
