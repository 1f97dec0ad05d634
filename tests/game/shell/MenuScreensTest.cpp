// The loading screen, the main menu and the quit popup driven through the widget manager with
// injected update counts, recording sounds, music and the screens opened.
#include "tests/game/shell/MenuFixture.h"

#include "game/shell/Loading.h"
#include "game/shell/MainMenu.h"
#include "game/shell/PopupAccount.h"
#include "game/shell/PopupQuit.h"

#include <cstdlib>

using namespace Quor;
using quortest::GameStandIn;
using quortest::MenuTest;

namespace {

// Fixture for the loading screen, which it builds directly rather than through a screen slot.
class LoadingTest : public MenuTest {
protected:
    // Builds a full-window Loading screen, adds it to the widget manager and registers it as
    // app->loadingScreen. LoadingThreadCompleted later clears that field when the fade-out starts.
    Loading* AddLoading()
    {
        auto* loading = new Loading(app.get());
        loading->Resize(0, 0, 1024, 768);
        app->mWidgetManager->AddWidget(loading);
        app->loadingScreen = loading;
        return loading;
    }
    // Counts the calls that begin with prefix, since rfind(prefix, 0) == 0 is a starts-with test.
    // With the prefix "Blt", "Blt 0,0 src 0,0,8,4" counts and "FillRect 0,0,1024,768 m0" does not.
    static int Count(const std::vector<std::string>& calls, const std::string& prefix)
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

} // namespace

TEST_F(LoadingTest, SplashesThenTheBackgroundWithTheJingleOnceAsTheLastBegins)
{
    Loading* loading = AddLoading();
    std::vector<int> counterChanges;  // updates at which the splash counter went down
    int counter = 3;
    int jingleAt = 0;
    // The 700-update cap ends a loop that would otherwise run forever if splashDone is never set.
    for (int n = 1; n <= 700 && !app->splashDone; ++n) {
        Step();
        // Records the update number at which each splash ends, taking the counter from 3 down to
        // 0.
        if (loading->mSplashCounter != counter) {
            counter = loading->mSplashCounter;
            counterChanges.push_back(n);
        }
        // Records only the first update at which the jingle has been played.
        if (!jingleAt && app->Count(SE_CORVANTIS))
            jingleAt = n;
        // While a splash shows, each draw makes exactly two calls, and the second is the fixture's
        // 8 x 4 picture blitted at the origin.
        if (counter > 0) {
            // The splash of the counter is drawn; no background or bar yet.
            std::vector<std::string> calls = DrawCalls(loading);
            ASSERT_EQ(calls.size(), 2u) << n;
            EXPECT_EQ(calls[1].rfind("Blt 0,0 src 0,0,8,4", 0), 0u) << n;
            EXPECT_EQ(app->splashDone, false);
        }
    }
    // One second up and one down each, at 100 updates a second (one step on every even update).
    ASSERT_EQ(counterChanges.size(), 3u);
    // Each splash lasts 200 updates, so the counter changes near updates 200, 400 and 600, each
    // within two updates.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(counterChanges[size_t(k)], 200 * (k + 1), 2) << k;
    // The second change takes the counter from 2 to 1, which starts the last splash, and the
    // jingle plays on that same update.
    EXPECT_EQ(jingleAt, counterChanges[1]);
    EXPECT_EQ(app->Count(SE_CORVANTIS), 1);
    EXPECT_TRUE(app->splashDone);
    // Another 300 updates must neither play the jingle again nor move the counter below 0.
    Step(300);
    EXPECT_EQ(app->Count(SE_CORVANTIS), 1);
    EXPECT_EQ(loading->mSplashCounter, 0);
}

// The bar's width is done * 8 / 80 pixels, truncated and capped at 8. For example, 9 tasks give 0
// pixels and no blit, 10 give 1, 40 give 4, and 120 still give 8.
TEST_F(LoadingTest, BarFollowsTheProgressFromOnePixel)
{
    Loading* loading = AddLoading();
    // Setting the counter to 0 skips the splashes, so the background and bar are drawn.
    loading->mSplashCounter = 0;
    app->mNumLoadingThreadTasks = 80;
    // The fixture's bar is 8 pixels wide; the background file is missing and is skipped.
    const struct {
        int done;
        const char* bar;
    } cases[] = {{0, nullptr}, {9, nullptr}, {10, "Blt 263,501 src 0,0,1,4"}, {40, "Blt 263,501 src 0,0,4,4"},
                 {80, "Blt 263,501 src 0,0,8,4"}, {120, "Blt 263,501 src 0,0,8,4"}};
    for (const auto& c : cases) {
        app->mCompletedLoadingThreadTasks = c.done;
        std::vector<std::string> calls = DrawCalls(loading);
        // The full-window FillRect always comes first, and the bar adds a second call only when it
        // is at least one pixel wide.
        ASSERT_EQ(calls.size(), c.bar ? 2u : 1u) << c.done;
        EXPECT_EQ(calls[0], "FillRect 0,0,1024,768 m0");
        if (c.bar) {
            EXPECT_EQ(calls[1].rfind(c.bar, 0), 0u) << calls[1];
        }
    }
}

// Runs once with an unnamed profile in index 3 and once with a named one, since the name decides
// whether the account popup opens.
TEST_F(LoadingTest, FadesOutOnlyAfterLoadingEndedThenOpensTheMenus)
{
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        app->profiles[3].name = named ? "Mira" : "";
        Loading* loading = AddLoading();
        loading->mSplashCounter = 0;
        app->mNumLoadingThreadTasks = 10;
        app->mCompletedLoadingThreadTasks = 10;
        // Every task is counted as done, yet the screen stays and no menu opens until
        // LoadingThreadCompleted is called.
        Step(100);
        ASSERT_TRUE(InManager(loading));
        EXPECT_EQ(app->screens[SCREEN_MAIN_MENU], nullptr);

        // The loadingScreen field is cleared at once, but the widget stays for a 26-update fade.
        app->LoadingThreadCompleted();
        EXPECT_EQ(app->loadingScreen, nullptr);
        Step(25);
        EXPECT_TRUE(InManager(loading));
        Step(1);
        EXPECT_FALSE(InManager(loading));
        ASSERT_NE(dynamic_cast<MainMenu*>(app->screens[SCREEN_MAIN_MENU]), nullptr);
        // The account popup opens only for a profile without a name.
        EXPECT_EQ(app->screens[SCREEN_ACCOUNT] != nullptr, !named);
        if (!named) {
            // The popup lies over the menu.
            EXPECT_EQ(app->mWidgetManager->mWidgets.back(), app->screens[SCREEN_ACCOUNT]);
        }
        // Removing both screens and running the safe deletes empties the slots before the second
        // pass.
        app->RemoveScreen(SCREEN_ACCOUNT);
        app->RemoveScreen(SCREEN_MAIN_MENU);
        app->ProcessSafeDeletes();
    }
}

