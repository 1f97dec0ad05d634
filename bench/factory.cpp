// The factory screens on the sample content, on RGB565 and XRGB8888 screens of 1024 x 768: a full
// redraw of England's factory with the blueprint chooser's recipe card, and of the recipe book's
// grid (80 pictures at half scale, 79 of them silhouettes), each beside one opaque full-screen
// blit; opening the book (its group loaded and bound, 80 buttons; the first draw counted apart)
// beside decoding the group's PNG files with libpng alone.
#include "BenchDisplay.h"
#include "BenchGame.h"
#include "BenchPng.h"
#include "display/DDImage.h"
#include "game/shell/DCapResource.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/BpSelect.h"
#include "game/world/Factory.h"
#include "game/world/GamePhase.h"
#include "game/world/Pottery.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Quor;

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// Started once and shared by every benchmark of the file: the sample game with a finished
// tutorial, money enough that no rescue popup comes, England as the player's country, recipes 1 to
// 5 owned and England's factory given product 2; a failed start leaves its text in mError, and
// every benchmark then skips with it.
struct Setup {
    // Declared before mGame, so the scratch folder exists before the game starts in it and
    // outlives the game when the members are destroyed in reverse order.
    quorbench::ScratchDir mScratch{"quor_bench_factory_"};
    std::unique_ptr<quorbench::BenchGame> mGame;
    std::string mError;

    Setup()
    {
        // Set before the start, so the game runs without 3-D as the country benchmarks' game does.
        setenv("QUOR_NO_3D", "1", 1);
        mError = quorbench::StartSampleGame(mScratch, mGame);
        if (!mError.empty())
            return;
        PlayerProfile& profile = mGame->GetCurrentProfile();
        profile.tutorialStep = TutorialFinished;
        profile.money = 100000;  // no rescue popup
        profile.country = 0;
        for (int id = 1; id <= 5; ++id)
            profile.recipes[id] = true;
        // Gives England's factory a product, so the chooser opened at ProductId() in
        // BM_FactoryWithChooserCard has one to open at.
        profile.factories[0].productId = 2;
        mGame->mHasFocus = true;
    }
};

Setup& GetSetup()
{
    // Built on the first call only; later calls return the same game, so the benchmarks share its
    // profile and must restore what they change.
    static Setup setup;
    return setup;
}

bool Usable(benchmark::State& state, Setup& s)
{
    if (s.mError.empty())
        return true;
    state.SkipWithError(s.mError.c_str());
    return false;
}

// The game screen entered on England, drawing into the screen.
struct InGame {
    GameApp* mApp;
    WidgetManager mManager;
    GamePhase* mPhase;

    InGame(GameApp* app, Image* screen) : mApp(app), mManager(app)
    {
        mManager.SetMouseMapping(Rect(0, 0, kW, kH), Rect(0, 0, kW, kH));
        mManager.mImage = screen;
        mPhase = new GamePhase(app);
        mPhase->Resize(0, 0, kW, kH);
        mManager.AddWidget(mPhase);
        Update();
    }
    ~InGame()
    {
        mManager.RemoveWidget(mPhase);
        delete mPhase;
        // Runs the deletions the removed phase queued, so its widgets are gone before the next
        // benchmark builds a phase of its own on the same game.
        mApp->ProcessSafeDeletes();
    }
    void Update()
    {
        mApp->mUpdateCount += 2;
        mManager.UpdateFrame();
    }
    void Redraw()
    {
        // Marks the whole phase dirty, so each redraw draws the full screen and not only what
        // changed since the last one.
        mPhase->SetDirty();
        mManager.DrawScreen();
    }
};

void BM_FactoryWithChooserCard(benchmark::State& state, bool is16)
{
    Setup& s = GetSetup();
    if (!Usable(state, s))
        return;
    std::unique_ptr<DDImage> screen = quorbench::BlackScreen(is16);
    InGame game(s.mGame.get(), screen.get());
    game.mPhase->ShowPanel(PANEL_FACTORY, 0);
    auto* factory = dynamic_cast<Factory*>(game.mPhase->mPanels[PANEL_FACTORY]);
    // Skips unless the factory opened as an owned one, the mode whose chooser and card are
    // measured.
    if (factory == nullptr || factory->mMode != Factory::MODE_OWNED) {
        state.SkipWithError("England's factory did not open");
        return;
    }
    factory->OpenBpSelect(factory->ProductId());
    // At most 40 updates while the chooser fades in, so the timed redraws show it settled.
    for (int i = 0; i < 40 && factory->mBpSelect->mFadingIn; ++i)
        game.Update();
    BpSelect* chooser = factory->mBpSelect;
    chooser->ButtonDepress(BpSelect::ID_COUNTRY);
    chooser->ButtonMouseEnter(1);
    // The card is taken as shown only when the chooser reports mHovered as 2; otherwise the
    // benchmark skips.
    if (chooser->mHovered != 2) {
        state.SkipWithError("the chooser shows no card");
        return;
    }
    for (auto _ : state)
        game.Redraw();
}
BENCHMARK_CAPTURE(BM_FactoryWithChooserCard, rgb565, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FactoryWithChooserCard, xrgb8888, false)->Unit(benchmark::kMillisecond);

