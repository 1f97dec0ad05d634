// Choosing the drawing of a world picture from its recipe.
#include "tools/mkcontent/WorldRecipes.h"

#include <set>

#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Countries.h"
#include "tools/mkcontent/Journeys.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Scenery.h"

namespace mkcontent {

namespace {

// The names this file answers for; IsWorldRecipe tests membership here, while CheckWorldRecipe and
// DrawWorldCel test the same names one by one.
const std::set<std::string> kWorldRecipes = {"country", "sky", "skyline", "place", "scenery", "travel", "room", "worldmap"};

// The country digit at the front of the argument, or -1.
int CountryOf(const std::string& arg) {
    // Only the first character is read, and only digits from '0' to one below kCountries count, so
    // "12" yields 1 here; callers that need a lone digit check the length themselves.
    if (arg.empty() || arg[0] < '0' || arg[0] >= '0' + kCountries) return -1;
    return arg[0] - '0';
}

} // namespace

bool IsWorldRecipe(const std::string& name) { return kWorldRecipes.count(name) != 0; }

std::string CheckWorldRecipe(const std::string& name, const std::string& arg) {
    if (name == "worldmap") return arg.empty() ? "" : "the recipe worldmap takes nothing after ':'";
    if (name == "country" || name == "sky" || name == "skyline") {
        // The length test is needed because CountryOf reads only the first character: without it
        // "3x" would pass as country 3.
        if (arg.size() != 1 || CountryOf(arg) < 0) return "the recipe " + name + " needs a country 0-7, not '" + arg + "'";
        return "";
    }
    if (name == "place") {
        Place place;
        // The argument is split as digit, '-', place name from index 2, so "0-cellar" gives
        // country 0 and the name "cellar"; the size test runs first, so a one-character argument
        // never reaches the later checks.
        if (arg.size() < 3 || CountryOf(arg) < 0 || arg[1] != '-' || !PlaceByName(arg.substr(2), &place))
            return "the recipe place needs a country and a place, such as 0-cellar (cellar, supplier, mission, "
                   "travel or factory), not '" + arg + "'";
        return "";
    }
    if (name == "scenery") return KnownScenery(arg) ? "" : "unknown scenery piece '" + arg + "'";
    if (name == "travel") return KnownTravelPiece(arg) ? "" : "unknown travel piece '" + arg + "'";
    if (name == "room") return KnownRoom(arg) ? "" : "unknown room '" + arg + "' (cellar, supplier, mission or factory)";
    // Reached only by a name none of the branches above matched.
    return "unknown drawing recipe " + name;
}

// Assumes CheckWorldRecipe has accepted the pair: a name not listed draws nothing, and a bad
// country argument reaches the drawing as -1.
void DrawWorldCel(Painter& p, const Cel& cel, const Picture& pic, const std::string& name, const std::string& arg) {
    if (name == "worldmap") DrawWorldMap(p, cel);
    else if (name == "country") DrawCountryView(p, cel, CountryOf(arg));
    else if (name == "sky") DrawSkyStrip(p, cel, CountryOf(arg));
    else if (name == "skyline") DrawSkyline(p, cel, CountryOf(arg));
    else if (name == "place") {
        // Cellar stays as the value if the lookup does not fill in a place.
        Place place = Place::Cellar;
        PlaceByName(arg.substr(2), &place);
        // The hover look is chosen from the picture's path, not from the recipe.
        DrawPlaceButton(p, cel, CountryOf(arg), place, pic.caption, LookOf(pic.path) == Look::Hover);
    } else if (name == "scenery") DrawScenery(p, cel, arg);
    else if (name == "travel") DrawTravelPiece(p, cel, arg);
    else if (name == "room") DrawRoom(p, cel, arg);
}

} // namespace mkcontent
