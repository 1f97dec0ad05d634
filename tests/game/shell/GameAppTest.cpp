// The game application on a fixture archive, each start in a child process of its own (the
// archive reader and the C runtime's generator are process-wide): construction, a whole start
// through the loading thread to the main menu, closing during the splash, resource errors on the
// loading thread and at start-up, the random numbers of a recorded run played back (after
// start-up and the main menu's logo places), and the game saved as the program is ended by a
// signal.
#include "tests/game/shell/GameFixture.h"

#include "game/shell/DCapResource.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/MainMenu.h"
#include "game/shell/PlayerProfile.h"
#include "platform/Settings.h"
#include "platform/Sys.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Quor;
using quortest::FixtureGame;

namespace {

// Runs a game on the fixture archive in the run's folder and ends the process with its status.
void RunGame(const quortest::GameArchiveOptions& options, bool writeArchive,
             const std::function<void(FixtureGame&)>& afterInit, const std::function<void(FixtureGame&)>& atEnd)
{
    quortest::EndIfHung();
    // Inside the run's folder, which the parent removes: exit() skips destructors.
    quortest::TempDir dir(quortest::RunDir());
    if (writeArchive)
        quortest::WriteGameArchive(dir.Path().string(), options);
    auto* game = new FixtureGame(dir.Path().string());
    game->Init();
    if (afterInit)
        afterInit(*game);
    game->Start();
    if (atEnd)
        atEnd(*game);
    int status = game->exitStatus;
    delete game;
    std::exit(status);
}

} // namespace

TEST(GameAppTest, ConstructorSetsTheGameUp)
{
    GameApp app;
    EXPECT_FALSE(app.mProductVersion.empty());
    EXPECT_EQ(app.mTitle, "Tallowmere - " + app.mProductVersion);
    EXPECT_EQ(app.mProductName, "Tallowmere");
    EXPECT_EQ(app.mRegistryKey, "Ondrel\\QuorAppFramework\\Orvel");
    EXPECT_EQ(app.mWidth, 1024);
    EXPECT_EQ(app.mHeight, 768);
    EXPECT_EQ(GetPakInterface()->mDecryptPassword, "lorvtekmiqazund");
    EXPECT_FALSE(app.splashDone);
    EXPECT_EQ(app.loadingScreen, nullptr);
    for (Widget* screen : app.screens)
        EXPECT_EQ(screen, nullptr);
    ASSERT_NE(app.highScores, nullptr);
    ASSERT_EQ(app.highScores->size(), 10u);
    EXPECT_EQ(app.highScores->front().score, 500000);
    EXPECT_EQ(app.highScores->back().score, 50000);
    EXPECT_TRUE(app.profiles.empty());
    EXPECT_EQ(app.currentProfile, 0);
    EXPECT_NE(app.resourceManager, nullptr);
    EXPECT_NE(app.musicTracks, nullptr);
    EXPECT_EQ(app.miniGameTuning, MiniGameTuning{GameTables().miniGameTuning});
}

TEST(GameAppDeathTest, StartLoadsTheThreeGroupsThenOpensTheMainMenu)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            double maxProgress = 0;
            bool menuOpened = false;
            RunGame(
                {}, true,
                [&](FixtureGame& game) {
                    // A first start: five blank profiles, full screen, the total of the three groups.
                    std::fprintf(stderr, "profiles %zu windowed %d total %d loading %d\n", game.profiles.size(),
                                 int(game.mWindowed), int(game.mNumLoadingThreadTasks), game.loadingScreen != nullptr);
                    game.mOnUpdate = [&](FixtureGame& g) {
                        maxProgress = std::max(maxProgress, g.GetLoadingProgress());
                        if (g.screens[SCREEN_MAIN_MENU] && !menuOpened) {
                            menuOpened = true;
                            g.Shutdown();
                        }
                    };
                },
                [&](FixtureGame& game) {
                    std::fprintf(stderr, "done %d/%d progress %.6f max %.6f menu %d fx %d popup %d sound %d\n",
                                 int(game.mCompletedLoadingThreadTasks), int(game.mNumLoadingThreadTasks),
                                 game.GetLoadingProgress(), maxProgress, int(menuOpened), FX_C_CAR5 != nullptr,
                                 MP_TICK2_BG != nullptr, SE_ENV_WIND > 0 || SE_CLICK > 0);
                });
        },
        ::testing::ExitedWithCode(0),
        "profiles 5 windowed 0 total 75 loading 1(.|\n)*done 75/75 progress 1.000000 max 1.000000 menu 1 fx 1 popup 1 "
        "sound 1");
}

