// The game screen driven through the widget manager with an injected update count: the tick and
// draw orders of stand-in panels in every slot, the focus, the tutorial frame during a travel,
// notify routing, refused and closed panels, the layers on a memory screen, the failed or
// cut-short "GameMain", and the permanent panels with the story music.
#include "tests/game/world/WorldFixture.h"

#include "game/shell/DCapResource.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/MusicTrackList.h"
#include "game/shell/ParticleSet.h"
#include "game/shell/ParticleSystem.h"
#include "game/world/CountryMap.h"
#include "game/world/GamePanel.h"
#include "game/world/GamePhase.h"
#include "game/world/Mission.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Sys.h"
#include "sound/MusicInterface.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StoredPng.h"
#include "widgets/ButtonListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Quor;

namespace {

using namespace worldtest;

// The trace entries one tick records, in order, one per slot. t8 is absent, and so are all its
// draws in kDrawOrder, so slot 8 is never ticked or drawn through this list.
const Trace kTickOrder = {"t1", "t2", "t3", "t4", "t5", "t6", "t10", "t11", "t7", "t9", "t12", "t14", "t13", "t16", "t15"};
// Panel draws run mostly by slot, but the effect list ("fx") comes between d9 and d2, and the
// "dim" entry comes between d12 and d14.
const Trace kDrawOrder = {"d1", "d3", "d4", "d5", "d6", "d10", "d7", "d9", "fx", "d2", "d11",
                          "d12", "dim", "d14", "d13", "d16", "d15"};

class GamePhaseTest : public WorldTest {};

// Update count 2 runs one tick of every panel and marks the screen dirty, and the next screen draw
// records kDrawOrder. The cases then check that no tick runs on an odd count with the focus, or on
// an even or odd count without it. A redraw after those updates records nothing either.
TEST_F(GamePhaseTest, EvenUpdatesTickAndRedrawsDrawInTheirOrdersNeverThroughSlotEight)
{
    Start();
    StandInPhase* phase = EnterWithStandIns(true);
    for (int id = 1; id < PANEL_SLOTS; ++id) {
        ASSERT_NE(phase->mPanels[id], nullptr) << id;
        EXPECT_EQ(phase->mPanels[id]->GetRect(), Rect(0, 0, 1024, 768)) << id;
    }
    MemoryImage fxImage;
    fxImage.Create(16, 16);
    // The traced effect writes "fx" into the same trace, so its place among the panel draws is
    // checked too.
    phase->mEffects->Add(new TracedEffect(&fxImage, &record.trace));

    UpdateAt(2);
    EXPECT_EQ(record.trace, kTickOrder);
    EXPECT_TRUE(phase->mDirty);
    record.trace.clear();
    app->mWidgetManager->DrawScreen();
    EXPECT_EQ(record.trace, kDrawOrder);

    struct Case {
        int count;
        bool focus;
    };
    for (Case c : {Case{3, true}, Case{4, false}, Case{5, false}}) {
        record.trace.clear();
        app->mHasFocus = c.focus;
        UpdateAt(c.count);
        EXPECT_TRUE(record.trace.empty()) << c.count << " " << c.focus;
    }
    Redraw(phase);
    EXPECT_TRUE(record.trace.empty());
}

// A panel that hides those drawn before it (a running mini-game over the country and the
// factory) leaves them undrawn; the panels, effects and popups above it draw as before.
TEST_F(GamePhaseTest, APanelThatHidesThoseBelowIsTheFirstDrawn)
{
    Start();
    StandInPhase* phase = EnterWithStandIns(true);
    // Without an added effect the list draws nothing, so "fx" is taken out of the full order.
    Trace all = kDrawOrder;  // no effect runs here
    all.erase(std::find(all.begin(), all.end(), "fx"));
    // This is the expected trace when the mini-game hides what lies below: the draws from d10 to
    // the end. A hiding cellar as well gives the same suffix, and a hiding country map leaves
    // every panel drawn, just as no hider does.
    const Trace aboveMiniGame(std::find(all.begin(), all.end(), "d10"), all.end());
    struct Case {
        std::vector<int> hiding;
        Trace expected;
    };
    for (const Case& c : {Case{{PANEL_MINI_GAME}, aboveMiniGame}, Case{{PANEL_CELLAR, PANEL_MINI_GAME}, aboveMiniGame},
                          Case{{PANEL_COUNTRY_MAP}, all}, Case{{}, all}}) {
        for (int id = 1; id < PANEL_SLOTS; ++id)
            if (StandIn* panel = phase->Panel(id))
                panel->mHides = std::find(c.hiding.begin(), c.hiding.end(), id) != c.hiding.end();
        record.trace.clear();
        Redraw(phase);
        EXPECT_EQ(record.trace, c.expected) << c.hiding.size();
    }
}

TEST_F(GamePhaseTest, WithoutTheFocusNothingAdvancesAndAllResumesWhereItStopped)
{
    Start();
    StandInPhase* phase = EnterWithStandIns(false);
    app->PlayCountryMusic(0);
    MemoryImage fxImage;
    fxImage.Create(16, 16);
    auto* effect = new TracedEffect(&fxImage, &record.trace);
    phase->mEffects->Add(effect);
    // A 10-second duration keeps the system alive through the 102 updates, so its age can be
    // compared.
    auto* particles = new ParticleSystem("", 0);
    particles->mHeader.mDuration = 10.0f;
    phase->mParticles->Add(-1, particles);
    particles->StartAt(10, 10);
    // These are the baselines. Nothing may move them while the focus is gone.
    const double musicWait = app->musicTracks->Tracks().at(0)->startTimeLeft;
    const float age = particles->mLife;

    app->mHasFocus = false;
    // Cleared here, so the check below proves that unfocused updates never set it.
    phase->mDirty = false;
    for (int n = 1; n <= 100; ++n)
        UpdateAt(n);
    EXPECT_EQ(phase->Panel(1)->mTicks, 0);
    EXPECT_DOUBLE_EQ(app->musicTracks->Tracks().at(0)->startTimeLeft, musicWait);
    EXPECT_EQ(effect->mElapsed, 0.0);
    EXPECT_EQ(particles->mLife, age);
    EXPECT_FALSE(phase->mDirty);

    app->mHasFocus = true;
    UpdateAt(101);
    UpdateAt(102);
    EXPECT_EQ(phase->Panel(1)->mTicks, 1);
    // Only count 102 ticks. One tick advances music, effect and particles by 0.02 s, for example
    // musicWait 5.0 becomes 4.98.
    EXPECT_NEAR(app->musicTracks->Tracks().at(0)->startTimeLeft, musicWait - 0.02, 1e-9);
    EXPECT_NEAR(effect->mElapsed, 0.02, 1e-9);
    EXPECT_NEAR(particles->mLife, age + 0.02f, 1e-6);
    EXPECT_TRUE(phase->mDirty);
}

TEST_F(GamePhaseTest, TutorFrameHidesWhileATravelRunsOnTheWorldMap)
{
    Start();
    StandInPhase* phase = EnterWithStandIns(false);
    phase->ShowPanel(PANEL_TUTOR, 3);
    struct Case {
        int step;
        bool worldMap;
        bool travel;
        bool drawn;
    };
    // The tutor frame (d12) is hidden while a travel runs on an open world map, whatever the step.
    // After the tutorial is finished it is not drawn even without a world map.
    const Case cases[] = {{5, false, false, true},  {5, true, false, true}, {5, true, true, false},
                          {5, true, false, true},   {0, true, true, false}, {TutorialFinished, false, false, false}};
    for (const Case& c : cases) {
        Profile().tutorialStep = c.step;
        // The world map is opened or closed to match the case, and its travel flag is set only
        // while it is open.
        if (c.worldMap && !phase->mPanels[PANEL_WORLD_MAP])
            phase->ShowPanel(PANEL_WORLD_MAP, 0);
        if (!c.worldMap)
            phase->ClosePanel(PANEL_WORLD_MAP);
        if (c.worldMap)
            phase->Panel(PANEL_WORLD_MAP)->mTravel = c.travel;
        record.trace.clear();
        Redraw(phase);
        bool drawn = std::count(record.trace.begin(), record.trace.end(), "d12") == 1;
        EXPECT_EQ(drawn, c.drawn) << c.step << " " << c.worldMap << " " << c.travel;
    }
}

TEST_F(GamePhaseTest, QuestNotifiesReachAnOpenMissionHouseOnly)
{
    Start();
    StandInPhase* phase = EnterWithStandIns(false);
    struct Case {
        int id;
        bool reaches;
    };
    // Ids 50000 to 59999 inclusive reach the mission house, and the neighbours on both sides do
    // not. Zero, negatives and small ids are never passed on.
    const Case cases[] = {{49999, false}, {50000, true}, {50001, true},  {59999, true},
                          {60000, false}, {0, false},    {-50001, false}, {5, false}};
    // First with the mission house closed, when nothing may arrive, then with it open.
    for (bool open : {false, true}) {
        if (open)
            phase->ShowPanel(PANEL_MISSION_HOUSE, 0);
        for (const Case& c : cases) {
            record.notices.clear();
            phase->OnNotify(c.id);
            std::vector<std::pair<int, int>> expected;
            if (open && c.reaches)
                expected.emplace_back(PANEL_MISSION_HOUSE, c.id);
            EXPECT_EQ(record.notices, expected) << c.id << " open " << open;
        }
    }
    // An effect's notice comes through the tick.
    record.notices.clear();
    // A notice left pending on the effect list is routed by the next tick, through the same id
    // rule.
    phase->mEffects->mPendingNotifyId = 50001;
    UpdateAt(2);
    EXPECT_EQ(record.notices, (std::vector<std::pair<int, int>>{{PANEL_MISSION_HOUSE, 50001}}));
}

TEST_F(GamePhaseTest, AnOccupiedSlotRefusesANewPanelAndOnlyIdsOneToSixteenCount)
{
    Start();
    // Log lines go to gLog, so the refusal message can be counted.
    plat::SetDebugOutputSink(&CaptureLog);
    StandInPhase* phase = EnterWithStandIns(false);
    phase->ShowPanel(PANEL_CELLAR, 0);
    StandIn* cellar = phase->Panel(PANEL_CELLAR);
    // A child panel control is added so that the child count covers the cellar's own widgets as
    // well.
    auto* button = new ButtonWidget(1, cellar);
    cellar->AddControl(button);
    const size_t children = phase->mWidgets.size();
    gLog.clear();

    // Showing an occupied slot keeps the old panel, adds no widgets, frees nothing and logs
    // exactly one line naming the slot.
    phase->ShowPanel(PANEL_CELLAR, 0);
    EXPECT_EQ(phase->mPanels[PANEL_CELLAR], cellar);
    EXPECT_EQ(phase->mWidgets.size(), children);
    EXPECT_TRUE(record.freed.empty());
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("Panel 3 is open already"), std::string::npos) << gLog[0];

