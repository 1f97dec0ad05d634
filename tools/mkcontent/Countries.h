// The eight countries' pictures: the illustrated view behind each country screen, its sky strip
// that scrolls and tiles, and the place buttons drawn as buildings of the country with a sign.
#pragma once

#include <string>

#include <vector>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/WorldKit.h"

namespace mkcontent {

struct Cel;

// 0 England, 1 Germany, 2 Japan, 3 India, 4 France, 5 China, 6 Russia, 7 USA.
inline constexpr int kCountries = 8;

void DrawCountryView(Painter& p, const Cel& cel, int country);

// What the ground of a country's view is, for the scenery that stands or floats on it: the line
// above which nothing stands (where its grass or its hills begin below the sky), the outlines of
// its water (rivers and lakes) and the feet of the trees it draws in the open, as the view draws
// them.
struct Ground {
    double horizon = 0;
    std::vector<std::vector<world::Pt>> water;
    std::vector<world::Pt> trees;
};
Ground GroundOf(int country);
// Clouds on a clear ground whose left and right edges join.
void DrawSkyStrip(Painter& p, const Cel& cel, int country);

// The places of a country screen, in the order of their button ids.
enum class Place { Cellar, Supplier, Mission, Travel, Factory };
bool PlaceByName(const std::string& name, Place* place);
// A building of the country with its sign; 'hover' is the lit look laid over it.
void DrawPlaceButton(Painter& p, const Cel& cel, int country, Place place, const std::string& words, bool hover);

} // namespace mkcontent
