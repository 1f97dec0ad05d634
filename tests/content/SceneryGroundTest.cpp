// The scenery of every country against the ground its view and its places draw: each row of a
// country's script is followed along its tracks (where the drawn part of its picture lies at every
// quarter second of its cycle, as the effect engine draws it: scaled about the cel's centre, a
// mirrored one from the cel's centre on) and must keep to where it belongs:
// - a boat, ripple or wave floats on the view's water, never across a road's deck;
// - a walker, animal, vehicle, flower or tree stands on the ground below the horizon, never in
//   the water, never across a place's sign (the plate with its name under each building); drawn
//   over a building it stands in front of it (its feet at the building's foot or lower), drawn
//   behind one it is hidden by it, never showing over its roof or before its flag; drawn over
//   what else the view stands in the open (a gate) or over one of the view's own buildings, it
//   stands in front of it;
// - a vehicle keeps to a road, and no road ends in a building;
// - a bird or a leaf never crosses a sign, a haze never covers a building, of a place or of the
//   view, nor a tree of the view;
// - smoke rises only from a chimney, of the view or of a place; a searchlight's beam from a roof
//   of the view or from behind a place; a neon sign hangs on a front of the view;
// - the clouds of the sky strip, which scroll over every column, drift behind every building that
//   reaches into their rows: the view's, held by the skyline laid over the strip, and the places'
//   (drawn over it);
// - every picture a script draws is of a kind these rules know (sunlight and snow fall over all).
// - what stands keeps the size a door and a car give it;
// - the trees the view itself draws in the open stand below the horizon too.
// The places are those of the game data, their buildings, the water, roads, chimneys and the
// horizon those the content tool draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/ResourceBinding.h"
#include "game/world/CountryScene.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Countries.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Scenery.h"