TEST(GameAppDeathTest, ClosingWhileTheLoadingScreenFadesLeavesNothingBehind)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The leak check at the child's exit fails the run when the fading screen is lost.
    EXPECT_EXIT(RunGame({}, true,
                        [](FixtureGame& game) {
                            game.mOnUpdate = [](FixtureGame& g) {
                                if (g.mLoadingCompletedHandled && !g.mShutdown) {
                                    std::fprintf(stderr, "fading %d\n", g.loadingScreen == nullptr);
                                    g.Shutdown();
                                }
                            };
                        },
                        nullptr),
                ::testing::ExitedWithCode(0), "fading 1");
}

TEST(GameAppDeathTest, ClosingDuringTheSplashEndsWithoutLoading)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::chrono::steady_clock::time_point closed;
            RunGame(
                {}, true,
                [&](FixtureGame& game) {
                    game.splashDone = false;  // the splash images are still showing
                    game.mOnUpdate = [&](FixtureGame& g) {
                        if (g.mUpdateCount == 20) {
                            closed = std::chrono::steady_clock::now();
                            plat::PostMessage(plat::WindowId(reinterpret_cast<uintptr_t>(g.mHWnd)), plat::WM_CLOSE, 0, 0);
                        }
                    };
                },
                [&](FixtureGame& game) {
                    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                    closed)
                                  .count();
                    std::fprintf(stderr, "closed within 1 s %d loaded %d fx %d\n", int(ms < 1000),
                                 int(game.mCompletedLoadingThreadTasks),
                                 int(game.resourceManager->mLoadedGroups.count("Fx")));
                });
        },
        ::testing::ExitedWithCode(0), "closed within 1 s 1 loaded 0 fx 0");
}

TEST(GameAppDeathTest, MissingEffectImageIsShownAndEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            quortest::GameArchiveOptions options;
            options.omit = {"FX_C_BIRD"};
            RunGame(options, true, nullptr, [](FixtureGame& game) {
                std::fprintf(stderr, "popups %zu menu %d\n", game.mPopups.size(),
                             int(game.screens[SCREEN_MAIN_MENU] != nullptr));
            });
        },
        ::testing::ExitedWithCode(1), "popup: Image resource not found: FX_C_BIRD\npopup on the main thread: 1\n(.|\n)*popups 1 menu 0");
}

TEST(GameAppDeathTest, MissingSoundIsShownAndEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            quortest::GameArchiveOptions options;
            options.omit = {"SE_ENV_WIND"};
            RunGame(options, true, nullptr, [](FixtureGame& game) {
                std::fprintf(stderr, "popups %zu menu %d\n", game.mPopups.size(),
                             int(game.screens[SCREEN_MAIN_MENU] != nullptr));
            });
        },
        ::testing::ExitedWithCode(1), "popup: Sound resource not found: SE_ENV_WIND\npopup on the main thread: 1\n(.|\n)*popups 1 menu 0");
}

TEST(GameAppDeathTest, MissingStartImageEndsTheStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quortest::GameArchiveOptions options;
    options.omit = {"BTN_NO_C"};
    EXPECT_EXIT(RunGame(options, true, nullptr, nullptr), ::testing::ExitedWithCode(1),
                "popup: Image resource not found: BTN_NO_C");
}

