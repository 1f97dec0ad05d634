/*
 * Turns a reward, given as a list of ints with its type first, into what a screen shows: a
 * caption, a short details line, a picture file and the y of that picture. Each public function
 * first checks with Readable that the list holds every value its type needs, then switches on the
 * type. Names come from the GameTables maps through NameOf, which gives "" for an id the table
 * lacks. A RewardLook passed in supplies the parts that differ between screens.
 */
#include "game/world/RewardView.h"

#include "game/shell/GameTables.h"

#include <cstdio>
#include <map>

namespace Quor {

// The popup's recipe caption takes its one %s from the blueprint's name, and both mini-game
// pictures stand on the same row.
const RewardLook kRewardPopupLook = {
    "Bonus Pottery : \nYou get %s !",
    {"images/game_main/btn_mg1.png", "images/game_main/btn_mg2.png"},
    {258, 258},
};

namespace {

// The number of ints each type reads, its type included.
int ValuesOf(int type)
{
    // Any type not listed here, the tutorial type among them, reads 0 values, so Readable turns it
    // away and every function returns its empty result.
    switch (type) {
    case REWARD_DINNERWARE:
        return 5;
    case REWARD_MATERIAL:
        return 3;
    case REWARD_MONEY:
    case REWARD_RECIPE:
    case REWARD_COUNTRY:
    case REWARD_AWARD:
    case REWARD_FACTORY:
    case REWARD_MINI_GAME:
        return 2;
    default:
        return 0;
    }
}

// Works for any table whose records carry a Name; an id the map lacks gives "", never a thrown
// lookup.
template <class Record>
std::string NameOf(const std::map<int32_t, Record>& table, int id)
{
    const auto found = table.find(id);
    return found == table.end() ? std::string() : found->second.Name;
}

// A piece's name as it follows a count: "1 Sunrise Plate", "12 Sunrise Plates", "2 Glass Dishes".
std::string Counted(int count, const std::string& name)
{
    // A count of 1, or an empty name from an unknown id, leaves the name unchanged; with count 2,
    // "Glass Dish" ends in "sh" and becomes "Glass Dishes".
    if (count == 1 || name.empty())
        return name;
    const auto endsIn = [&name](const char* tail) {
        const std::string end(tail);
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return name + (endsIn("s") || endsIn("x") || endsIn("ch") || endsIn("sh") ? "es" : "s");
}

// The format must take an int and then a %s in that order; longer text is cut to the 512-byte
// buffer by snprintf.
std::string Format(const char* format, int number, const std::string& name)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, number, name.c_str());
    return text;
}

std::string Format(const char* format, const std::string& name)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, name.c_str());
    return text;
}

// Only single-int formats come here, such as the money caption and the picture paths, which fit in
// 64 bytes.
std::string Format(const char* format, int number)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, number);
    return text;
}

bool Readable(const std::vector<int>& reward)
{
    // Example: {3, 7} is a material needing 3 values but holds 2, so it is unreadable; this check
    // is what keeps the fixed indexes below, up to reward[4], inside the list.
    return !reward.empty() && ValuesOf(reward[0]) > 0 && int(reward.size()) >= ValuesOf(reward[0]);
}

// 0 or 1 for the two mini-games, -1 for any other value.
int MiniGameIndex(const std::vector<int>& reward)
{
    // reward[1] exists here because a mini-game reward is readable only with 2 values.
    return reward[1] == 1 || reward[1] == 2 ? reward[1] - 1 : -1;
}

} // namespace