namespace {

// Fixture that opens the real MainMenu in its screen slot.
class MainMenuTest : public MenuTest {
protected:
    MainMenu* OpenMenu() { return Open<MainMenu>(SCREEN_MAIN_MENU); }
    // Steps until the fade-in ends. The limit of 100 turns a fade that never ends into a failure
    // instead of a hang.
    void FadeIn(MainMenu* menu)
    {
        for (int n = 0; n < 100 && menu->mFadingIn; ++n)
            Step();
    }
};

} // namespace

// The greeting is the name followed by "!". An empty name always gives "Welcome!", even with the
// tutorial skipped and day 9, while a named profile with no play gets "Welcome,".
TEST_F(MainMenuTest, ButtonsMusicAndGreeting)
{
    // A player is welcomed back only after playing: a step of the tutorial taken, the tutorial
    // skipped (-999) or a day gone by; a profile without a name yet is welcomed, with no name.
    const struct {
        bool developer;
        const char* name;
        int tutorialStep;
        int day;
        const char* greeting;
        const char* welcome;
    } cases[] = {{false, "", 0, 0, "!", "Welcome!"},          {true, "Mira", 0, 0, "Mira!", "Welcome,"},
                 {false, "Mira", 6, 0, "Mira!", "Welcome back,"}, {false, "Mira", -999, 0, "Mira!", "Welcome back,"},
                 {false, "Mira", 0, 3, "Mira!", "Welcome back,"}, {false, "", -999, 9, "!", "Welcome!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.welcome) + " " + c.greeting);
        app->GetCurrentProfile().DeveloperFlag = c.developer;
        app->GetCurrentProfile().name = c.name;
        app->GetCurrentProfile().tutorialStep = c.tutorialStep;
        app->GetCurrentProfile().day = c.day;
        // The music list is cleared so that it holds only what opening the menu starts.
        app->music.clear();
        MainMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(app->music, std::vector<std::string>{"music/Main_page.ogg"});
        EXPECT_EQ(menu->Greeting(), c.greeting);
        EXPECT_EQ(menu->WelcomeLine(), c.welcome);

        // These are the expected top-left corners of the eight buttons, sized to the fixture's 8 x
        // 4 picture. Buttons 1 and 2 sit at x 1024, just past the right edge of the window.
        const int places[8][2] = {{15, 646},  {1024, 321}, {1024, 450}, {187, 646},
                                  {353, 646}, {695, 646},  {882, 646},  {537, 646}};
        for (int id = 0; id < 8; ++id) {
            ButtonWidget* b = menu->mButtons[id];
            EXPECT_EQ(b->GetRect(), Rect(places[id][0], places[id][1], 8, 4)) << id;
            EXPECT_TRUE(b->mBtnNoDraw);
            EXPECT_TRUE(menu->HasWidget(b));
        }
        // The four editor buttons are always built, 40 pixels apart from y 100, but they are child
        // widgets only for a developer.
        for (int k = 0; k < 4; ++k) {
            ButtonWidget* b = menu->mEditorButtons[k];
            EXPECT_EQ(b->GetRect(), Rect(700, 100 + 40 * k, 100, 25));
            EXPECT_EQ(menu->HasWidget(b), c.developer) << k;
        }
        // Nothing inside the window reaches the two buttons at x 1024; the editor buttons take a
        // click only for a developer.
        int lx = 0;
        int ly = 0;
        // The points (1023, 323) and (1023, 452) lie beside buttons 1 and 2, and the hit test
        // returns the menu itself.
        for (int y : {323, 452})
            EXPECT_EQ(app->mWidgetManager->GetWidgetAt(1023, y, &lx, &ly), menu);
        // The point (750, 112) falls inside the 100 x 25 rectangle of editor button 0, which
        // starts at (700, 100).
        EXPECT_EQ(app->mWidgetManager->GetWidgetAt(750, 112, &lx, &ly) == menu->mEditorButtons[0], c.developer);
        app->RemoveScreen(SCREEN_MAIN_MENU);
        app->ProcessSafeDeletes();
    }
}

// Ids 0 to 7 are main buttons and ids 8 to 11 are editor buttons. A case with fades set delays the
// new screen until the menu's fade-out ends, and a case with menuStays set opens a popup over the
// menu.
TEST_F(MainMenuTest, EachButtonOpensItsScreen)
{
    const struct {
        int id;
        int screen;
        int mode;
        bool fades;     // the menu fades out first, then replaces itself
        bool menuStays;
    } cases[] = {
        {0, SCREEN_GAME, 0, true, false},     {3, SCREEN_OPTION, 0, false, true}, {4, SCREEN_AWARD, 0, true, false},
        {5, SCREEN_SCORE, 0, true, false},    {6, SCREEN_QUIT, 1, false, true},   {7, SCREEN_ACCOUNT, 0, false, true},
        {8, SCREEN_EDITOR, 1, false, false},  {9, SCREEN_LOGO, 0, false, false},  {10, SCREEN_EDITOR, 3, false, false},
        {11, SCREEN_EDITOR, 2, false, false},
    };
    // A named developer profile makes the editor buttons reachable.
    app->GetCurrentProfile().DeveloperFlag = true;
    app->GetCurrentProfile().name = "Mira";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Before each case, every slot but the menu's is listed in standIns again, so the menu
        // stays real while the screens it opens come from the fixture.
        for (int id = 1; id < SCREEN_SLOTS; ++id)
            app->standIns.insert(id);
        app->standIns.erase(SCREEN_MAIN_MENU);
        MainMenu* menu = OpenMenu();
        // The fade-in is finished, and the opened and samples records are cleared, so only the
        // click's effects are checked.
        FadeIn(menu);
        app->opened.clear();
        app->samples.clear();
        ButtonWidget* button = c.id < 8 ? menu->mButtons[c.id] : menu->mEditorButtons[c.id - 8];
        Click(button);
        EXPECT_EQ(app->Count(SE_UI_MENUCLICK), 1);
        // A fading button opens nothing at once, starts the fade-out and drops the clicked button
        // from the menu. The 52 updates then finish the fade.
        if (c.fades) {
            EXPECT_TRUE(app->opened.empty());
            EXPECT_TRUE(menu->mFadingOut);
            EXPECT_FALSE(menu->HasWidget(button));
            Step(52);
        }
        // Exactly one screen is opened, with the slot and mode of the case.
        ASSERT_EQ(app->opened.size(), 1u);
        EXPECT_EQ(app->opened[0], std::make_pair(c.screen, c.mode));
        EXPECT_NE(app->screens[c.screen], nullptr);
        EXPECT_EQ(app->screens[SCREEN_MAIN_MENU] == menu, c.menuStays);
        // Every slot is emptied so that the next case opens a fresh menu.
        for (int id = 1; id < SCREEN_SLOTS; ++id)
            app->RemoveScreen(id);
        app->ProcessSafeDeletes();
    }
}