    GamePanel* before[PANEL_SLOTS];
    std::copy(std::begin(phase->mPanels), std::end(phase->mPanels), before);
    // Ids 0, -1, 17 and 100 lie outside slots 1 to 16. Showing or closing them leaves every slot
    // pointer as it was.
    for (int id : {0, -1, 17, 100}) {
        phase->ShowPanel(id, 0);
        phase->ClosePanel(id);
    }
    EXPECT_TRUE(std::equal(std::begin(phase->mPanels), std::end(phase->mPanels), before));
}

TEST_F(GamePhaseTest, APanelClosingInItsOwnHandlerOrTickIsFreedAfterItsCodeRan)
{
    struct Case {
        bool fromTick;
        bool deleteScreen;
    };
    Start();
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.fromTick) + " " + std::to_string(c.deleteScreen));
        // Each case starts with an empty record and a freshly entered screen.
        record = Record();
        StandInPhase* phase = EnterWithStandIns(false);
        phase->ShowPanel(PANEL_WARNING, 0);
        StandIn* panel = phase->Panel(PANEL_WARNING);
        auto* button = new ButtonWidget(10001, panel);
        button->Resize(300, 200, 80, 40);
        panel->AddControl(button);
        std::function<void(StandIn&)> close = [&](StandIn& self) {
            self.mOwner->ClosePanel(PANEL_WARNING);
            // The button leaves the screen's widgets at once, although the panel object is still
            // alive.
            EXPECT_FALSE(phase->HasWidget(button));
            if (c.deleteScreen)
                app->RemoveScreen(SCREEN_GAME);
        };
        if (c.fromTick) {
            panel->mOnTick = close;
            UpdateAt(2);
        } else {
            panel->mOnButton = close;
            Click(button);
        }
        // mAfterCall shows the handler's own code went on running after the close, and the panel
        // is not freed yet.
        EXPECT_TRUE(panel->mAfterCall);
        EXPECT_EQ(record.freed.count(PANEL_WARNING), 0u);
        if (!c.deleteScreen) {
            EXPECT_EQ(phase->mPanels[PANEL_WARNING], nullptr);
            // The freeing happens on a later update, here count 3.
            UpdateAt(3);
            EXPECT_EQ(record.freed.count(PANEL_WARNING), 1u);
            Leave();
        } else {
            app->ProcessSafeDeletes();
            EXPECT_EQ(record.freed.size(), 5u);  // 1, 7, 8, 15 and the closed one
        }
    }
}