std::string RewardCaption(const GameTables& tables, const std::vector<int>& reward, const RewardLook& look)
{
    if (!Readable(reward))
        return "";
    switch (reward[0]) {
    case REWARD_MONEY:
        return Format("Bonus Money : \nYou get $%d !", reward[1]);
    case REWARD_DINNERWARE:
        // The same quantity feeds both the %d and Counted, so 12 gives "12 Sunrise Plates".
        return Format("Bonus Dinnerware : \nYou get %d %s !", reward[4],
                      Counted(reward[4], NameOf(tables.blueprintTable, reward[1])));
    case REWARD_MATERIAL:
        // Unlike dinnerware, the material's name is not made plural.
        return Format("Bonus Material : \nYou get %d %s !", reward[2], NameOf(tables.sourceTable, reward[1]));
    case REWARD_RECIPE:
        // The look's format is used as given, so it must hold exactly one %s.
        return Format(look.recipeCaption, NameOf(tables.blueprintTable, reward[1]));
    case REWARD_COUNTRY:
        return Format("Release Country : \n%s !", NameOf(tables.countryMapTable, reward[1]));
    case REWARD_AWARD:
        return Format("Bonus Award : \nYou get %s !", NameOf(tables.awardTable, reward[1]));
    case REWARD_FACTORY:
        return Format("OPEN FACTORY : \nYou get %s !", NameOf(tables.countryMapTable, reward[1]));
    case REWARD_MINI_GAME: {
        // A mini-game value other than 1 or 2 gives no caption.
        const int game = MiniGameIndex(reward);
        if (game < 0)
            return "";
        return game == 0 ? "OPEN MINI GAME : REFINE SHAPING" : "OPEN MINI GAME : GLAZE SELECTION";
    }
    default:
        return "";
    }
}

std::string RewardDetailsLine(const GameTables& tables, const std::vector<int>& reward)
{
    if (!Readable(reward))
        return "";
    // An unknown id keeps the line empty instead of a bare " x10".
    const auto counted = [](const std::string& name, int count) {
        return name.empty() ? name : name + " x" + std::to_string(count);
    };
    switch (reward[0]) {
    case REWARD_MONEY:
        return Format("$%d", reward[1]);
    case REWARD_DINNERWARE:
        // The quantity sits at index 4 for dinnerware and at index 2 for material, as ValuesOf's
        // counts allow.
        return counted(NameOf(tables.blueprintTable, reward[1]), reward[4]);
    case REWARD_MATERIAL:
        return counted(NameOf(tables.sourceTable, reward[1]), reward[2]);
    case REWARD_RECIPE:
        return NameOf(tables.blueprintTable, reward[1]);
    case REWARD_COUNTRY:
        return NameOf(tables.countryMapTable, reward[1]);
    // Awards, factories and mini-games have no details line.
    default:
        return "";
    }
}

std::string RewardPicturePath(const std::vector<int>& reward, const RewardLook& look)
{
    if (!Readable(reward))
        return "";
    switch (reward[0]) {
    case REWARD_MONEY:
        return "images/product_big/money.png";
    case REWARD_DINNERWARE:
    case REWARD_RECIPE:
        return Format("images/product_big/bp_%d.png", reward[1]);
    case REWARD_MATERIAL:
        return Format("images/source_big/s_%d.png", reward[1]);
    case REWARD_COUNTRY:
    case REWARD_FACTORY:
        return Format("images/game_main/btn_c%d.png", reward[1]);
    case REWARD_MINI_GAME: {
        const int game = MiniGameIndex(reward);
        // MiniGameIndex keeps the index at 0 or 1, inside the look's two-entry arrays.
        return game < 0 ? "" : look.miniGamePictures[game];
    }
    default:
        return "";
    }
}

int RewardPictureRow(const std::vector<int>& reward, const RewardLook& look)
{
    if (!Readable(reward))
        return 0;
    switch (reward[0]) {
    case REWARD_MONEY:
        return 152;
    case REWARD_DINNERWARE:
    case REWARD_RECIPE:
        return 142;
    case REWARD_MATERIAL:
        return 160;
    case REWARD_COUNTRY:
    case REWARD_FACTORY:
        return 240;
    case REWARD_MINI_GAME: {
        const int game = MiniGameIndex(reward);
        return game < 0 ? 0 : look.miniGameRows[game];
    }
    default:
        return 0;
    }
}

} // namespace Quor