TEST(GameAppDeathTest, MissingGameDataFileIsShownAndEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quortest::GameArchiveOptions options;
    options.omit = {"DataNPC.xml"};
    EXPECT_EXIT(RunGame(options, true,
                        [](FixtureGame& game) {
                            std::fprintf(stderr, "requested %d quests %zu npcs %zu\n",
                                         int(game.mShutdownRequested), game.questTable.size(),
                                         game.npcTable.size());
                        },
                        nullptr),
                ::testing::ExitedWithCode(1),
                "box Error 0: Couldn't open properties/DataNPC.xml. Error returned:\n\"Unable to "
                "open file properties/DataNPC.xml\"\n(.|\n)*requested 1 quests 2 npcs 0");
}

TEST(GameAppDeathTest, FirstMissingManifestInReadingOrderIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quortest::GameArchiveOptions options;
    options.omitManifests = {"properties\\res_mg.xml", "properties\\res_menu_award.xml"};
    EXPECT_EXIT(RunGame(options, true, nullptr, nullptr), ::testing::ExitedWithCode(1),
                "popup: Resource file not found: properties\\\\res_menu_award.xml");
}

TEST(GameAppDeathTest, MissingArchiveIsReportedByTheFirstManifest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunGame({}, false, nullptr, nullptr), ::testing::ExitedWithCode(1),
                "popup: Resource file not found: properties\\\\res_init.xml");
}

namespace {

// A screen that closes itself from its update, as a screen does from a button handler, and goes
// on using its own fields afterwards.
class SelfClosingScreen : public Widget {
public:
    GameApp* mApp;
    bool* mDeleted;
    int mAfterRemove = 0;

    SelfClosingScreen(GameApp* app, bool* deleted) : mApp(app), mDeleted(deleted) {}
    ~SelfClosingScreen() override { *mDeleted = true; }
    void Update() override
    {
        mApp->RemoveScreen(SCREEN_SCORE);
        mAfterRemove = mWidth + (*mDeleted ? 1000 : 0);
    }
};

class ScreenApp : public GameApp {
public:
    bool mProbeDeleted = false;
    SelfClosingScreen* mProbe = nullptr;

protected:
    // The main menu is a plain widget here (no resources); a number the game does not build
    // still comes here through the application's own choice.
    Widget* MakeScreen(int& id, int mode) override
    {
        if (id == SCREEN_MAIN_MENU)
            return new Widget();
        if (id != SCREEN_SCORE)
            return GameApp::MakeScreen(id, mode);
        mProbe = new SelfClosingScreen(this, &mProbeDeleted);
        return mProbe;
    }
};

bool InManager(GameApp& app, Widget* widget)
{
    return app.mWidgetManager->HasWidget(widget);
}

} // namespace

TEST(GameAppScreens, OpenCloseAndReplaceByNumber)
{
    ScreenApp app;
    // Numbers that are no screen change nothing.
    for (int id : {0, 13, -1, 100}) {
        app.ShowScreen(id, 0);
        app.RemoveScreen(id);
    }
    for (Widget* screen : app.screens)
        EXPECT_EQ(screen, nullptr);
    EXPECT_TRUE(app.mWidgetManager->mWidgets.empty());

    // A screen opens over the window.
    app.ShowScreen(SCREEN_MAIN_MENU, 0);
    Widget* menu = app.screens[SCREEN_MAIN_MENU];
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(InManager(app, menu));
    EXPECT_EQ(menu->GetRect(), Rect(0, 0, 1024, 768));

    // Opening an open number replaces the screen instead of leaving it in the tree.
    app.ShowScreen(SCREEN_MAIN_MENU, 0);
    Widget* second = app.screens[SCREEN_MAIN_MENU];
    EXPECT_NE(second, menu);
    EXPECT_FALSE(InManager(app, menu));
    EXPECT_EQ(app.mWidgetManager->mWidgets.size(), 1u);
    app.ProcessSafeDeletes();

    // Closing an empty slot does nothing; closing an open one empties it.
    app.RemoveScreen(SCREEN_HELP);
    EXPECT_TRUE(InManager(app, second));
    app.RemoveScreen(SCREEN_MAIN_MENU);
    EXPECT_EQ(app.screens[SCREEN_MAIN_MENU], nullptr);
    EXPECT_FALSE(InManager(app, second));
    app.ProcessSafeDeletes();
}