TEST_F(MainMenuTest, ReleaseDuringTheFadeInFadesOutFromFullAlphaAndHoverSounds)
{
    app->standIns.insert(SCREEN_SCORE);
    MainMenu* menu = OpenMenu();
    // One fade step happens on every second update, so two updates raise the alpha from 0 to 10.
    Step(2);
    EXPECT_TRUE(menu->mFadingIn);
    EXPECT_EQ(menu->mFadeAlpha, 10);
    // The point (19, 648) lies inside button 0 at (15, 646), so moving there plays the hover
    // sound.
    app->mWidgetManager->MouseMove(19, 648);
    EXPECT_EQ(app->samples, std::vector<int>{SE_UI_OVER});
    // A release during the fade-in jumps the alpha to 255 and switches to fade-out, and it also
    // clears every child widget.
    Click(menu->mButtons[5]);
    EXPECT_EQ(menu->mFadeAlpha, 255);
    EXPECT_TRUE(menu->mFadingOut);
    EXPECT_FALSE(menu->mFadingIn);
    EXPECT_EQ(menu->mWidgets.size(), 0u);
    // 26 fade steps on every second update.
    Step(50);
    EXPECT_EQ(app->screens[SCREEN_MAIN_MENU], menu);
    Step(2);
    EXPECT_EQ(app->screens[SCREEN_MAIN_MENU], nullptr);
    EXPECT_EQ(app->opened.back(), std::make_pair(int(SCREEN_SCORE), 0));
}

