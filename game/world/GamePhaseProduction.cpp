// The game screen's operations that move the economy: the day roll, production in one factory or
// in all of them, the recipe check, the sorted stock, the sale price, the game-over test and the
// way back to the main menu.
#include "game/world/GamePhase.h"

#include "game/shell/GameApp.h"
#include "game/shell/MusicTrackList.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/ProfileFile.h"
#include "game/world/GamePanel.h"
#include "game/world/MessagePopup.h"
#include "platform/Sys.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Quor {

namespace {

// Opened by ProduceInFactory when the factory has no product (id -1) or the player lacks a
// material of its recipe.
const char kShortOfMaterials[] =
    "There are not enough required materials to produce this dinnerware. Please check the recipe book.";
// Opened when the product has no production record or a rate of 0 or less; ProduceInAllFactories
// also picks it when a factory holds its materials but its line is not set.
const char kLineNotSetUp[] = "The product line of this factory has not yet finished setup. Remember to play "
                             "'Production Machine' in order to set the production rate.";
// The fallback of ProduceInAllFactories when neither a full stock entry nor an unset line explains
// why no factory is ready.
const char kNoFactoryReady[] = "There are not enough materials for this dinnerware. Or the product line was not "
                               "finished setup. Please check the factories' status.";
const char kStockFull[] = "Sorry, your storehouse holds at most 65535 pieces of each dinnerware and has no room for "
                          "more of this one. Please sell some dinnerware first.";
// The build fails when the limit changes while kStockFull still names 65535.
static_assert(kMaxStoredCount == 65535, "the storehouse message names the limit");

// A factor of the day: 0.900 to 1.099 in steps of 0.001.
double DrawDayFactor()
{
    // rand() % 200 gives 0-199, scaled to 0.000-0.199: a draw of 1234 leaves 34, so a factor of
    // 0.934.
    return 0.9 + (std::rand() % 200) / 1000.0;
}

// Truncates toward zero, holding the value inside the int range (NaN gives 0).
int TruncateToInt(double value)
{
    // NaN is caught first: every comparison with it is false, and converting it to int is
    // undefined.
    if (std::isnan(value))
        return 0;
    // Values at or past the limits clamp, e.g. 3e9 gives INT_MAX; inside them the cast drops the
    // fraction, so -2.7 gives -2.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

} // namespace

void GamePhase::RollDay()
{
    // The day stops at INT32_MAX instead of overflowing; the two factors are drawn again even
    // then.
    if (mProfile->day < INT32_MAX)
        ++mProfile->day;
    mProfile->buyFactor = DrawDayFactor();
    mProfile->sellFactor = DrawDayFactor();
}

void GamePhase::LogMissingRecord(const char* kind, int id)
{
    // insert reports false for a kind and id already in the set, so each pair is logged once in
    // the screen's life.
    if (!mMissingRecordsLogged.insert({kind, id}).second)
        return;
    char line[96];
    // Text longer than the 95 characters the buffer holds is cut by snprintf.
    std::snprintf(line, sizeof(line), "No %s record for id %d; it counts as nothing\n", kind, id);
    plat::DebugOutput(line);
}

void GamePhase::TellNoRoom(bool dinnerware, int32_t left)
{
    // Nothing is said when everything found room. The message goes through OpenWarning, so an open
    // warning keeps its own text.
    if (left <= 0)
        return;
    OpenWarning(dinnerware ? "Sorry, your storehouse holds at most 65535 pieces of each dinnerware, so " +
                                 std::to_string(left) + " of the pieces given to you found no room."
                           : "Sorry, your storehouse holds at most 65535 of each material, so " + std::to_string(left) +
                                 " of the units given to you found no room.");
}

void GamePhase::OpenWarning(const std::string& message)
{
    if (mPanels[PANEL_WARNING] != nullptr) {
        // Refused with a log line; the open warning keeps its own message.
        ShowPanel(PANEL_WARNING, 0);
        return;
    }
    ShowPanel(PANEL_WARNING, 0);
    // The cast leaves the message unset when MakePanel gave no panel or a panel of another type.
    if (auto* warning = dynamic_cast<MessagePopup*>(mPanels[PANEL_WARNING]))
        warning->SetMessage(message);
}

bool GamePhase::HasRecipeMaterials(int productId)
{
    // A product without a blueprint counts as not makeable and is logged once; a blueprint with an
    // empty material list passes.
    auto blueprint = mApp->blueprintTable.find(productId);
    if (blueprint == mApp->blueprintTable.end()) {
        LogMissingRecord("blueprint", productId);
        return false;
    }
    for (const auto& [materialId, quantity] : blueprint->second.materialQty)
        if (!mProfile->HasMaterial(materialId, quantity))
            return false;
    return true;
}

std::vector<std::string> GamePhase::ShortMaterials(int productId)
{
    std::vector<std::string> names;
    auto blueprint = mApp->blueprintTable.find(productId);
    // Unlike HasRecipeMaterials, a missing blueprint is not logged here.
    if (blueprint == mApp->blueprintTable.end())
        return names;
    for (const auto& [materialId, quantity] : blueprint->second.materialQty) {
        if (mProfile->HasMaterial(materialId, quantity))
            continue;
        const auto source = mApp->sourceTable.find(materialId);
        if (source == mApp->sourceTable.end())
            LogMissingRecord("material", materialId);
        // A material without a source record still shows, named by its id, e.g. "material 42".
        names.push_back(source == mApp->sourceTable.end() ? "material " + std::to_string(materialId)
                                                          : source->second.Name);
    }
    return names;
}

void GamePhase::AddToStock(const StockItem& item)
{
    // The qualified name calls the free function that keeps the profile's stock sorted, not this
    // member again.
    Quor::AddToStock(*mProfile, item.productId, item.rating1, item.rating2, item.quantity);
}

bool GamePhase::HasStockRoom(const ProductionRecord& record) const
{
    // The first entry of the product and both ratings decides; with no entry yet there is room, as
    // the piece will open a new one holding 1.
    for (const StockItem& entry : mProfile->stock)
        if (entry.productId == record.productId && entry.rating1 == record.rating1 && entry.rating2 == record.rating2)
            return entry.quantity < kMaxStoredCount;
    return true;
}

bool GamePhase::ProducePiece(const ProductionRecord& record, int stockIndex)
{
    // Materials are checked before room, so a shortage returns false without setting mStockFull
    // and only room alone brings the full-stock warning.
    if (!HasRecipeMaterials(record.productId))
        return false;
    if (!HasStockRoom(record)) {
        mStockFull = true;
        return false;
    }
    // at() finds the blueprint HasRecipeMaterials just found; each of its materials is taken in
    // its full quantity.
    for (const auto& [materialId, quantity] : mApp->blueprintTable.at(record.productId).materialQty)
        mProfile->materials[materialId] -= quantity;
    // With no valid index the piece goes through AddToStock, which opens or joins the entry; with
    // one, the caller vouches that it is this record's entry, and the count stops at INT32_MAX.
    if (stockIndex < 0 || size_t(stockIndex) >= mProfile->stock.size()) {
        AddToStock({record.productId, record.rating1, record.rating2, 1});
    } else if (int32_t& quantity = mProfile->stock[size_t(stockIndex)].quantity; quantity < INT32_MAX) {
        ++quantity;
    }
    return true;
}

int GamePhase::RunFactory(const ProductionRecord& record, bool stopAtFirstFailure)
{
    int made = 0;
    int stockIndex = -1;
    // A rate of 0 or below makes nothing and returns 0.
    for (int piece = 0; piece < record.rate; ++piece) {
        // The entry is looked for until there is one; then every further piece goes into it.
        for (size_t i = 0; stockIndex < 0 && i < mProfile->stock.size(); ++i) {
            const StockItem& entry = mProfile->stock[i];
            if (entry.productId == record.productId && entry.rating1 == record.rating1 &&
                entry.rating2 == record.rating2)
                stockIndex = int(i);
        }
        // The first piece of a new product gets -1 and opens its entry; the search before the next
        // piece finds it, and since later pieces only raise its count the index stays valid. With
        // rate 5 and materials for 3, pieces 1-3 are made and piece 4 fails: stopAtFirstFailure
        // ends the loop there, otherwise piece 5 is tried as well.
        if (ProducePiece(record, stockIndex))
            ++made;
        else if (stopAtFirstFailure)
            break;
    }
    return made;
}

void GamePhase::AfterProduction()
{
    // Each step runs only for a panel that is open; the mission panel's targets are updated before
    // its unlock check.
    if (GamePanel* mission = mPanels[PANEL_MISSION])
        mission->UpdateQuestTargets();
    if (GamePanel* cellar = mPanels[PANEL_CELLAR])
        cellar->RefreshSlots();
    if (GamePanel* mission = mPanels[PANEL_MISSION])
        mission->CheckQuestUnlocks(-1);
    if (GamePanel* info = mPanels[PANEL_INFO])
        info->RefreshFactoryStatus();
}

void GamePhase::ProduceInFactory(int country)
{
    auto factory = mProfile->factories.find(country);
    // A country without a factory, or one whose firstFlag is unset, returns silently: no warning
    // and no day.
    if (factory == mProfile->factories.end() || !factory->second.firstFlag)
        return;
    const int productId = factory->second.productId;
    if (productId == -1 || !HasRecipeMaterials(productId)) {
        OpenWarning(kShortOfMaterials);
        return;
    }
    const ProductionRecord* record = mProfile->FindProductRecord(productId);
    if (record == nullptr || record->rate <= 0) {
        OpenWarning(kLineNotSetUp);
        return;
    }
    if (!HasStockRoom(*record)) {
        OpenWarning(kStockFull);
        return;
    }
    // The checks above let at least the first piece be made, so a day passes only when production
    // happens.
    RollDay();
    // Cleared so that only a stock entry filling during this step brings the closing warning.
    mStockFull = false;
    // A copy: the record lives in the profile, which the pieces change.
    RunFactory(ProductionRecord(*record), false);
    AfterProduction();
    // The result show starts here; ProduceInAllFactories leaves it to its caller.
    if (GamePanel* info = mPanels[PANEL_INFO])
        info->ShowProductionResult();
    if (mStockFull)
        OpenWarning(kStockFull);
}

bool GamePhase::FactoryCanWork(const FactoryState& factory, bool* noRoom)
{
    // *noRoom is only ever set, never cleared, so a caller can gather it over many factories; it
    // is set only when product, materials and rate all allow work.
    if (factory.productId == -1 || !HasRecipeMaterials(factory.productId))
        return false;
    const ProductionRecord* record = mProfile->FindProductRecord(factory.productId);
    if (record == nullptr || record->rate <= 0)
        return false;
    if (!HasStockRoom(*record)) {
        *noRoom = true;
        return false;
    }
    return true;
}

bool GamePhase::AnyFactoryReady()
{
    // The room flag is not needed here; the first ready factory ends the search, and an empty
    // factory list gives false. Unlike ProduceInFactory, firstFlag is not looked at.
    bool noRoom = false;
    for (const auto& [country, factory] : mProfile->factories)
        if (FactoryCanWork(factory, &noRoom))
            return true;
    return false;
}

bool GamePhase::RunAllFactories()
{
    bool any = false;
    for (const auto& [country, factory] : mProfile->factories) {
        // Factories without a product or a set line are skipped; one short of materials is still
        // run and stops at its first piece with 0 made. Factories run in the container's order, so
        // earlier ones take shared materials first.
        if (factory.productId == -1)
            continue;
        const ProductionRecord* record = mProfile->FindProductRecord(factory.productId);
        if (record == nullptr || record->rate <= 0)
            continue;
        if (RunFactory(ProductionRecord(*record), true) > 0)
            any = true;
    }
    return any;
}

bool GamePhase::ProduceInAllFactories()
{
    if (!AnyFactoryReady()) {
        // When full stock entries alone stop the factories, the warning says so; when a factory
        // holds its materials and only its line waits for the Production Machine, it says that.
        bool noRoom = false;
        bool notSetUp = false;
        for (const auto& [country, factory] : mProfile->factories) {
            // Called only to gather noRoom; every factory fails here, since none was ready.
            FactoryCanWork(factory, &noRoom);
            if (factory.productId != -1 && HasRecipeMaterials(factory.productId)) {
                const ProductionRecord* record = mProfile->FindProductRecord(factory.productId);
                notSetUp = notSetUp || record == nullptr || record->rate <= 0;
            }
        }
        // E.g. one factory with a full entry and another with an unset line give kStockFull, the
        // full entry winning.
        OpenWarning(noRoom ? kStockFull : notSetUp ? kLineNotSetUp : kNoFactoryReady);
        return false;
    }
    // Passing AnyFactoryReady means some factory can make a piece, so the day is not spent for
    // nothing.
    RollDay();
    mStockFull = false;
    const bool made = RunAllFactories();
    AfterProduction();
    if (mStockFull)
        OpenWarning(kStockFull);
    return made;
}

int GamePhase::DinnerwareSalePrice(int productId, int rating1, int rating2)
{
    auto blueprint = mApp->blueprintTable.find(productId);
    // A product without a blueprint is worth 0.
    if (blueprint == mApp->blueprintTable.end()) {
        LogMissingRecord("blueprint", productId);
        return 0;
    }
    // The cost is summed in 64 bits so large quantities times prices do not overflow; a material
    // without a source record adds nothing.
    int64_t cost = 0;
    for (const auto& [materialId, quantity] : blueprint->second.materialQty) {
        auto material = mApp->sourceTable.find(materialId);
        if (material == mApp->sourceTable.end()) {
            LogMissingRecord("material", materialId);
            continue;
        }
        cost += int64_t(quantity) * material->second.Price;
    }
    // Each rating point over 1 and 1 adds 10%: ratings 3 and 2 give (3+2-2)*0.1+1 = 1.3.
    const double ratingFactor = (int64_t(rating1) + rating2 - 2) * 0.1 + 1.0;
    // Worked through: cost 100, sell factor 1.0 and ratings 1 and 1 give 150; 200 recent sales cut
    // it by 0.9 to 135; the last factor (1+1-1)/100+1 = 1.01 gives 136.35, truncated to 136.
    int p = TruncateToInt(double(cost) * 1.5 * mProfile->sellFactor * ratingFactor);
    const int sold = mProfile->CountRecentSales(productId);
    // The thresholds are strict and only the highest applies: 100 sales cut nothing, 101 cut to
    // 0.9, 1001 to 0.5.
    if (sold > 1000)
        p = TruncateToInt(p * 0.5);
    else if (sold > 500)
        p = TruncateToInt(p * 0.7);
    else if (sold > 100)
        p = TruncateToInt(p * 0.9);
    return TruncateToInt(((int64_t(rating1) + rating2 - 1) / 100.0 + 1.0) * p);
}

void GamePhase::CheckGameOver()
{
    constexpr int kRescueMoney = 150;
    constexpr int kRescuesBeforeTheEnd = 100;
    // Any one of these ends the test: the rescue already open, the tutorial running, money of 150
    // or more, or any stock entry.
    if (mPanels[PANEL_GAME_OVER] != nullptr || mProfile->tutorialStep != TutorialFinished ||
        mProfile->money >= kRescueMoney || !mProfile->stock.empty())
        return;
    // The counter is only read here: 99 gives variant 1, 100 gives 3.
    ShowPanel(PANEL_GAME_OVER, mProfile->gameOverCounter < kRescuesBeforeTheEnd ? 1 : 3);
}

void GamePhase::ReturnToMainMenu(bool save)
{
    GameApp* app = mApp;
    app->musicTracks->StopAll();
    // false reads the profile back from its file, so changes since the last save are dropped.
    if (save)
        app->SavePlayerProfile(app->currentProfile);
    else
        app->LoadPlayerProfile(app->currentProfile);
    // This screen is freed after the current update; nothing of it is touched below.
    app->RemoveScreen(SCREEN_GAME);
    app->ShowScreen(SCREEN_MAIN_MENU, 0);
}

} // namespace Quor