TEST(GameAppScreens, ScreenClosingItselfIsDeletedAfterTheUpdate)
{
    ScreenApp app;
    app.ShowScreen(SCREEN_SCORE, 0);
    ASSERT_NE(app.mProbe, nullptr);
    SelfClosingScreen* probe = app.mProbe;
    app.UpdateFrames();
    // The handler ran to its end on a live screen; the slot is empty.
    EXPECT_EQ(probe->mAfterRemove, 1024);
    EXPECT_FALSE(app.mProbeDeleted);
    EXPECT_EQ(app.screens[SCREEN_SCORE], nullptr);
    app.ProcessSafeDeletes();
    EXPECT_TRUE(app.mProbeDeleted);
}

namespace {

std::vector<int> GameDraws()
{
    std::vector<int> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(std::rand());
    return out;
}

// What a run of the game drew: the numbers right after start-up, then the main menu's logo
// places and the update it opened on.
struct RunDraws {
    std::vector<int> afterInit;
    std::vector<int> logoSlots;
    int menuUpdate = -1;
    uint32_t seed = 0;
};

// The game started with the command line's demo option: the settings read before the command
// line is parsed stay out of the demo, as they do in the program.
class DemoGame : public FixtureGame {
public:
    DemoGame(const std::string& folder, const std::string& demo, bool play)
        : FixtureGame(folder), mDemo(demo), mPlay(play)
    {
        mCmdLineParsed = false;
    }
    void ParseCommandLine() override
    {
        mCmdLineParsed = true;
        (mPlay ? mPlayingDemo : mRecordingDemo) = true;
        mDemoFileName = mDemo;
    }

private:
    std::string mDemo;
    bool mPlay;
};

// Starts the game on the folder's archive, recording or playing back the demo file, and runs
// it until the main menu has opened.
RunDraws RunToTheMainMenu(const quortest::TempDir& dir, const std::string& demo, bool play)
{
    RunDraws out;
    auto* game = new DemoGame(dir.Path().string(), demo, play);
    game->Init();
    out.afterInit = GameDraws();
    out.seed = game->mRandomSeed;
    game->mOnUpdate = [&](FixtureGame& g) {
        auto* menu = dynamic_cast<MainMenu*>(g.screens[SCREEN_MAIN_MENU]);
        if (menu && out.menuUpdate < 0) {
            out.menuUpdate = g.mUpdateCount;
            out.logoSlots.assign(std::begin(menu->mChosenPlaces), std::end(menu->mChosenPlaces));
            g.Shutdown();
        }
    };
    game->Start();
    delete game;
    return out;
}

// Records a start of the game up to the main menu, plays it back at another start time and
// compares the numbers the game draws after start-up and the menu's logo places.
void RecordAndReplay()
{
    quortest::EndIfHung();
    quortest::TempDir dir(quortest::RunDir());
    quortest::WriteGameArchive(dir.Path().string());
    const std::string demo = dir.File("replay.dmo");
    RunDraws recorded = RunToTheMainMenu(dir, demo, false);
    // Another start time: the clock has moved on from the one the recording took its seed from.
    while (Quor::AppClock().GetTickCount() == recorded.seed)
        std::this_thread::yield();
    RunDraws played = RunToTheMainMenu(dir, demo, true);
    std::fprintf(stderr, "menu %d seed %d draws %d slots %d at the same update %d\n",
                 int(recorded.menuUpdate > 0 && recorded.logoSlots.size() == 4), int(played.seed == recorded.seed),
                 int(played.afterInit == recorded.afterInit), int(played.logoSlots == recorded.logoSlots),
                 int(played.menuUpdate == recorded.menuUpdate));
    std::exit(0);
}

} // namespace

