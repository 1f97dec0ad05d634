// The profile the head-up display benchmarks show: every material in store, four factories of a
// five-material recipe (one of them producing) and six kinds of dinnerware in stock, so that
// every tab of the bar is full.
#pragma once

#include "game/shell/GameApp.h"
#include "game/shell/PlayerProfile.h"
#include "game/world/FactoryStatus.h"

namespace quorbench {

inline void FillBarProfile(Quor::GameApp& game)
{
    using namespace Quor;
    PlayerProfile& p = game.GetCurrentProfile();
    p.tutorialStep = TutorialFinished;
    p.money = 123456;
    p.country = 0;
    p.materials.clear();
    p.stock.clear();
    p.production.clear();
    p.factories.clear();
    for (const auto& [id, material] : game.sourceTable)
        p.materials[id] = 37 * id;
    int product = -1;
    for (const auto& [id, blueprint] : game.blueprintTable)
        if (blueprint.materialQty.size() == 5 && product < 0)
            product = id;
    for (int country : FactoryStatus::kColumnCountries)
        p.factories[country] = {country, product, true, false};
    p.production.push_back({0, product, 2, 3, 25});
    int kinds = 0;
    for (auto it = game.blueprintTable.begin(); it != game.blueprintTable.end() && kinds < 6; ++it, ++kinds)
        AddToStock(p, it->first, 1 + kinds % 3, 3 - kinds % 3, 10 * kinds + 5);
}

} // namespace quorbench