// While the application is inactive, updates neither advance the fade nor draw. Two updates after
// it becomes active again, the alpha reaches 10 and drawing resumes.
TEST_F(MainMenuTest, InactiveApplicationNeitherTicksNorDraws)
{
    MainMenu* menu = OpenMenu();
    app->mActive = false;
    Step(20);
    EXPECT_EQ(menu->mFadeAlpha, 0);
    EXPECT_TRUE(DrawCalls(menu).empty());
    app->mActive = true;
    Step(2);
    EXPECT_EQ(menu->mFadeAlpha, 10);
    EXPECT_FALSE(DrawCalls(menu).empty());
}

TEST_F(MainMenuTest, LogoPlacesAreFourDifferentOfNine)
{
    MainMenu* menu = OpenMenu();
    // Each seed fixes the random sequence, so a failing case can be reproduced from the seed
    // reported.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::srand(seed);
        menu->PickLogoSlots();
        ASSERT_EQ(menu->mLogoPlaces.size(), 9u);
        // The four chosen places must be distinct, and each must index one of the nine places, 0
        // to 8.
        std::set<int> chosen(std::begin(menu->mChosenPlaces), std::end(menu->mChosenPlaces));
        EXPECT_EQ(chosen.size(), 4u) << seed;
        EXPECT_GE(*chosen.begin(), 0);
        EXPECT_LE(*chosen.rbegin(), 8);
    }
}