TEST(GameAppDeathTest, RecordedRunReplaysTheGameDrawsAndTheLogoSlots)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RecordAndReplay(), ::testing::ExitedWithCode(0),
                "menu 1 seed 1 draws 1 slots 1 at the same update 1");
}

namespace {

// The game whose game screen is a plain widget (no resources): saving on close only asks that it
// is open.
class PlainGameScreen : public FixtureGame {
public:
    using FixtureGame::FixtureGame;

protected:
    Widget* MakeScreen(int& id, int mode) override
    {
        if (id == SCREEN_GAME)
            return new Widget();
        return FixtureGame::MakeScreen(id, mode);
    }
};

// Two starts per case. The first writes the profile ($300, the file's tutorial step), opens the
// game screen, plays on ($777, a tutorial step 12 now pending) and is ended by SIGTERM, as the
// desktop session ends it; the second start says what it finds.
void EndTheSessionWithAStepPending()
{
    quortest::EndIfHung();
    quortest::TempDir dir(quortest::RunDir());
    quortest::WriteGameArchive(dir.Path().string());
    for (int32_t fileStep : {TutorialFinished, 3}) {
        const std::string data = dir.File("data" + std::to_string(fileStep));
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        auto* game = new PlainGameScreen(dir.Path().string());
        game->Init();
        bool sent = false;
        game->mOnUpdate = [&](FixtureGame& g) {
            if (sent || g.screens[SCREEN_MAIN_MENU] == nullptr)
                return;
            sent = true;
            PlayerProfile& p = g.GetCurrentProfile();
            p.name = "Ada";
            p.money = 300;
            p.tutorialStep = fileStep;
            g.SavePlayerProfile(g.currentProfile);
            g.ShowScreen(SCREEN_GAME, 0);
            p.money = 777;
            p.tutorialStep = 12;  // as a quest reward of the tutorial kind does
            kill(getpid(), SIGTERM);
        };
        game->Start();
        delete game;

        auto* next = new PlainGameScreen(dir.Path().string());
        next->Init();
        const PlayerProfile& p = next->GetCurrentProfile();
        std::fprintf(stderr, "file step %d: %s $%d step %d\n", int(fileStep), p.name.c_str(), int(p.money),
                     int(p.tutorialStep));
        next->Shutdown();
        delete next;
    }
    std::exit(0);
}

// Every ordinary end of the program saves an open game: each start of the child below reports
// the day its profile loaded with ("start<k>"), then plays a day further without saving and says
// so ("ready<k>"); the parent ends it by one signal after another. The child shares the parent's
// data folder.
TEST(GameAppSessionEndChild, DISABLED_PlayADayUnsaved)
{
    quortest::EndIfHung();
    const std::filesystem::path dir = plat::GetEnv("QUOR_SESSION_DIR");
    ASSERT_FALSE(dir.empty());
    int start = 0;
    while (std::filesystem::exists(dir / ("start" + std::to_string(start))))
        ++start;
    if (start == 0)
        quortest::WriteGameArchive(dir.string());
    auto* game = new FixtureGame(dir.string());
    game->Init();
    ASSERT_FALSE(game->profiles.empty());
    // Written whole under its name: the parent reads it as soon as the name shows.
    const std::string marker = (dir / ("start" + std::to_string(start))).string();
    quortest::WriteFile(marker + ".part", std::to_string(game->GetCurrentProfile().day));
    std::filesystem::rename(marker + ".part", marker);
    game->mOnUpdate = [&](FixtureGame& g) {
        if (!g.screens[SCREEN_MAIN_MENU] || g.screens[SCREEN_GAME])
            return;
        PlayerProfile& player = g.GetCurrentProfile();
        player.name = "Ann";
        player.tutorialStep = TutorialFinished;
        player.day = 21 + start;
        g.screens[SCREEN_GAME] = new Widget();
        g.mWidgetManager->AddWidget(g.screens[SCREEN_GAME]);
        quortest::WriteFile((dir / ("ready" + std::to_string(start))).string(), std::string("ready"));
    };
    game->Start();
    game->RemoveScreen(SCREEN_GAME);
    game->ProcessSafeDeletes();
    int status = game->exitStatus;
    delete game;
    std::exit(status);
}

// The start-up held in its foreground loading: the first picture it asks for says so (a file
// "loading") and waits for the end of the session, as a long load would; each picture asked for
// after that end is counted, and the count written as the program ends ("after").
class StartUpHeldGame : public FixtureGame {
public:
    using FixtureGame::FixtureGame;
    std::filesystem::path mDir;
    int mAskedAfterTheEnd = 0;