TEST_F(GamePhaseTest, LayersOnAMemoryScreenMatchTheGolden)
{
    Start();
    StandInPhase* phase = EnterWithStandIns(true);
    // The screen and every panel are shrunk to 256x192, so the golden stays small.
    phase->Resize(0, 0, 256, 192);
    for (GamePanel* panel : phase->mPanels)
        if (panel)
            panel->Resize(0, 0, 256, 192);
    MemoryImage fxImage;
    fxImage.Create(16, 16);
    // A solid white 16x16 effect at (60, 50) makes the effect layer visible among the panels.
    std::fill(fxImage.GetBits(), fxImage.GetBits() + 16 * 16, 0xFFFFFFFFu);
    fxImage.BitsChanged();
    phase->mEffects->Add(new TracedEffect(&fxImage, &record.trace));
    phase->mEffects->mEffects.back()->mX = 60;
    phase->mEffects->mEffects.back()->mY = 50;

    MemoryImage screen;
    screen.Create(256, 192);
    app->mWidgetManager->mImage = &screen;
    Redraw(phase);
    std::vector<uint32_t> pixels(screen.GetBits(), screen.GetBits() + 256 * 192);
    const std::string golden = quortest::DataFile("world/game_layers.png");
    // With QUOR_UPDATE_GOLDEN set, the stored PNG is rewritten from this draw before it is
    // compared, so that run passes by construction.
    if (std::getenv("QUOR_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        ASSERT_TRUE(quortest::WriteStoredPng(golden, pixels, 256, 192));
    }
    std::vector<uint32_t> expected;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(quortest::ReadPng(golden, expected, w, h)) << golden;
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 192);
    EXPECT_TRUE(pixels == expected);
    // This points the manager back at the fixture's screen before the local image goes out of
    // scope.
    app->mWidgetManager->mImage = &mScreen;
}