void BM_BookGrid(benchmark::State& state, bool is16)
{
    Setup& s = GetSetup();
    if (!Usable(state, s))
        return;
    // A new player's book: blueprint 1 usable, the other 79 silhouettes.
    PlayerProfile& profile = s.mGame->GetCurrentProfile();
    // Copied so that both exits, the skip and the end, put back the recipes the setup gave.
    const auto recipes = profile.recipes;
    // Only recipe 1 stays owned; the disabled buttons counted after the loop are the silhouettes,
    // 79 of 80 when all went as set.
    for (auto& [id, owned] : profile.recipes)
        owned = id == 1;
    std::unique_ptr<DDImage> screen = quorbench::BlackScreen(is16);
    InGame game(s.mGame.get(), screen.get());
    game.mPhase->ShowPanel(PANEL_POTTERY, 0);
    game.Update();
    auto* book = dynamic_cast<Pottery*>(game.mPhase->mPanels[PANEL_POTTERY]);
    if (book == nullptr || !book->IsBuilt() || book->mBlueprintButtons.size() != 80) {
        state.SkipWithError("the recipe book did not open with 80 blueprints");
        profile.recipes = recipes;
        return;
    }
    for (auto _ : state)
        game.Redraw();
    int silhouettes = 0;
    for (ButtonWidget* button : book->mBlueprintButtons)
        silhouettes += button->mDisabled ? 1 : 0;
    state.counters["silhouettes"] = silhouettes;
    profile.recipes = recipes;
}
BENCHMARK_CAPTURE(BM_BookGrid, rgb565, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BookGrid, xrgb8888, false)->Unit(benchmark::kMillisecond);

void BM_Reference_OpaqueBlit(benchmark::State& state, bool is16)
{
    quorbench::OpaqueFullScreenBlits(state, is16);
}
BENCHMARK_CAPTURE(BM_Reference_OpaqueBlit, rgb565, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reference_OpaqueBlit, xrgb8888, false)->Unit(benchmark::kMillisecond);

// Every opening loads the group again: its pictures are freed with the book. The load (the group
// loaded and bound, 80 buttons) is timed; the first draw after it is counted apart.
void BM_OpenBook(benchmark::State& state)
{
    Setup& s = GetSetup();
    if (!Usable(state, s))
        return;
    std::unique_ptr<DDImage> screen = quorbench::BlackScreen(false);
    InGame game(s.mGame.get(), screen.get());
    // Summed outside the timed part; kAvgIterations divides it by the iteration count, so 3
    // iterations drawing 30 ms in all report 10 ms.
    double drawMs = 0;
    for (auto _ : state) {
        // The only timed step: opening the panel loads and binds the MenuBlueprint group and makes
        // its buttons.
        game.mPhase->ShowPanel(PANEL_POTTERY, 0);
        state.PauseTiming();
        if (MB_BG == nullptr)
            state.SkipWithError(("MenuBlueprint did not load: " + s.mGame->mLastPopup).c_str());
        const auto drawStart = std::chrono::steady_clock::now();
        game.Redraw();
        drawMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawStart).count();
        // Closing, one update and a forced cleanup free the group's pictures, so the next opening
        // reads and decodes the files again.
        game.mPhase->ClosePanel(PANEL_POTTERY);
        game.Update();
        s.mGame->mCleanSharedImages = true;
        s.mGame->CleanSharedImages();
        state.ResumeTiming();
    }
    state.counters["first_draw_ms"] = benchmark::Counter(drawMs, benchmark::Counter::kAvgIterations);
    state.counters["images"] = s.mGame->resourceManager->GetNumImages("MenuBlueprint");
}
// Real time, since loading reads files and the process's CPU time alone would leave the waits out.
BENCHMARK(BM_OpenBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reference_LibpngDecodeBook(benchmark::State& state)
{
    Setup& s = GetSetup();
    if (!Usable(state, s))
        return;
    // The same files the group's manifest names, each decoded into an array of its own and kept to
    // the end of the iteration, as a load keeps them.
    quorbench::DecodeWithLibpng(state, quorbench::GroupImagePaths(*s.mGame->resourceManager, "MenuBlueprint"));
}
BENCHMARK(BM_Reference_LibpngDecodeBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reference_LibpngDecodeBookOneArray(benchmark::State& state)
{
    Setup& s = GetSetup();
    if (!Usable(state, s))
        return;
    // One reused array takes every picture: the least any decode of these files can cost.
    quorbench::DecodeWithLibpng(state, quorbench::GroupImagePaths(*s.mGame->resourceManager, "MenuBlueprint"),
                                quorbench::PixelMemory::kOneArray);
}
BENCHMARK(BM_Reference_LibpngDecodeBookOneArray)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
