// A whole game frame as the player sees it, on RGB565 and XRGB8888 screens of 1024 x 768: the
// game screen on a country 10 s after its arrival with the scenery running, the head-up display
// on each tab, one update of the world, a full redraw into the display's screen surface and the
// present of that surface to the window. The goal: under 2 ms of CPU a frame. Beside it, the
// reference of one opaque full-screen blit.
#include "BenchCountry.h"
#include "BenchDisplay.h"
#include "BenchProfile.h"
#include "display/DDInterface.h"
#include "game/shell/EffectList.h"
#include "game/world/CountryMap.h"
#include "game/world/CountryScene.h"
#include "game/world/GamePhase.h"
#include "game/world/InfoPanel.h"
#include "widgets/WidgetManager.h"

#include <benchmark/benchmark.h>

using namespace Quor;

namespace {

quorbench::Setup& GetSetup()
{
    static quorbench::Setup setup("quor_bench_frame_");
    return setup;
}

void BM_WholeFrame(benchmark::State& state, bool is16, int country, int tab)
{
    quorbench::Setup& s = GetSetup();
    if (!s.mError.empty()) {
        state.SkipWithError(s.mError.c_str());
        return;
    }
    GameApp* app = s.mGame.get();
    quorbench::FillBarProfile(*app);
    app->GetCurrentProfile().country = country;
    DDInterface* dd = quorbench::TheDisplay(is16).dd.get();
    WidgetManager manager(app);
    manager.SetMouseMapping(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
    manager.mImage = dd->GetScreenImage();
    auto* phase = new GamePhase(app);
    phase->Resize(0, 0, 1024, 768);
    manager.AddWidget(phase);
    auto* map = dynamic_cast<CountryMap*>(phase->mPanels[PANEL_COUNTRY_MAP]);
    auto* bar = dynamic_cast<InfoPanel*>(phase->mPanels[PANEL_INFO]);
    if (map == nullptr || bar == nullptr) {
        state.SkipWithError("the game screen has no country or no bar");
    } else {
        if (!bar->IsShown())
            bar->SetShown(true);
        bar->SelectTab(tab);
        // 10 s of the country: its fade-in over and the scenery in full swing.
        for (int i = 0; i < 1000; ++i) {
            app->mUpdateCount += 1;
            manager.UpdateFrame();
        }
        if (map->mScene == nullptr || map->mCountry != country)
            state.SkipWithError("the country's scene was not built");
        int presented = 0;
        for (auto _ : state) {
            app->mUpdateCount += 2;
            manager.UpdateFrame();
            manager.UpdateFrame();
            phase->SetDirty();
            manager.DrawScreen();
            presented += dd->RedrawScreen(nullptr) ? 1 : 0;
        }
        if (presented != int(state.iterations()))
            state.SkipWithError("a frame was not presented");
        state.counters["objects"] =
            map->mScene == nullptr ? 0.0
                                   : double(map->mScene->mBackLayer->mEffects.size() + map->mScene->mFrontLayer->mEffects.size());
    }
    manager.RemoveWidget(phase);
    delete phase;
    app->GetCurrentProfile().country = 0;
}
#define WHOLE_FRAMES(country, name)                                                                                      \
    BENCHMARK_CAPTURE(BM_WholeFrame, name##_quests_565, true, country, InfoPanel::TAB_QUESTS)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_WholeFrame, name##_quests_8888, false, country, InfoPanel::TAB_QUESTS)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_WholeFrame, name##_inventory_565, true, country, InfoPanel::TAB_INVENTORY)                         \
        ->Unit(benchmark::kMillisecond);                                                                                  \
    BENCHMARK_CAPTURE(BM_WholeFrame, name##_inventory_8888, false, country, InfoPanel::TAB_INVENTORY)                       \
        ->Unit(benchmark::kMillisecond);                                                                                  \
    BENCHMARK_CAPTURE(BM_WholeFrame, name##_factories_565, true, country, InfoPanel::TAB_FACTORIES)                         \
        ->Unit(benchmark::kMillisecond);                                                                                  \
    BENCHMARK_CAPTURE(BM_WholeFrame, name##_factories_8888, false, country, InfoPanel::TAB_FACTORIES)                       \
        ->Unit(benchmark::kMillisecond)
WHOLE_FRAMES(0, england);
WHOLE_FRAMES(7, usa);

void BM_Reference_OpaqueBlit(benchmark::State& state, bool is16)
{
    quorbench::OpaqueFullScreenBlits(state, is16);
}
BENCHMARK_CAPTURE(BM_Reference_OpaqueBlit, rgb565, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reference_OpaqueBlit, xrgb8888, false)->Unit(benchmark::kMillisecond);

} // namespace