TEST_F(GamePhaseTest, EnteringMakesTheDialogAndPlaysTheStoryMusicAtStepZeroOnly)
{
    Start();
    // Three cases: step 0, a middle step, and a finished tutorial. Only step 0 plays the story
    // music.
    for (int step : {0, 5, TutorialFinished}) {
        Profile().tutorialStep = step;
        app->music->loads.clear();
        GamePhase* phase = Enter(new GamePhase(app.get()));
        EXPECT_TRUE(phase->IsUsable());
        EXPECT_EQ(phase->mProfile, &Profile());
        auto* mission = dynamic_cast<Mission*>(phase->mPanels[PANEL_MISSION]);
        ASSERT_NE(mission, nullptr);
        EXPECT_EQ(mission->mOwner, phase);
        EXPECT_EQ(mission->GetRect(), Rect(0, 0, 1024, 768));
        EXPECT_EQ(mission->mQuestId, -1);
        EXPECT_FALSE(mission->mHandedIn);
        // The mission dialog is built at the full screen size but is not added to the screen until
        // shown.
        EXPECT_FALSE(phase->HasWidget(mission));
        // The country's programme comes first; the story music replaces it at step 0 only.
        const bool story = !app->music->loads.empty() && app->music->loads.back() == "0 music/story_page.ogg";
        EXPECT_EQ(story, step == 0) << step;
        EXPECT_EQ(std::count(app->music->loads.begin(), app->music->loads.end(), "0 music/story_page.ogg"),
                  step == 0 ? 1 : 0);
        // The "GameMain" group is bound while the screen lives and unbound when it leaves.
        EXPECT_NE(GM_BG_CELLAR, nullptr);
        Leave();
        EXPECT_EQ(GM_BG_CELLAR, nullptr);  // "GameMain" went with the screen
    }
}