// With shutdown already set, the menu is built with no children, no buttons and no boxes. Updating
// and drawing it must still run.
TEST_F(MainMenuTest, ShutdownWhileLoadingBuildsNothing)
{
    app->mShutdown = true;
    MainMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mWidgets.size(), 0u);
    for (ButtonWidget* button : menu->mButtons)
        EXPECT_EQ(button, nullptr);
    EXPECT_TRUE(app->mBoxes.empty());
    Step(4);
    DrawCalls(menu);
}

namespace {

class PopupQuitTest : public MenuTest {
protected:
    // Opens the popup in the given mode and steps until its fade-in ends, with the same limit of
    // 100 updates.
    PopupQuit* OpenQuit(int mode)
    {
        auto* quit = Open<PopupQuit>(SCREEN_QUIT, mode);
        for (int n = 0; n < 100 && quit->mFadingIn; ++n)
            Step();
        return quit;
    }
    // Gives nullptr if the game slot holds something other than a GameStandIn.
    GameStandIn* OpenGame()
    {
        app->ShowScreen(SCREEN_GAME, 0);
        return dynamic_cast<GameStandIn*>(app->screens[SCREEN_GAME]);
    }
};

} // namespace

TEST_F(PopupQuitTest, QuestionsAndPendingAnswers)
{
    // Only modes 1 to 4 have questions, and other modes give nullptr.
    EXPECT_STREQ(PopupQuit::Question(1), "Are you sure you want to quit?");
    EXPECT_STREQ(PopupQuit::Question(2), "Return to main menu?");
    EXPECT_STREQ(PopupQuit::Question(3), "Are you sure to quit this mini game?");
    EXPECT_STREQ(PopupQuit::Question(4), "Are you sure to quit? \n(Tutorial will not be saved until you finish it.)");
    EXPECT_EQ(PopupQuit::Question(0), nullptr);
    EXPECT_EQ(PopupQuit::Question(5), nullptr);

    // Modes 0 and 5 are included to show that a mode without a question still builds both buttons.
    for (int mode = 0; mode <= 5; ++mode) {
        for (bool ok : {true, false}) {
            SCOPED_TRACE(std::to_string(mode) + (ok ? " ok" : " cancel"));
            PopupQuit* quit = OpenQuit(mode);
            EXPECT_EQ(quit->mOkButton->GetRect(), Rect(494, 330, 8, 4));
            EXPECT_EQ(quit->mCancelButton->GetRect(), Rect(522, 330, 8, 4));
            app->samples.clear();
            Click(ok ? quit->mOkButton : quit->mCancelButton);
            EXPECT_EQ(app->samples.back(), SE_UI_CLICK);
            // Cancel always acts, and OK acts only in modes 1 to 4. OK in mode 2 leaves 10002
            // pending, cancel leaves 999, and OK in mode 0 leaves -1 with no fade-out.
            const bool acts = !ok || (mode >= 1 && mode <= 4);
            EXPECT_EQ(quit->mPendingAction, !acts ? -1 : ok ? 10000 + mode : 999);
            EXPECT_EQ(quit->mFadingOut, acts);
            // The shutdown flag is cleared so that every case starts with the program running.
            app->mShutdown = false;
            app->RemoveScreen(SCREEN_QUIT);
            app->ProcessSafeDeletes();
        }
    }
}