    SharedImageHandle GetSharedImage(const std::string& fileName, const std::string& variant, bool* created) override
    {
        if (plat::SessionEndPending()) {
            ++mAskedAfterTheEnd;
        } else if (!std::filesystem::exists(mDir / "loading")) {
            quortest::WriteFile((mDir / "loading").string(), std::string("loading"));
            while (!plat::SessionEndPending())
                plat::Sleep(5);
        }
        return FixtureGame::GetSharedImage(fileName, variant, created);
    }
};

TEST(GameAppSessionEndChild, DISABLED_EndedWhileLoading)
{
    quortest::EndIfHung();
    const std::filesystem::path dir = plat::GetEnv("QUOR_SESSION_DIR");
    ASSERT_FALSE(dir.empty());
    quortest::WriteGameArchive(dir.string());
    auto* game = new StartUpHeldGame(dir.string());
    game->mDir = dir;
    game->Init();
    game->Start();
    const int status = game->exitStatus;
    const bool looped = game->mUpdateCount > 0;
    const int after = game->mAskedAfterTheEnd;
    delete game;
    quortest::WriteFile((dir / "after").string(), std::to_string(after) + (looped ? " updates" : ""));
    std::exit(status);
}

} // namespace

// The end of the session asked for while the start-up loads in the foreground, before the main
// loop pumps the messages that carry it: the loading stops at the picture it was making, the
// program ends normally without running a single update, clears its running mark and leaves
// the player's files as they were, with no temporary file beside them.
TEST(GameAppSessionEnd, ASignalDuringTheStartUpEndsItAtTheNextPicture)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        quortest::TempDir dir;
        const std::vector<uint8_t> saved{0x91, 0xF9, 0x15, 0x00, 0x00, 0x00};
        std::filesystem::create_directories(PlayerProfileFolder());
        quortest::WriteFile(PlayerProfilePath(0), saved);
        quortest::ChildTest child("GameAppSessionEndChild.DISABLED_EndedWhileLoading", "QUOR_SESSION_DIR",
                                  dir.Path().string(), dir.File("child.log"));
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(child.WaitForFile(dir.Path() / "loading", std::chrono::seconds(200))) << child.Log();
        const auto sent = std::chrono::steady_clock::now();
        kill(child.Pid(), sig);
        const int status = child.Wait(std::chrono::seconds(200));
        const auto answered = std::chrono::steady_clock::now() - sent;
        ASSERT_TRUE(WIFEXITED(status)) << child.Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << child.Log();
        const std::vector<uint8_t> after = quortest::ReadFile(dir.File("after"));
        EXPECT_EQ(std::string(after.begin(), after.end()), "0") << child.Log();
        std::vector<uint8_t> running;
        ASSERT_TRUE(plat::SettingsRead("SOFTWARE\\Ondrel\\QuorAppFramework\\Orvel", "InProgress", nullptr, &running));
        EXPECT_EQ(running, (std::vector<uint8_t>{0, 0, 0, 0}));
        EXPECT_EQ(quortest::ReadFile(PlayerProfilePath(0)), saved);
        // Beside it only the lock that keeps a second copy of the game off the folder.
        for (const auto& entry : std::filesystem::directory_iterator(PlayerProfileFolder()))
            if (entry.path().filename() != "quor-TallowmereMutex.lock") {
                EXPECT_EQ(entry.path().filename(), "P0.dat");
            }
        std::printf("signal %d answered in %lld ms\n", sig,
                    (long long)std::chrono::duration_cast<std::chrono::milliseconds>(answered).count());
    }
}

