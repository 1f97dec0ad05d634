// The plot of a campaign walk: the player's money over the game days, one point at the end of
// each quest, drawn as a PNG for the docs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkcontent {

struct WalkPoint {
    int quest = 0;
    int day = 0;
    int money = 0;
};

// The rows "QUEST DAY MONEY" of a walk's table; '#' lines and a header line starting with a
// word are skipped. Throws ContentError naming the line of a malformed row.
std::vector<WalkPoint> ReadWalkTable(const std::string& path);

// The money over the days, with the axes and their labels, as a PNG of width x height; its
// comment holds the rows drawn, one "QUEST DAY MONEY" a line.
std::vector<uint8_t> PlotMoney(const std::vector<WalkPoint>& points, int width, int height);

} // namespace mkcontent