TEST_F(PopupQuitTest, AnswersReachTheMenuTheGameAndTheMiniGame)
{
    const struct {
        int mode;
        bool ok;
        bool game;
        bool miniGame;
        std::vector<std::string> calls;
    } cases[] = {
        {2, true, true, true, {"return saved"}},
        {4, true, true, true, {"return reloaded"}},
        {3, true, true, true, {"mini-game 999"}},
        {3, false, true, true, {"mini-game 991"}},
        {2, false, true, true, {}},
        {4, false, true, true, {}},
        {3, true, true, false, {}},
        {3, false, true, false, {}},
        // No game screen: nothing to act on, nothing breaks.
        {2, true, false, false, {}},
        {3, true, false, false, {}},
        {4, true, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.ok ? " ok" : " cancel") + (c.game ? " game" : ""));
        GameStandIn* game = c.game ? OpenGame() : nullptr;
        if (game)
            game->hasMiniGame = c.miniGame;
        PopupQuit* quit = OpenQuit(c.mode);
        Click(c.ok ? quit->mOkButton : quit->mCancelButton);
        // The answer is held until the fade-out ends, so the popup is still present after 50
        // updates and gone after 52.
        Step(50);
        EXPECT_EQ(app->screens[SCREEN_QUIT], quit);
        Step(2);
        EXPECT_EQ(app->screens[SCREEN_QUIT], nullptr);
        // None of these modes ends the program.
        EXPECT_FALSE(app->mShutdown);
        if (game) {
            EXPECT_EQ(game->calls, c.calls);
        }
        // Clearing the game slot stops one case's game from receiving the next case's answer.
        app->RemoveScreen(SCREEN_GAME);
        app->ProcessSafeDeletes();
    }
}

TEST_F(PopupQuitTest, FromTheMainMenuCancelKeepsTheMenuAndOkEndsTheProgram)
{
    app->GetCurrentProfile().name = "Mira";
    MainMenu* menu = Open<MainMenu>(SCREEN_MAIN_MENU);
    // Sixty updates are enough for the menu's 26-step fade-in.
    for (int n = 0; n < 60; ++n)
        Step();
    // Button 6 opens the quit popup in mode 1 at once, without fading the menu.
    Click(menu->mButtons[6]);
    auto* quit = dynamic_cast<PopupQuit*>(app->screens[SCREEN_QUIT]);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->mMode, 1);
    Step(52);
    Click(quit->mCancelButton);
    Step(52);
    EXPECT_EQ(app->screens[SCREEN_QUIT], nullptr);
    ASSERT_EQ(app->screens[SCREEN_MAIN_MENU], menu);
    EXPECT_FALSE(app->mShutdown);
    // The menu still reacts.
    Click(menu->mButtons[6]);
    quit = dynamic_cast<PopupQuit*>(app->screens[SCREEN_QUIT]);
    ASSERT_NE(quit, nullptr);
    Step(52);
    // OK in mode 1 removes both the popup and the menu and sets the shutdown flag.
    Click(quit->mOkButton);
    Step(52);
    EXPECT_EQ(app->screens[SCREEN_QUIT], nullptr);
    EXPECT_EQ(app->screens[SCREEN_MAIN_MENU], nullptr);
    EXPECT_TRUE(app->mShutdown);
}

// While the application is inactive, the pending answer waits through 200 updates with nothing
// drawn. After 52 active updates it reaches the game.
TEST_F(PopupQuitTest, InactiveApplicationHoldsTheAnswerAndDrawsNothing)
{
    GameStandIn* game = OpenGame();
    PopupQuit* quit = OpenQuit(3);
    Click(quit->mCancelButton);
    app->mActive = false;
    Step(200);
    EXPECT_EQ(app->screens[SCREEN_QUIT], quit);
    EXPECT_TRUE(game->calls.empty());
    EXPECT_TRUE(DrawCalls(quit).empty());
    app->mActive = true;
    Step(52);
    EXPECT_EQ(game->calls, std::vector<std::string>{"mini-game 991"});
}

TEST_F(PopupQuitTest, BackgroundCentredInTheUpperAreaAndScaledAboutItsMiddle)
{
    PopupQuit* quit = OpenQuit(1);
    // After the fade-in, the background is drawn first.
    std::vector<std::string> calls = DrawCalls(quit);
    ASSERT_FALSE(calls.empty());
    // The fixture's pictures are 8 x 4: centred in 1024 x 600.
    EXPECT_EQ(calls[0], "Blt 508,298 src 0,0,8,4");
}