namespace {

using Quor::CountryScene;
using mkcontent::Area;
using mkcontent::Place;
using mkcontent::world::Pt;

struct Box {
    double x0, y0, x1, y1;
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Meets(const Area& a) const { return !a.Empty() && Meets(Box{a.x0, a.y0, a.x1, a.y1}); }
    bool Holds(double x, double y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

const char* const kPlaceNames[] = {"Cellar", "Supplier", "Mission House", "Travel office", "Factory"};

// A place's building on the screen.
struct PlaceOnScreen {
    std::string name;
    Area wall, roof, door, flag, chimney, sign;
    Pt chimneyTop{0, 0};
    // All of it but the sign: what a thing behind it hides behind.
    Box Body() const { return {std::min(roof.x0, wall.x0), roof.y0, std::max(roof.x1, wall.x1), wall.y1}; }
    Box Whole() const { return {std::min(roof.x0, sign.x0), roof.y0, std::max(roof.x1, sign.x1), sign.y1}; }
};

Area Moved(const Area& a, double x, double y)
{
    return a.Empty() ? a : Area{a.x0 + x, a.y0 + y, a.x1 + x, a.y1 + y};
}

std::map<int, std::vector<PlaceOnScreen>> PlacesOfEveryCountry()
{
    std::ifstream in(std::string(CONTENT_SOURCE_DIR) + "/properties/DataCountryMap.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::map<int, std::vector<PlaceOnScreen>> places;
    const std::regex country("<CountryMap Id=\"(\\d+)\""), pos("<Pos Type=\"(\\d)\" x=\"(-?\\d+)\" y=\"(-?\\d+)\"");
    int current = -1;
    std::string line;
    while (std::getline(text, line)) {
        std::smatch m;
        if (std::regex_search(line, m, country))
            current = std::stoi(m[1]);
        else if (std::regex_search(line, m, pos) && current >= 0) {
            const int type = std::stoi(m[1]);
            const double x = std::stod(m[2]), y = std::stod(m[3]);
            const mkcontent::Building b = mkcontent::BuildingOf(current, static_cast<Place>(type));
            places[current].push_back({kPlaceNames[type], Moved(b.wall, x, y), Moved(b.roof, x, y), Moved(b.door, x, y),
                                       Moved(b.flag, x, y), Moved(b.chimney, x, y), Moved(b.sign, x, y),
                                       {b.chimneyTop.x + x, b.chimneyTop.y + y}});
        }
    }
    return places;
}

// One track of a row: its keys, in time order, as "t:v" pairs.
struct Track {
    std::vector<std::pair<double, double>> keys;
    double At(double t, double fallback) const
    {
        if (keys.empty())
            return fallback;
        if (t <= keys.front().first)
            return keys.front().second;
        for (size_t i = 1; i < keys.size(); ++i)
            if (t < keys[i].first) {
                const auto& [t0, v0] = keys[i - 1];
                const auto& [t1, v1] = keys[i];
                return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
            }
        return keys.back().second;
    }
};

std::map<std::string, Track> Tracks(const std::string& text)
{
    std::map<std::string, Track> tracks;
    std::stringstream all(text);
    std::string part;
    while (std::getline(all, part, ';')) {
        std::stringstream words(part);
        std::string kind, key;
        words >> kind;
        while (words >> key) {
            const size_t colon = key.find(':');
            if (colon == std::string::npos)
                break;
            tracks[kind].keys.emplace_back(std::stod(key.substr(0, colon)), std::stod(key.substr(colon + 1)));
        }
    }
    return tracks;
}

bool Inside(const std::vector<Pt>& polygon, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto& a = polygon[i];
        const auto& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

std::vector<Pt> Outline(const mkcontent::Road& road)
{
    std::vector<Pt> all = road.left;
    all.insert(all.end(), road.right.rbegin(), road.right.rend());
    return all;
}

// The name of the image variable a row draws.
std::string ImageOf(const CountryScene::Row& row)
{
    for (size_t g = 0; g < Quor::kResourceGroupCount; ++g) {
        size_t count = 0;
        const Quor::ResourceBinding* list = Quor::ResourceGroupBindings(Quor::kResourceGroupNames[g], &count);
        for (size_t i = 0; i < count; ++i)
            if (list[i].variable == static_cast<const void*>(row.image))
                return list[i].name;
    }
    return "";
}

// What a scenery picture is, for the rules it keeps. Other: a picture the check does not know, a
// fault of its own (every moving thing is held to the rules of its kind). Light: sunlight or
// snow over the whole view, which no building stops. Sign: a neon sign hung on a front of the
// view.
enum class Kind { Other, Floats, Walks, Drives, Grows, Flies, Haze, Smoke, Beam, Light, Sign };

Kind KindOf(const std::string& image)
{
    static const std::map<std::string, Kind> kinds = {
        {"GC0_BOAT", Kind::Floats},   {"GC1_WATER", Kind::Floats},   {"GC5_WAVE", Kind::Floats},
        {"FX_C_PPL1", Kind::Walks},   {"FX_C_PPL2", Kind::Walks},    {"FX_C_PPL3", Kind::Walks},
        {"FX_C_DOG", Kind::Walks},    {"FX_C_HORSE", Kind::Walks},   {"FX_C_HORSE_L", Kind::Walks},
        {"GC3_SNAKE", Kind::Walks},   {"GC5_COW", Kind::Walks},      {"GC1_CAR", Kind::Drives},
        {"GC2_BIC", Kind::Drives},    {"GC4_CAR1", Kind::Drives},    {"GC4_CAR2", Kind::Drives},
        {"FX_C_CAR1", Kind::Drives},  {"FX_C_CAR2", Kind::Drives},   {"FX_C_CAR3", Kind::Drives},
        {"FX_C_CAR4", Kind::Drives},  {"FX_C_CAR5", Kind::Drives},   {"GC4_FLOWER", Kind::Grows},
        {"GC4_FLOWER2", Kind::Grows}, {"GC4_TREE", Kind::Grows},     {"GC7_TREE", Kind::Grows},
        {"FX_C_BIRD", Kind::Flies},   {"FX_C_BIRD2", Kind::Flies},   {"GC3_LEAF", Kind::Flies},
        {"GC3_LEAF2", Kind::Flies},   {"FX_C_SMOKE", Kind::Smoke},   {"GC7_LIGHT", Kind::Beam},
        {"GC2_FLOWER", Kind::Flies},  {"GC6_PLANE3", Kind::Flies},   {"GC7_PLANE", Kind::Flies},
        {"GC7_HELICOPTER", Kind::Flies}, {"GC3_CUP", Kind::Grows},   {"GC3_CUP2", Kind::Grows},
        {"FX_C_CLOUD", Kind::Haze},   {"FX_C_LIGHT", Kind::Light},   {"FX_C_LIGHT2", Kind::Light},
        {"GC6_SNOW", Kind::Light},    {"GC7_NEON", Kind::Sign},      {"GC7_NEON1", Kind::Sign},
        {"GC7_NEON2", Kind::Sign},    {"GC7_NEON3", Kind::Sign},     {"GC7_NEON4", Kind::Sign},
    };
    const auto it = kinds.find(image);
    return it == kinds.end() ? Kind::Other : it->second;
}

// The most a thing may stand, in the heights of the country's front doors (a door is some 2.1 m):
// a person a little under a door, a car lower, a horse with its head up a little over, a cow
// lower, a dog and a poppy at a person's knee.
const std::map<std::string, double>& TallestInDoors()
{
    static const std::map<std::string, double> tallest = {
        {"FX_C_PPL1", 1.0}, {"FX_C_PPL2", 1.0}, {"FX_C_PPL3", 1.0},  {"GC1_CAR", 0.9},
        {"GC4_CAR1", 0.9},  {"GC4_CAR2", 0.9},  {"FX_C_CAR1", 0.9},  {"FX_C_CAR2", 0.9},
        {"FX_C_CAR3", 0.9}, {"FX_C_CAR4", 0.9}, {"FX_C_CAR5", 0.9},  {"GC2_BIC", 1.0},
        {"GC4_FLOWER2", 0.4}, {"GC4_FLOWER", 1.0},  {"FX_C_HORSE", 1.2}, {"FX_C_HORSE_L", 1.2},
        {"GC5_COW", 0.9},     {"FX_C_DOG", 0.5},
    };
    return tallest;
}

// The most a flower may stand, in the heights of the country's tallest car.
const std::map<std::string, double>& TallestInCars()
{
    static const std::map<std::string, double> tallest = {{"GC4_FLOWER2", 0.5}, {"GC4_FLOWER", 1.3}};
    return tallest;
}

// A scenery picture: its cel, and the part of the cel any of its cels draws (the pixels not
// clear), in the cel's own pixels.
struct Piece {
    double w = 0, h = 0;
    Box drawn{0, 0, 0, 0};
};

std::map<std::string, Piece> PiecesOf(const mkcontent::Content& content)
{
    std::map<std::string, Piece> pieces;
    for (const mkcontent::Resource& r : content.resources) {
        if (r.picture < 0)
            continue;
        const mkcontent::Picture& picture = content.pictures[size_t(r.picture)];
        if (picture.recipe.rfind("scenery:", 0) != 0)
            continue;
        const int count = picture.cols * picture.rows;
        Piece piece{double(picture.width) / picture.cols, double(picture.height) / picture.rows, {1e9, 1e9, -1e9, -1e9}};
        for (int i = 0; i < count; ++i) {
            mkcontent::Painter p(int(piece.w), int(piece.h));
            mkcontent::DrawScenery(p, mkcontent::Cel{piece.w, piece.h, i, count}, picture.recipe.substr(8));
            const mkcontent::Canvas canvas = p.ToCanvas();
            for (int y = 0; y < canvas.Height(); ++y)
                for (int x = 0; x < canvas.Width(); ++x)
                    if (canvas.At(x, y).a >= 96) {
                        piece.drawn.x0 = std::min(piece.drawn.x0, double(x));
                        piece.drawn.y0 = std::min(piece.drawn.y0, double(y));
                        piece.drawn.x1 = std::max(piece.drawn.x1, double(x + 1));
                        piece.drawn.y1 = std::max(piece.drawn.y1, double(y + 1));
                    }
        }
        pieces[r.id] = piece;
    }
    return pieces;
}

// Where a point of the cel lies on the screen, for an object at (x, y) of the scale.
Pt OnScreen(const Piece& piece, const CountryScene::Row& row, double x, double y, double scale, double cx, double cy)
{
    if (row.mirrored)
        return {x + piece.w / 2 + (piece.w - cx) * scale, y + piece.h / 2 + cy * scale};
    return {x + piece.w / 2 + (cx - piece.w / 2) * scale, y + piece.h / 2 + (cy - piece.h / 2) * scale};
}

struct Scene {
    const mkcontent::Ground& ground;
    const std::vector<PlaceOnScreen>& places;
    const std::map<std::string, Piece>& pieces;
};

// What is wrong with one row of a scene, one line a fault, at the first time it shows.
// 'tallest' is how high it stands at most on the screen (0 for what does not stand).
std::vector<std::string> RowFaults(const Scene& scene, const CountryScene::Row& row, int number, double* tallestOut)
{
    *tallestOut = 0;
    const std::string image = ImageOf(row);
    if (image.empty())
        return {};  // an effect of the effect definitions (a bird's flight), drawn as they say
    const Kind kind = KindOf(image);
    if (kind == Kind::Other)
        return {"row " + std::to_string(number) + " " + image + ": a picture of no kind the check knows"};
    const auto found = scene.pieces.find(image);
    if (kind == Kind::Light || found == scene.pieces.end())
        return {};
    const Piece& piece = found->second;
    auto tracks = Tracks(row.tracks);
    double cycle = 0;
    for (auto& [name, track] : tracks)
        if (!track.keys.empty())
            cycle = std::max(cycle, track.keys.back().first);
    const mkcontent::Ground& ground = scene.ground;
    auto inWater = [&](double fx, double fy) {
        return std::any_of(ground.water.begin(), ground.water.end(), [&](const auto& w) { return Inside(w, fx, fy); });
    };
    auto onRoad = [&](double fx, double fy) {
        return std::any_of(ground.roads.begin(), ground.roads.end(), [&](const auto& r) { return Inside(Outline(r), fx, fy); });
    };
    std::vector<std::string> faults;
    std::set<std::string> seen;
    double tallest = 0;
    for (double t = 0; t <= cycle + 1e-9; t += 0.25) {
        if (tracks["alpha"].At(t, 255) <= 0)
            continue;
        const double x = tracks["x"].At(t, row.x), y = tracks["y"].At(t, row.y);
        const double scale = tracks["scale"].At(t, row.scale);
        const Pt a = OnScreen(piece, row, x, y, scale, piece.drawn.x0, piece.drawn.y0);
        const Pt b = OnScreen(piece, row, x, y, scale, piece.drawn.x1, piece.drawn.y1);
        const Box box{std::min(a.x, b.x), a.y, std::max(a.x, b.x), b.y};
        if (box.x1 <= 0 || box.x0 >= 1024 || box.y1 <= 0 || box.y0 >= 616 || scale <= 0.05)
            continue;  // off the screen, under the head-up display or shrunk to nothing
        const double footX = (box.x0 + box.x1) / 2;
        std::vector<std::string> found;
        if (kind == Kind::Floats) {
            const double keel = box.y0 + (box.y1 - box.y0) * 0.75;
            if (!inWater(footX, keel))
                found.push_back("floats off the water");
            for (double fx : {box.x0 + 2, footX, box.x1 - 2})
                if (onRoad(fx, keel)) {
                    found.push_back("sails across a road's deck");
                    break;
                }
        }
        const bool stands = kind == Kind::Walks || kind == Kind::Drives || kind == Kind::Grows;
        if (stands) {
            tallest = std::max(tallest, box.y1 - box.y0);
            if (box.y1 < ground.horizon)
                found.push_back("stands in the sky, above the horizon at " + std::to_string(int(ground.horizon)));
            else if (inWater(footX, box.y1))
                found.push_back("stands in the water");
        }
        // Drawn over what stands in the open, it stands in front of it.
        for (const Area& landmark : ground.landmarks)
            if (stands && box.Meets(landmark) && box.y1 < landmark.y1 - 2)
                found.push_back("stands before what the view draws at " + std::to_string(int(landmark.x0)) + "," +
                                std::to_string(int(landmark.y0)) + ", though behind its foot");
        // The view's own buildings lie under all the scenery: whatever crosses one is drawn on it.
        for (const Area& building : ground.buildings) {
            const std::string at = std::to_string(int(building.x0)) + "," + std::to_string(int(building.y0));
            if (stands && box.Meets(building) && box.y1 < building.y1 - 2)
                found.push_back("stands on the view's building at " + at + ", drawn over it above its foot");
            if (kind == Kind::Haze && box.Meets(building))
                found.push_back("hazes over the view's building at " + at);
        }
        for (const Area& tree : ground.canopies)
            if (kind == Kind::Haze && box.Meets(tree))
                found.push_back("hazes over the view's tree at " + std::to_string(int(tree.x0)) + "," + std::to_string(int(tree.y0)));
        bool hidden = false;  // its feet behind a building
        for (const PlaceOnScreen& place : scene.places) {
            const Box body = place.Body();
            if (stands && row.layer == CountryScene::FRONT && box.Meets(body) && box.y1 < place.wall.y1 - 2)
                found.push_back("stands on the front of the " + place.name + ", drawn over it above its foot");
            if (stands && row.layer == CountryScene::BACK && box.x0 < body.x1 && body.x0 < box.x1 && box.y1 > body.y0 - 6 &&
                box.y1 <= place.wall.y1 + 2) {
                // Behind the building: hidden by it, or standing on its roof.
                if (body.Holds(footX, box.y1 - 1))
                    hidden = true;
                if (box.y0 < body.y0)
                    found.push_back("shows over the roof of the " + place.name);
                else if (box.Meets(place.flag) || box.Meets(place.chimney))
                    found.push_back("stands before the flag or the chimney of the " + place.name);
            }
            // One behind a sign may dip its feet behind the plate's top edge (it walks behind
            // the place) or its head behind the bottom edge (it walks below the sign); deeper,
            // it walks through the sign.
            const double dip = row.layer == CountryScene::BACK ? 8 : 0;
            if ((stands || kind == Kind::Flies) &&
                box.Meets(Box{place.sign.x0, place.sign.y0 + dip, place.sign.x1, place.sign.y1 - dip}))
                found.push_back("crosses the sign of the " + place.name + " at " + std::to_string(int(place.sign.x0)) + "," +
                                std::to_string(int(place.sign.y0)));
            if (kind == Kind::Haze && row.layer == CountryScene::FRONT && box.Meets(place.Whole()))
                found.push_back("hazes over the " + place.name);
        }
        if (kind == Kind::Drives && !hidden && !onRoad(footX, box.y1 - 2))
            found.push_back("drives off the road");
        if (kind == Kind::Sign && std::none_of(ground.buildings.begin(), ground.buildings.end(),
                                               [&](const Area& b) { return box.x0 >= b.x0 && box.x1 <= b.x1 && box.y0 >= b.y0 && box.y1 <= b.y1; }))
            found.push_back("hangs on no front of the view");
        if (kind == Kind::Beam) {
            // A searchlight's beam rises from a roof of the view, or from behind a place.
            const bool onRoof = std::any_of(ground.buildings.begin(), ground.buildings.end(), [&](const Area& b) {
                return footX > b.x0 && footX < b.x1 && std::fabs(box.y1 - b.y0) <= 8;
            });
            const bool behind = row.layer == CountryScene::BACK &&
                                std::any_of(scene.places.begin(), scene.places.end(),
                                            [&](const PlaceOnScreen& place) { return place.Body().Holds(footX, box.y1 - 1); });
            if (!onRoof && !behind)
                found.push_back("shines from no roof, its foot at " + std::to_string(int(footX)) + "," + std::to_string(int(box.y1)));
        }
        if (kind == Kind::Smoke) {
            // The puffs rise from the middle of the cel's foot, 8 pixels up.
            const Pt source = OnScreen(piece, row, x, y, scale, piece.w / 2, piece.h - 8);
            std::vector<Pt> chimneys = ground.chimneys;
            for (const PlaceOnScreen& place : scene.places)
                if (!place.chimney.Empty())
                    chimneys.push_back(place.chimneyTop);
            if (std::none_of(chimneys.begin(), chimneys.end(),
                             [&](const Pt& c) { return std::fabs(c.x - source.x) <= 5 && std::fabs(c.y - source.y) <= 5; }))
                found.push_back("rises from no chimney, at " + std::to_string(int(source.x)) + "," + std::to_string(int(source.y)));
        }
        for (const std::string& fault : found)
            if (seen.insert(fault).second) {
                char where[96];
                std::snprintf(where, sizeof where, " (at %.0f,%.0f-%.0f,%.0f, %.2f s)", box.x0, box.y0, box.x1, box.y1, t);
                faults.push_back("row " + std::to_string(number) + " " + image + ": " + fault + where);
            }
    }
    *tallestOut = tallest;
    // Its size against the doors of the country's places.
    const auto most = TallestInDoors().find(image);
    if (most != TallestInDoors().end() && tallest > 0 && !scene.places.empty()) {
        double door = 1e9;
        for (const PlaceOnScreen& place : scene.places)
            door = std::min(door, place.door.y1 - place.door.y0);
        if (tallest > most->second * door + 0.5) {
            char size[128];
            std::snprintf(size, sizeof size, "stands %.0f px, %.2f doors high (at most %.2f)", tallest, tallest / door, most->second);
            faults.push_back("row " + std::to_string(number) + " " + image + ": " + size);
        }
    }
    return faults;
}

// The sky strip of a country that shows one (all but Japan, India and Russia): the rows its clouds
// drift in, over every column as the strip scrolls, and how opaque the skyline the screen lays
// over the strip is at each of its pixels (none when the content has no skyline for the country).
// The screen draws the view, the strip, the skyline, then the scenery and the places: a cloud
// passes behind what the skyline holds and behind every place.
struct Sky {
    bool shown = false;
    int cloudTop = 0, cloudBottom = 0;
    int width = 0;
    std::vector<uint8_t> skyline;  // alpha, row by row; empty for none
};

Sky SkyOf(const mkcontent::Content& content, int country)
{
    Sky sky;
    if (country == 2 || country == 3 || country == 6)
        return sky;
    const std::string id = "GC" + std::to_string(country) + "_SKY";
    for (const mkcontent::Resource& r : content.resources) {
        if (r.picture < 0 || (r.id != id && r.id != id + "LINE"))
            continue;
        const mkcontent::Picture& picture = content.pictures[size_t(r.picture)];
        mkcontent::Painter p(picture.width, picture.height);
        const mkcontent::Cel cel{double(picture.width), double(picture.height), 0, 1};
        if (r.id == id && picture.recipe == "sky:" + std::to_string(country)) {
            mkcontent::DrawSkyStrip(p, cel, country);
            const mkcontent::Canvas canvas = p.ToCanvas();
            sky.shown = true;
            sky.cloudTop = canvas.Height();
            for (int y = 0; y < canvas.Height(); ++y)
                for (int x = 0; x < canvas.Width(); ++x)
                    if (canvas.At(x, y).a >= 32) {
                        sky.cloudTop = std::min(sky.cloudTop, y);
                        sky.cloudBottom = std::max(sky.cloudBottom, y + 1);
                    }
        } else if (r.id == id + "LINE" && picture.recipe == "skyline:" + std::to_string(country)) {
            mkcontent::DrawSkyline(p, cel, country);
            const mkcontent::Canvas canvas = p.ToCanvas();
            sky.width = canvas.Width();
            for (int y = 0; y < canvas.Height(); ++y)
                for (int x = 0; x < canvas.Width(); ++x)
                    sky.skyline.push_back(canvas.At(x, y).a);
        }
    }
    return sky;
}

// The strip's clouds against the view's buildings: each one that reaches into the clouds' rows
// stands in front of them only where the skyline holds it.
std::vector<std::string> SkyFaults(const Sky& sky, const mkcontent::Ground& ground)
{
    std::vector<std::string> faults;
    if (!sky.shown)
        return faults;
    for (const Area& building : ground.buildings) {
        const int x0 = std::max(0, int(building.x0)), x1 = std::min(1024, int(std::ceil(building.x1)));
        const int y0 = std::max(sky.cloudTop, int(building.y0)), y1 = std::min(sky.cloudBottom, int(std::ceil(building.y1)));
        if (x0 >= x1 || y0 >= y1)
            continue;
        int held = 0;
        const int rows = sky.width > 0 ? int(sky.skyline.size()) / sky.width : 0;
        for (int y = y0; y < std::min(y1, rows); ++y)
            for (int x = x0; x < std::min(x1, sky.width); ++x)
                held += sky.skyline[size_t(y) * size_t(sky.width) + size_t(x)] >= 128;
        if (held == 0)
            faults.push_back("the sky's clouds drift in front of the view's building at " + std::to_string(int(building.x0)) +
                             "," + std::to_string(int(building.y0)));
    }
    return faults;
}

// What is wrong with a country's scenery and ground.
std::vector<std::string> Faults(int country, const std::map<std::string, Piece>& pieces,
                                const std::vector<PlaceOnScreen>& places,
                                const mkcontent::Ground& ground = mkcontent::Ground{}, const Sky& sky = Sky{})
{
    const mkcontent::Ground& used = ground.horizon > 0 ? ground : mkcontent::GroundOf(country);
    const Scene scene{used, places, pieces};
    const CountryScene::Script* script = CountryScene::ScriptOf(country);
    std::vector<std::string> faults = SkyFaults(sky, used);
    for (const auto& tree : used.trees)
        if (tree.y < used.horizon)
            faults.push_back("a tree of the view at " + std::to_string(int(tree.x)) + "," + std::to_string(int(tree.y)) + " stands in the sky");
    // A road runs on out of the picture, or ends in the open: never in a building.
    for (const mkcontent::Road& road : used.roads)
        for (const Pt end : {Pt{(road.left.front().x + road.right.front().x) / 2, (road.left.front().y + road.right.front().y) / 2},
                             Pt{(road.left.back().x + road.right.back().x) / 2, (road.left.back().y + road.right.back().y) / 2}})
            for (const PlaceOnScreen& place : places)
                if (place.Whole().Holds(end.x, end.y))
                    faults.push_back("the road ends in the " + place.name + " at " + std::to_string(int(end.x)) + "," +
                                     std::to_string(int(end.y)));
    std::vector<std::pair<const CountryScene::Row*, double>> rows;  // with how high each stands
    for (int i = 0; i < script->rowCount + script->lastRowCount; ++i) {
        const CountryScene::Row& row = i < script->rowCount ? script->rows[i] : script->lastRows[i - script->rowCount];
        double tallest = 0;
        for (const std::string& fault : RowFaults(scene, row, i + 1, &tallest))
            faults.push_back(fault);
        rows.emplace_back(&row, tallest);
    }
    // The flowers against the tallest car of the country.
    double car = 0;
    for (const auto& [row, tallest] : rows)
        if (KindOf(ImageOf(*row)) == Kind::Drives && ImageOf(*row) != "GC2_BIC")
            car = std::max(car, tallest);
    for (size_t i = 0; i < rows.size() && car > 0; ++i) {
        const auto most = TallestInCars().find(ImageOf(*rows[i].first));
        if (most != TallestInCars().end() && rows[i].second > most->second * car + 0.5) {
            char size[128];
            std::snprintf(size, sizeof size, "stands %.0f px, %.2f cars high (at most %.2f)", rows[i].second,
                          rows[i].second / car, most->second);
            faults.push_back("row " + std::to_string(i + 1) + " " + ImageOf(*rows[i].first) + ": " + size);
        }
    }
    return faults;
}

bool Mentions(const std::vector<std::string>& faults, const std::string& words)
{
    return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(words) != std::string::npos; });
}

class SceneryGround : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        content = new mkcontent::Content(mkcontent::LoadContent(CONTENT_SOURCE_DIR));
        pieces = new std::map<std::string, Piece>(PiecesOf(*content));
        places = new std::map<int, std::vector<PlaceOnScreen>>(PlacesOfEveryCountry());
    }
    static void TearDownTestSuite()
    {
        delete places;
        delete pieces;
        delete content;
    }
    static mkcontent::Content* content;
    static std::map<std::string, Piece>* pieces;
    static std::map<int, std::vector<PlaceOnScreen>>* places;
};

mkcontent::Content* SceneryGround::content = nullptr;
std::map<std::string, Piece>* SceneryGround::pieces = nullptr;
std::map<int, std::vector<PlaceOnScreen>>* SceneryGround::places = nullptr;

TEST_F(SceneryGround, EveryItemKeepsToWhereItBelongs)
{
    ASSERT_EQ(places->size(), 8u);
    const char* names[8] = {"England", "Germany", "Japan", "India", "France", "China", "Russia", "USA"};
    for (int country = 0; country < 8; ++country) {
        ASSERT_EQ(mkcontent::GroundOf(country).horizon > 0, true);
        for (const std::string& fault : Faults(country, *pieces, places->at(country), mkcontent::Ground{}, SkyOf(*content, country)))
            ADD_FAILURE() << names[country] << " " << fault;
    }
}

// The check sees a walker through a sign, a road ending in a building, a boat on a deck, smoke
// with no chimney, a cyclist over a roof and a poppy as tall as a car.
TEST_F(SceneryGround, TheCheckSeesThingsOffTheirGround)
{
    EXPECT_EQ(Faults(7, *pieces, places->at(7)), std::vector<std::string>{});
    // The USA's places with one sign moved onto the path of its first walker.
    std::vector<PlaceOnScreen> moved = places->at(7);
    moved.push_back(moved.front());
    moved.back().sign = {280, 500, 440, 560};
    std::vector<std::string> faults = Faults(7, *pieces, moved);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().find("crosses the sign of the Cellar at 280,500"), std::string::npos) << faults.front();
    // The USA's avenue ending in its first place, whose sign stands where the avenue runs on.
    mkcontent::Ground ground = mkcontent::GroundOf(7);
    const PlaceOnScreen& cellar = places->at(7).front();
    ground.roads.front().left.push_back({cellar.wall.x0 + 20, cellar.wall.y0 + 20});
    ground.roads.front().right.push_back({cellar.wall.x0 + 40, cellar.wall.y0 + 20});
    faults = Faults(7, *pieces, places->at(7), ground);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().find("the road ends in the Cellar"), std::string::npos) << faults.front();
    // England's river with a bridge over it where the boat sails.
    ground = mkcontent::GroundOf(0);
    ground.roads.push_back({{{300, 400}, {300, 700}}, {{340, 400}, {340, 700}}});
    faults = Faults(0, *pieces, places->at(0), ground);
    EXPECT_TRUE(Mentions(faults, "GC0_BOAT: sails across a road's deck")) << ::testing::PrintToString(faults);
    // China's temple without its chimney.
    ground = mkcontent::GroundOf(5);
    ground.chimneys.clear();
    faults = Faults(5, *pieces, places->at(5), ground);
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults.front().find("FX_C_SMOKE: rises from no chimney"), std::string::npos) << faults.front();
    // Japan's cyclist on the lane it rode before, up behind the mission house.
    const CountryScene::Script* japan = CountryScene::ScriptOf(2);
    CountryScene::Row cyclist = japan->rows[5];
    ASSERT_EQ(ImageOf(cyclist), "GC2_BIC");
    cyclist.tracks = "x 0:784 2:715 6:583 11:500 15:500; y 0:420 2:402 6:307 11:267 15:267; alpha 0:0 0.4:255 15:255";
    const mkcontent::Ground japanGround = mkcontent::GroundOf(2);
    double tallest = 0;
    faults = RowFaults(Scene{japanGround, places->at(2), *pieces}, cyclist, 6, &tallest);
    EXPECT_TRUE(Mentions(faults, "GC2_BIC: shows over the roof of the Mission House")) << ::testing::PrintToString(faults);
    // Rows as they once stood: Germany's villager walking up a house's wall, India's dust over the
    // palace and the palms, the USA's searchlight rising from under the Cellar's sign.
    struct Before {
        int country, row;
        std::string tracks;
        double y;
        std::vector<std::string> said;
    };
    const Before before[] = {
        {1, 13, "x 0:388 10:453 18:456 23:456; y 0:277 10:259 18:231 23:231; alpha 0:255 16:255 18:0 23:0", 0,
         {"FX_C_PPL2: stands on the view's building at 447,254"}},
        {3, 10, "x 0:-328 8:1024 10:1024; alpha 0:0 0.5:128 10:128", 41,
         {"FX_C_CLOUD: hazes over the view's tree at -20,173", "FX_C_CLOUD: hazes over the view's building at 542,68"}},
        {7, 7, "", 235, {"GC7_LIGHT: shines from no roof, its foot at 126,535"}},
    };
    for (const Before& b : before) {
        CountryScene::Row row = CountryScene::ScriptOf(b.country)->rows[b.row];
        if (!b.tracks.empty()) row.tracks = b.tracks.c_str();
        if (b.y != 0) row.y = b.y;
        faults = RowFaults(Scene{mkcontent::GroundOf(b.country), places->at(b.country), *pieces}, row, b.row + 1, &tallest);
        for (const std::string& words : b.said) EXPECT_TRUE(Mentions(faults, words)) << words << ::testing::PrintToString(faults);
    }
    // England's sky without its skyline: the clouds drift in front of the clock tower.
    Sky england = SkyOf(*content, 0);
    ASSERT_TRUE(england.shown);
    EXPECT_EQ(Faults(0, *pieces, places->at(0), mkcontent::Ground{}, england), std::vector<std::string>{});
    england.skyline.clear();
    faults = Faults(0, *pieces, places->at(0), mkcontent::Ground{}, england);
    EXPECT_TRUE(Mentions(faults, "the sky's clouds drift in front of the view's building at 920,18")) << ::testing::PrintToString(faults);
    // A neon sign hung in the USA's sky, and a picture the check has no kind for.
    CountryScene::Row neon = CountryScene::ScriptOf(7)->rows[0];
    for (int i = 0; ImageOf(neon) != "GC7_NEON1"; ++i)
        neon = CountryScene::ScriptOf(7)->rows[i];
    neon.y = -20;
    const mkcontent::Ground usa = mkcontent::GroundOf(7);
    faults = RowFaults(Scene{usa, places->at(7), *pieces}, neon, 1, &tallest);
    EXPECT_TRUE(Mentions(faults, "GC7_NEON1: hangs on no front of the view")) << ::testing::PrintToString(faults);
    neon.image = &Quor::GC0_BG;
    faults = RowFaults(Scene{usa, places->at(7), *pieces}, neon, 1, &tallest);
    EXPECT_TRUE(Mentions(faults, "GC0_BG: a picture of no kind the check knows")) << ::testing::PrintToString(faults);
    // France's poppies drawn as tall as its cars.
    std::map<std::string, Piece> tall = *pieces;
    Piece& poppy = tall.at("GC4_FLOWER2");
    poppy.drawn.y0 = poppy.drawn.y1 - 40;
    faults = Faults(4, tall, places->at(4));
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().find("GC4_FLOWER2: stands 40 px, 1.33 doors high (at most 0.40)"), std::string::npos) << faults.front();
    EXPECT_NE(faults.back().find("GC4_FLOWER2: stands 40 px"), std::string::npos) << faults.back();
    EXPECT_NE(faults.back().find("cars high (at most 0.50)"), std::string::npos) << faults.back();
}

} // namespace
