// Shared brushes of the world's pictures (countries, places, scenery, the map and travel): a
// seeded scatter, polygons, ridges of hills, clouds, trees, lit windows and wooden signs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkcontent/Painter.h"

namespace mkcontent::world {

// A small fixed random sequence, so that every picture is drawn the same each time.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : mState(seed * 2654435761u | 1) {}
    double Next();                          // 0-1
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t mState;
};

struct Pt {
    double x, y;
};

// The polygon as the current path.
void Poly(Painter& p, const std::vector<Pt>& points);
void FillPoly(Painter& p, const std::vector<Pt>& points, Colour c);
// An arched opening standing on 'bottom', 'half' wide each side of cx, round above 'spring'.
void ArchPath(Painter& p, double cx, double bottom, double half, double spring);
void Ellipse(Painter& p, double cx, double cy, double rx, double ry);
void FillEllipse(Painter& p, double cx, double cy, double rx, double ry, Colour c);
void Rect(Painter& p, double x, double y, double w, double h, Colour c);
void Line(Painter& p, double x0, double y0, double x1, double y1, double width, Colour c);

// The sky from top to horizon.
void Sky(Painter& p, double w, double h, Colour top, Colour bottom);
// A ridge of hills along y (waves across the width), filled down to 'bottom' with a gradient.
void Ridge(Painter& p, double w, double y, double amplitude, double waves, double phase, double bottom, Colour top,
           Colour low);
// A soft cloud centred at (cx, cy), 'w' wide; drawn again a width to each side when 'wrap' > 0 so
// that a strip 'wrap' wide tiles without a seam.
void Cloud(Painter& p, double cx, double cy, double w, Colour c, double wrap = 0);

enum class TreeKind { Round, Fir, SnowFir, Palm, Blossom, Birch, Poplar, Maple };
// A tree standing at (x, baseY), 'h' high.
void Tree(Painter& p, double x, double baseY, double h, TreeKind kind);

// Windows in a grid over the box; a share of them lit.
void Windows(Painter& p, double x, double y, double w, double h, int cols, int rows, Colour dark, Colour lit,
             double litShare, uint32_t seed);

// A wooden sign with cream words (7 : 1 on the board); '\n' or '|' are taken as spaces.
void Sign(Painter& p, double x, double y, double w, double h, const std::string& words, bool lit);

// A soft round glow (lamps, neon, light beams).
void Glow(Painter& p, double cx, double cy, double radius, Colour c);

} // namespace mkcontent::world
