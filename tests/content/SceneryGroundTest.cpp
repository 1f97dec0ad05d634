// The scenery of every country against the ground its view draws: each row of a country's script
// is followed along its tracks (the place its footprint covers at every quarter second of its
// cycle, as the effect engine draws it: scaled about the cel's centre, a mirrored one from the
// cel's centre on) and must keep to where it belongs:
// - a boat, ripple or wave floats on the view's water;
// - a walker, animal, vehicle, flower or tree stands on the ground below the horizon, never in
//   the water, and never crosses a place's sign (the plate with its name under each building);
// - the trees the view itself draws in the open stand below the horizon too.
// The places are those of the game data, the water and the horizon those the view is drawn with.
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

namespace {

using Quor::CountryScene;

struct Box {
    double x0, y0, x1, y1;
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Where each place's building stands and its sign hangs (the buttons are 160 x 140 pictures,
// the sign a plate across their foot).
struct PlaceBox {
    Box sign;
};

std::map<int, std::vector<PlaceBox>> PlacesOfEveryCountry()
{
    std::ifstream in(std::string(CONTENT_SOURCE_DIR) + "/properties/DataCountryMap.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::map<int, std::vector<PlaceBox>> places;
    const std::regex country("<CountryMap Id=\"(\\d+)\""), pos("<Pos Type=\"\\d\" x=\"(-?\\d+)\" y=\"(-?\\d+)\"");
    int current = -1;
    std::string line;
    while (std::getline(text, line)) {
        std::smatch m;
        if (std::regex_search(line, m, country))
            current = std::stoi(m[1]);
        else if (std::regex_search(line, m, pos) && current >= 0) {
            const double x = std::stod(m[1]), y = std::stod(m[2]);
            places[current].push_back({{x + 2, y + 106, x + 158, y + 140}});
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

bool Inside(const std::vector<mkcontent::world::Pt>& polygon, double x, double y)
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

enum class Kind { Other, Floats, Stands };

Kind KindOf(const std::string& image)
{
    static const std::set<std::string> floats = {"GC0_BOAT", "GC1_WATER", "GC5_WAVE"};
    static const std::set<std::string> stands = {"FX_C_PPL1", "FX_C_PPL2",  "FX_C_PPL3",   "FX_C_DOG",   "FX_C_HORSE", "FX_C_HORSE_L",
                                                 "GC1_CAR",   "GC2_BIC",    "GC3_SNAKE",  "GC4_FLOWER", "GC4_FLOWER2",
                                                 "GC4_TREE",  "GC4_CAR1",   "GC4_CAR2",    "GC5_COW",    "GC7_TREE"};
    if (floats.count(image))
        return Kind::Floats;
    if (stands.count(image))
        return Kind::Stands;
    return Kind::Other;
}

// What is wrong with a country's scenery, one line a row and fault, at the first time it shows.
std::vector<std::string> Faults(int country, const mkcontent::Content& content, const std::vector<PlaceBox>& places)
{
    std::map<std::string, std::pair<double, double>> cels;  // image -> cel width, height
    for (const mkcontent::Resource& r : content.resources)
        for (const mkcontent::Picture& p : content.pictures)
            if (p.path == r.file)
                cels[r.id] = {double(p.width) / p.cols, double(p.height) / p.rows};
    const mkcontent::Ground ground = mkcontent::GroundOf(country);
    const CountryScene::Script* script = CountryScene::ScriptOf(country);
    std::vector<std::string> faults;
    auto rows = [&](const CountryScene::Row* list, int count, int first) {
        for (int i = 0; i < count; ++i) {
            const CountryScene::Row& row = list[i];
            const std::string image = ImageOf(row);
            const Kind kind = KindOf(image);
            if (kind == Kind::Other || cels.count(image) == 0)
                continue;
            const auto [w, h] = cels[image];
            auto tracks = Tracks(row.tracks);
            double cycle = 0;
            for (auto& [name, track] : tracks)
                if (!track.keys.empty())
                    cycle = std::max(cycle, track.keys.back().first);
            std::set<std::string> seen;
            for (double t = 0; t <= cycle + 1e-9; t += 0.25) {
                if (tracks["alpha"].At(t, 255) <= 0)
                    continue;
                const double x = tracks["x"].At(t, row.x), y = tracks["y"].At(t, row.y);
                const double scale = tracks["scale"].At(t, row.scale);
                Box box;
                if (row.mirrored)
                    box = {x + w / 2, y + h / 2, x + w / 2 + w * scale, y + h / 2 + h * scale};
                else
                    box = {x + w / 2 - w * scale / 2, y + h / 2 - h * scale / 2, x + w / 2 + w * scale / 2, y + h / 2 + h * scale / 2};
                if (box.x1 <= 0 || box.x0 >= 1024 || box.y1 <= 0 || box.y0 >= 616 || scale <= 0.05)
                    continue;  // off the screen, under the head-up display or shrunk to nothing
                const double footX = (box.x0 + box.x1) / 2;
                auto inWater = [&](double fx, double fy) {
                    return std::any_of(ground.water.begin(), ground.water.end(), [&](const auto& w) { return Inside(w, fx, fy); });
                };
                std::string fault;
                if (kind == Kind::Floats && !inWater(footX, box.y0 + (box.y1 - box.y0) * 0.75))
                    fault = "floats off the water";
                if (kind == Kind::Stands) {
                    if (box.y1 < ground.horizon)
                        fault = "stands in the sky, above the horizon at " + std::to_string(int(ground.horizon));
                    else if (inWater(footX, box.y1))
                        fault = "stands in the water";
                    // One behind a sign may dip its feet behind the plate's top edge (it walks
                    // behind the place) or its head behind the bottom edge (it walks below the
                    // sign); deeper, it walks through the sign.
                    const double dip = row.layer == CountryScene::BACK ? 8 : 0;
                    for (const PlaceBox& place : places)
                        if (box.Meets({place.sign.x0, place.sign.y0 + dip, place.sign.x1, place.sign.y1 - dip}))
                            fault = "crosses a place's sign at " + std::to_string(int(place.sign.x0)) + "," + std::to_string(int(place.sign.y0));
                }
                if (!fault.empty() && seen.insert(fault).second) {
                    char where[96];
                    std::snprintf(where, sizeof where, " (at %.0f,%.0f-%.0f,%.0f, %.2f s)", box.x0, box.y0, box.x1, box.y1, t);
                    faults.push_back("row " + std::to_string(first + i) + " " + image + ": " + fault + where);
                }
            }
        }
    };
    for (const auto& tree : ground.trees)
        if (tree.y < ground.horizon)
            faults.push_back("a tree of the view at " + std::to_string(int(tree.x)) + "," + std::to_string(int(tree.y)) + " stands in the sky");
    rows(script->rows, script->rowCount, 1);
    rows(script->lastRows, script->lastRowCount, script->rowCount + 1);
    return faults;
}

TEST(SceneryGround, EveryItemKeepsToWhereItBelongs)
{
    const mkcontent::Content content = mkcontent::LoadContent(CONTENT_SOURCE_DIR);
    const auto places = PlacesOfEveryCountry();
    ASSERT_EQ(places.size(), 8u);
    const char* names[8] = {"England", "Germany", "Japan", "India", "France", "China", "Russia", "USA"};
    for (int country = 0; country < 8; ++country) {
        ASSERT_EQ(mkcontent::GroundOf(country).horizon > 0, true);
        for (const std::string& fault : Faults(country, content, places.at(country)))
            ADD_FAILURE() << names[country] << " " << fault;
    }
}

// The check sees a walker through a sign.
TEST(SceneryGround, TheCheckSeesAWalkerThroughASign)
{
    const mkcontent::Content content = mkcontent::LoadContent(CONTENT_SOURCE_DIR);
    const auto places = PlacesOfEveryCountry();
    const std::vector<std::string> none = Faults(7, content, places.at(7));
    EXPECT_TRUE(none.empty());
    // The USA's places with one sign moved onto the path of its first walker.
    std::vector<PlaceBox> moved = places.at(7);
    moved.push_back({{280, 500, 440, 560}});
    const std::vector<std::string> faults = Faults(7, content, moved);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().find("crosses a place's sign at 280,500"), std::string::npos) << faults.front();
}

} // namespace
