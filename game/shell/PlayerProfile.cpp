/*
 * Lookups and updates on a PlayerProfile: finding a product record, keeping day-stamped sale and
 * purchase logs and counting them over a window, checking and pruning materials and stock, and
 * adding stock or materials with or without a cap. Sums are taken in 64 bits and clamped to the
 * int32 range, so counts stop at the limits instead of wrapping. Stock stays sorted by product and
 * both ratings, and AddToStock depends on that order for its binary search.
 */
#include "game/shell/PlayerProfile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <tuple>

namespace Quor {

ProductionRecord* PlayerProfile::FindProductRecord(int32_t productId)
{
    // Only records whose factoryId is 0 match, and the first one in vector order is returned.
    for (ProductionRecord& record : production)
        if (record.factoryId == 0 && record.productId == productId)
            return &record;
    return nullptr;
}

namespace {

// The days a surcharge or a discount looks back: the current day and the 30 before it.
constexpr int64_t kTradeWindowDays = 30;

// Adds the quantity to the first entry of the item and day, or appends an entry.
template <class Entry, class Id>
void AddToLog(std::vector<Entry>& log, Id id, int32_t itemId, int32_t day, int32_t quantity)
{
    for (Entry& entry : log) {
        // entry.*id reads a pointer to member, so one template serves both logs through productId
        // or materialId.
        if (entry.*id == itemId && entry.day == day) {
            entry.quantity = SaturatingAdd(entry.quantity, quantity);
            return;
        }
    }
    // The brace initialisation depends on the entry's member order: item id, day, quantity.
    log.push_back({itemId, day, quantity});
}

// The quantities of the item logged in the window that ends today, summed in 64 bits.
template <class Entry, class Id>
int32_t CountInWindow(const std::vector<Entry>& log, Id id, int32_t itemId, int32_t today)
{
    // Only a lower bound is checked, so later days count too. For example, today 40 gives since
    // 10, so entries from day 10 onward (days 10 to 40 are 31 days) are summed.
    const int64_t since = int64_t(today) - kTradeWindowDays;
    int64_t sum = 0;
    for (const Entry& entry : log)
        if (entry.*id == itemId && entry.day >= since)
            sum += entry.quantity;
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t SaturatingAdd(int32_t a, int64_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

void PlayerProfile::AddSaleLogEntry(int32_t productId, int32_t saleDay, int32_t quantity)
{
    AddToLog(saleLog, &SaleLogEntry::productId, productId, saleDay, quantity);
}

int32_t PlayerProfile::CountRecentSales(int32_t productId) const
{
    return CountInWindow(saleLog, &SaleLogEntry::productId, productId, day);
}

void PlayerProfile::AddPurchaseLogEntry(int32_t materialId, int32_t purchaseDay, int32_t quantity)
{
    AddToLog(purchaseLog, &PurchaseLogEntry::materialId, materialId, purchaseDay, quantity);
}

int32_t PlayerProfile::CountRecentPurchases(int32_t materialId) const
{
    return CountInWindow(purchaseLog, &PurchaseLogEntry::materialId, materialId, day);
}

bool PlayerProfile::HasMaterial(int32_t materialId, int32_t amount) const
{
    auto it = materials.find(materialId);
    return it != materials.end() && it->second >= amount;
}

void PlayerProfile::RemoveEmptyStockItems()
{
    // The loop walks backwards so that erasing index i leaves the indices still to visit
    // unchanged.
    for (size_t i = stock.size(); i-- > 0;)
        if (stock[i].quantity == 0)
            stock.erase(stock.begin() + std::ptrdiff_t(i));
}

void PlayerProfile::EraseMaterialIfEmpty(int32_t materialId)
{
    auto it = materials.find(materialId);
    if (it != materials.end() && it->second == 0)
        materials.erase(it);
}

void AddToStock(PlayerProfile& profile, int32_t productId, int32_t rating1, int32_t rating2, int32_t quantity)
{
    auto key = [](const StockItem& item) { return std::make_tuple(item.productId, item.rating1, item.rating2); };
    StockItem added{productId, rating1, rating2, quantity};
    // lower_bound needs the stock already sorted by this key, and inserting at the position it
    // finds keeps that order.
    auto it = std::lower_bound(profile.stock.begin(), profile.stock.end(), added,
                               [&](const StockItem& a, const StockItem& b) { return key(a) < key(b); });
    if (it != profile.stock.end() && key(*it) == key(added))
        it->quantity = int32_t(std::clamp<int64_t>(int64_t(it->quantity) + quantity, INT32_MIN, INT32_MAX));
    else
        profile.stock.insert(it, added);
}

namespace {

// How much of quantity a count of held takes below limit (nothing when it is already there).
int32_t Room(int32_t held, int32_t quantity, int32_t limit)
{
    // For example, held 8, quantity 5 and limit 10 give 2. Held 12 gives 0, and a negative
    // quantity gives 0.
    return int32_t(std::clamp<int64_t>(int64_t(limit) - held, 0, std::max(quantity, 0)));
}

} // namespace

int32_t AddToStockUpTo(PlayerProfile& profile, int32_t productId, int32_t rating1, int32_t rating2,
                       int32_t quantity, int32_t limit)
{
    int32_t held = 0;
    // The last match wins; stock built through AddToStock holds at most one entry per product and
    // rating pair.
    for (const StockItem& item : profile.stock)
        if (item.productId == productId && item.rating1 == rating1 && item.rating2 == rating2)
            held = item.quantity;
    const int32_t taken = Room(held, quantity, limit);
    if (taken > 0)
        AddToStock(profile, productId, rating1, rating2, taken);
    // For example, quantity 5 with 2 taken returns 3.
    return quantity - taken;
}

int32_t AddMaterialUpTo(PlayerProfile& profile, int32_t materialId, int32_t quantity, int32_t limit)
{
    const auto it = profile.materials.find(materialId);
    const int32_t taken = Room(it == profile.materials.end() ? 0 : it->second, quantity, limit);
    // A missing material gets an entry even when nothing fits. For example, an absent material
    // with limit 0 is stored with count 0, and the whole quantity is returned.
    if (taken > 0 || it == profile.materials.end())
        profile.materials[materialId] = SaturatingAdd(it == profile.materials.end() ? 0 : it->second, taken);
    return quantity - taken;
}

} // namespace Quor