TEST_F(GamePhaseTest, TheStoryMusicPlaysOnOverTheCountryProgrammeUntilTheCountryAsksAgain)
{
    Start();
    Profile().tutorialStep = 0;
    GamePhase* phase = Enter(new GamePhase(app.get()));
    RecordingMusic& music = *app->music;
    const std::map<int, std::string> story = {{0, "music/story_page.ogg"}};
    // Right after entering, only the story piece is loaded, on channel 0, and it is playing.
    ASSERT_EQ(music.loaded, story);
    EXPECT_TRUE(music.IsPlaying(0));

    // Half a minute of the game screen, past every start and stop of the country's programme:
    // the story music is neither stopped nor unloaded.
    for (int n = 1; n <= 3000; ++n)
        UpdateAt(n);
    // 3000 updates give 1500 ticks of 0.02 s, which is 30 s. The country's track list stays empty
    // throughout, so nothing stops the story piece.
    EXPECT_TRUE(app->musicTracks->Tracks().empty());
    EXPECT_EQ(music.loaded, story);
    EXPECT_EQ(music.playing, std::set<int>{0});

    // Shown again, the country brings its programme back, the arrival piece first.
    auto* countryMap = dynamic_cast<CountryMap*>(phase->mPanels[PANEL_COUNTRY_MAP]);
    ASSERT_NE(countryMap, nullptr);
    // Setting the country again loads its three tracks and stops all playing. Ten updates later,
    // channel 0 plays a country piece, not the story.
    countryMap->SetCountry(Profile().country);
    EXPECT_EQ(app->musicTracks->Tracks().size(), 3u);
    EXPECT_EQ(music.loaded.size(), 3u);
    EXPECT_TRUE(music.playing.empty());
    for (int n = 3001; n <= 3010; ++n)
        UpdateAt(n);
    EXPECT_EQ(music.playing, std::set<int>{0});
    EXPECT_NE(music.loaded[0], "music/story_page.ogg");
}

TEST_F(GamePhaseTest, AGameMainImageMissingFromItsListFailsTheBinding)
{
    // The image is left out of the resource list, so binding fails with a popup naming it.
    CheckFailedGameMain({{"GM_BG_CELLAR"}, {}}, "", "popup: Image resource not found: GM_BG_CELLAR");
}

TEST_F(GamePhaseTest, AGameMainImageWithoutItsFileFailsTheLoad)
{
    // The list keeps the entry, but its file is absent, so the load itself fails.
    CheckFailedGameMain({}, "GM_NAME_SUPPLIER", "popup: .*gone");
}

TEST_F(GamePhaseTest, AShutdownDuringTheLoadLeavesAnInertScreenWithoutAReport)
{
    Start();
    // Shutting down before entering means the load stops without setting loadFailed or an exit
    // status, and the screen stays inert.
    app->Shutdown();
    StandInPhase* phase = EnterWithStandIns(false);
    EXPECT_FALSE(app->loadFailed);
    EXPECT_EQ(app->exitStatus, 0);
    ExpectInert(phase);
}

TEST_F(GamePhaseTest, NoteTextGoesToTheNotePanel)
{
    Start();
    StandInPhase* phase = EnterWithStandIns(false);
    phase->ShowNote("Cellar", 40, 700);
    EXPECT_EQ(record.trace, Trace{"note Cellar 40 700"});
}

} // namespace
