// The eight countries' pictures: the illustrated view behind each country screen, its sky strip
// that scrolls and tiles, the skyline laid over the strip, and the place buttons drawn as
// buildings of the country with a sign.
#pragma once

#include <string>

#include <vector>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/WorldKit.h"

namespace mkcontent {

struct Cel;

// 0 England, 1 Germany, 2 Japan, 3 India, 4 France, 5 China, 6 Russia, 7 USA.
inline constexpr int kCountries = 8;
// The height of a country's view; its width is the screen's.
inline constexpr double kViewHeight = 768;

void DrawCountryView(Painter& p, const Cel& cel, int country);

// What the ground of a country's view is, for the scenery that stands or floats on it: the line
// above which nothing stands (where its grass or its hills begin below the sky), the outlines of
// its water (rivers and lakes), of its roads (where its vehicles drive, a bridge's deck among
// them), the feet of the trees it draws in the open, the tops of its chimneys (where smoke
// rises), what else stands in the open (a gate, a telephone box: nothing behind its foot is
// drawn over it), its buildings (houses, towers, a castle, a palace: each a box or a few, from the
// highest point to the foot; the scenery is drawn over the whole view, so nothing behind a
// building's foot may be drawn over it, and no haze drifts over one) and the whole of each tree a
// haze drifts near, as the view draws them.
// A rectangle of a picture, from its top left (x0, y0) to its bottom right (x1, y1).
struct Area {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};
// A road: a band between two poly-lines, from one end to the other.
struct Road {
    std::vector<world::Pt> left, right;
};
struct Ground {
    double horizon = 0;
    std::vector<std::vector<world::Pt>> water;
    std::vector<Road> roads;
    std::vector<world::Pt> trees;
    std::vector<world::Pt> chimneys;
    std::vector<Area> landmarks;
    std::vector<Area> buildings;
    std::vector<Area> canopies;
};
Ground GroundOf(int country);
// Clouds on a clear ground whose left and right edges join.
void DrawSkyStrip(Painter& p, const Cel& cel, int country);
// The top of the view as far down as the cel reaches, clear where the view shows its sky: what
// stands in the sky (towers, roofs, hills), drawn over the sky strip so that its clouds pass
// behind it.
void DrawSkyline(Painter& p, const Cel& cel, int country);

// The places of a country screen, in the order of their button ids.
enum class Place { Cellar, Supplier, Mission, Travel, Factory };
bool PlaceByName(const std::string& name, Place* place);
// Where a place's button draws its building, in the button's own pixels: the wall (the front, down
// to the foot of the building), the roof over it up to its highest point (a spire, an onion, a
// saw-tooth), its door, the mission house's flag on its pole, the factory's chimney with the top
// its smoke rises from, and the sign with its frame across the foot of the picture. Empty where
// the place has none.
struct Building {
    Area wall, roof, door, flag, chimney, sign;
    world::Pt chimneyTop{0, 0};
};
Building BuildingOf(int country, Place place, double width = 160);
// A building of the country with its sign; 'hover' is the lit look laid over it.
void DrawPlaceButton(Painter& p, const Cel& cel, int country, Place place, const std::string& words, bool hover);

} // namespace mkcontent
