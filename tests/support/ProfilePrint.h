// How a failed assertion prints a player profile and its records: what they mean (a name, money,
// goods and their counts), not their bytes. Every test program reads this header with its
// precompiled one (quor_test_headers in cmake/Sources.cmake), so that every file of a program
// prints these types alike.
#pragma once

#include "game/shell/PlayerProfile.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Quor {

// These overloads sit in namespace Quor beside their types, so googletest finds them by
// argument-dependent lookup. Failure messages and PrintToString then use them, for each element of
// a container of these types as well.
inline void PrintTo(const StockItem& item, std::ostream* out)
{
    *out << "{product " << item.productId << ", ratings " << item.rating1 << "/" << item.rating2 << ", "
         << item.quantity << " pieces}";
}

inline void PrintTo(const ItemStatRecord& record, std::ostream* out)
{
    *out << "{id " << record.id << ", ";
    // A negative value prints as "no price met". From zero up, it prints as a sum, with smallValue
    // printed as the country.
    if (record.value < 0)
        *out << "no price met";
    else
        *out << "$" << record.value << " in country " << record.smallValue;
    *out << "}";
}

// Each flag adds its words only when set, so a factory with neither flag prints just its country
// and product.
inline void PrintTo(const FactoryState& factory, std::ostream* out)
{
    *out << "{country " << factory.countryId << ", product " << factory.productId
         << (factory.firstFlag ? ", the player's" : "") << (factory.secondFlag ? ", for sale" : "") << "}";
}

inline void PrintTo(const ProductionRecord& record, std::ostream* out)
{
    *out << "{factory " << record.factoryId << ", product " << record.productId << ", ratings " << record.rating1
         << "/" << record.rating2 << ", " << record.rate << " a step}";
}

inline void PrintTo(const QuestState& quest, std::ostream* out)
{
    *out << "{quest " << quest.questId << (quest.finished ? ", finished" : ", open") << ", targets done:";
    // Each target prints as its index followed by + when done and - when not; targets 0 done and 2
    // not give " 0+ 2-".
    for (const auto& [index, done] : quest.targets)
        *out << " " << index << (done ? "+" : "-");
    *out << "}";
}

inline void PrintTo(const PurchaseLogEntry& entry, std::ostream* out)
{
    *out << "{material " << entry.materialId << ", day " << entry.day << ", " << entry.quantity << " units}";
}

inline void PrintTo(const SaleLogEntry& entry, std::ostream* out)
{
    *out << "{product " << entry.productId << ", day " << entry.day << ", " << entry.quantity << " pieces}";
}

// The company name is quoted. The colour prints as its index followed by its red, green and blue
// values in brackets.
inline void PrintTo(const CompanyLogo& logo, std::ostream* out)
{
    *out << "{\"" << logo.companyName << "\", logo " << logo.logoIndex << ", icon " << logo.secondIndex << ", font "
         << logo.fontIndex << " " << logo.fontName << ", colour " << logo.colorIndex << " (" << logo.red << ","
         << logo.green << "," << logo.blue << "), layout " << logo.layout1 << " " << logo.layout2 << " "
         << logo.layout3 << " " << logo.layout4 << "}";
}

// One line of the profile's own values, then a line for each record list that is not empty.
inline void PrintTo(const PlayerProfile& p, std::ostream* out)
{
    *out << "{profile \"" << p.name << "\" in slot " << p.slotIndex << ", version " << p.versionStamp << ", $"
         << p.money << ", day " << p.day << ", country " << p.country << ", tutorial step " << p.tutorialStep
         << ", buying " << p.buyFactor << ", selling " << p.sellFactor << (p.DeveloperFlag ? ", developer" : "")
         << (p.miniGameOpen1 ? ", first mini-game open" : "") << (p.miniGameOpen2 ? ", second mini-game open" : "")
         << ", rescues " << p.gameOverCounter;
    *out << "\n  logo " << ::testing::PrintToString(p.logo);
    // Skips an empty list entirely, so a profile without records prints only its own line and the
    // logo line. A list that is not empty prints on its own indented line through PrintToString,
    // which formats each record with the overloads above.
    auto line = [out](const char* what, const auto& records) {
        if (!records.empty())
            *out << "\n  " << what << " " << ::testing::PrintToString(records);
    };
    // The lists appear in this fixed order, whatever order a test filled them in.
    line("stock", p.stock);
    line("materials (id, count)", p.materials);
    line("blueprint prices", p.blueprintStats);
    line("material prices", p.materialStats);
    line("recipes", p.recipes);
    line("awards", p.awards);
    line("countries", p.countries);
    line("factories", p.factories);
    line("production", p.production);
    line("quests", p.quests);
    line("purchases", p.purchaseLog);
    line("sales", p.saleLog);
    *out << "}";
}

} // namespace Quor