// A step begun by a quest reward in a game whose tutorial is over: the session is kept, the step
// left out. In the opening tutorial the file stays as it was, as the menu's quit question says.
TEST(GameAppDeathTest, TheEndOfTheSessionKeepsAGameWhoseRewardBeganATutorialStep)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndTheSessionWithAStepPending(), ::testing::ExitedWithCode(0),
                "file step -999: Ada \\$777 step -999\n(.|\n)*file step 3: Ada \\$300 step 3\n");
}

TEST(GameAppSessionEnd, EachWayOutSavesTheDayPlayed)
{
    quortest::TempDir dir;
    // Two profiles of the kinds that once held the start for good are passed over.
    quortest::MakeHostileFile(quortest::HostileFile::Fifo, PlayerProfilePath(3));
    quortest::MakeHostileFile(quortest::HostileFile::LinkToZero, PlayerProfilePath(4));
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    for (int k = 0; k < 3; ++k) {
        quortest::ChildTest child("GameAppSessionEndChild.DISABLED_PlayADayUnsaved", "QUOR_SESSION_DIR",
                                  dir.Path().string(), dir.File("child" + std::to_string(k) + ".log"));
        ASSERT_TRUE(child.Started());
        const std::string start = "start" + std::to_string(k);
        ASSERT_TRUE(child.WaitForFile(dir.Path() / start, std::chrono::seconds(200))) << child.Log();
        // The day the start before played (a blank profile at the first).
        const std::vector<uint8_t> day = quortest::ReadFile(dir.File(start));
        EXPECT_EQ(std::string(day.begin(), day.end()), std::to_string(k == 0 ? 0 : 20 + k))
            << "start " << k << " after signal " << (k > 0 ? signals[k - 1] : 0);
        ASSERT_TRUE(child.WaitForFile(dir.Path() / ("ready" + std::to_string(k)), std::chrono::seconds(200)))
            << child.Log();
        kill(child.Pid(), signals[k]);
        const int status = child.Wait(std::chrono::seconds(200));
        ASSERT_TRUE(WIFEXITED(status)) << signals[k] << "\n" << child.Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << signals[k] << "\n" << child.Log();
    }
    // What the last one played, as the next start reads it.
    PlayerProfile saved;
    const std::vector<uint8_t> bytes = quortest::ReadFile(PlayerProfilePath(0));
    DecodePlayerProfile(bytes.data(), bytes.size(), saved);
    EXPECT_EQ(saved.day, 23);
    EXPECT_EQ(saved.name, "Ann");
}

// A closing terminal may send its signal twice: the second, a millisecond after the first, is
// ignored while the program saves on its way out, and the day played is in the file.
TEST(GameAppSessionEnd, ASecondSignalAMillisecondLaterDoesNotCutTheSave)
{
    quortest::TempDir dir;
    const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGTERM, SIGHUP};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(signals[k]);
        quortest::ChildTest child("GameAppSessionEndChild.DISABLED_PlayADayUnsaved", "QUOR_SESSION_DIR",
                                  dir.Path().string(), dir.File("child" + std::to_string(k) + ".log"));
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(child.WaitForFile(dir.Path() / ("ready" + std::to_string(k)), std::chrono::seconds(200)))
            << child.Log();
        kill(child.Pid(), signals[k]);
        usleep(1000);
        kill(child.Pid(), signals[k]);
        const int status = child.Wait(std::chrono::seconds(200));
        ASSERT_TRUE(WIFEXITED(status)) << child.Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << child.Log();
        PlayerProfile saved;
        const std::vector<uint8_t> bytes = quortest::ReadFile(PlayerProfilePath(0));
        DecodePlayerProfile(bytes.data(), bytes.size(), saved);
        EXPECT_EQ(saved.day, 21 + k);
        EXPECT_EQ(saved.name, "Ann");
    }
}
