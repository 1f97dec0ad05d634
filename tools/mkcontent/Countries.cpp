// The eight country views, their sky strips and the buildings of their places.
#include "tools/mkcontent/Countries.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/WorldKit.h"

namespace mkcontent {

using namespace world;

namespace {

const Colour kGrass = Hex(0x6f9a45), kGrassDark = Hex(0x4c7532), kStone = Hex(0xcbbf9f), kWater = Hex(0x4f7fa6);

// A river between its near (upper) and far (lower) banks, each a poly-line from left to right.
struct RiverCourse {
    std::vector<Pt> near, far;
};
const RiverCourse kEnglandRiver = {{{-210, 468}, {250, 492}, {520, 520}, {800, 548}, {1234, 560}},
                                   {{-210, 516}, {250, 546}, {520, 578}, {800, 606}, {1234, 618}}};
const RiverCourse kGermanRiver = {{{-10, 486}, {300, 498}, {600, 518}, {1040, 545}},
                                  {{-10, 532}, {300, 546}, {600, 566}, {1040, 592}}};
struct Lake {
    double x, y, rx, ry;
};
const Lake kChinaLake = {562, 432, 172, 80};
// India's palms: the foot of each trunk and the tree's height.
struct Palm {
    double x, base, h;
};
const Palm kIndiaPalms[] = {{30, 330, 140}, {100, 340, 140}, {170, 330, 140}, {240, 340, 140}, {960, 360, 170}, {1010, 560, 190}};
// The whole of a palm: its trunk leans right to the crown, whose fronds spread and droop about it.
Area PalmArea(const Palm& palm) {
    const double top = palm.x + palm.h * 0.06;
    return {top - palm.h * 0.42, palm.base - palm.h * 1.12, top + palm.h * 0.42, palm.base};
}
// The feet of Japan's cherry trees: on the hills and the meadow, none in the sky.
const std::vector<Pt> kJapanTrees = {{440, 560}, {711, 185}, {931, 255}, {258, 415}, {40, 585}, {281, 565}, {856, 645}};

// The roads the vehicles drive, as the views pave them.
// England's path from the square down to the landing stage on the river's near bank.
const Road kEnglandPath = {{{600, 470}, {594, 527}}, {{680, 470}, {688, 537}}};
// Germany's road into the village from the right, behind the travel office.
const Road kGermanRoad = {{{690, 329}, {800, 330}, {1100, 365}}, {{690, 341}, {800, 352}, {1100, 387}}};
// Japan's lane from under the bar up between the mission house and the factory to the gate.
const Road kJapanLane = {{{790, 700}, {742, 560}, {712, 480}, {676, 400}, {630, 318}},
                         {{840, 700}, {786, 560}, {750, 480}, {708, 400}, {654, 318}}};
const Road kFrenchBoulevard = {{{360, 420}, {700, 600}, {1040, 740}}, {{410, 408}, {760, 580}, {1040, 690}}};
// Russia's road from the left edge into the distance, where it goes behind the birches.
const Road kRussianRoad = {{{-100, 321}, {246, 301}}, {{-100, 362}, {120, 332}, {262, 303}}};
const Road kUsaAvenue = {{{1040, 392}, {420, 500}, {-60, 580}}, {{1040, 426}, {420, 540}, {-60, 640}}};
// What stands in the open: England's telephone box by the square, Japan's gate.
const Area kTelephoneBox = {460, 368, 484, 416};
const Area kJapanGate = {590, 240, 694, 318};
// The tops of the chimneys the views draw, where their smoke rises.
const Pt kChinaChimney = {166, 214};  // the hill temple's
const Pt kFrenchChimney = {238, 236};  // the cottage's by the supplier
// Germany's houses along the horizon, two of them with a chimney; Russia's wooden houses, three.
constexpr double kGermanHouseLeft = 330, kGermanHouseStep = 60, kGermanHouseFoot = 318;
constexpr int kGermanSmokingHouses[] = {2, 3};
constexpr int kRussianSmokingHouses[] = {3, 6, 10};
double RussianHouseLeft(int i) { return i < 6 ? 10 + i * 55 : 700 + (i - 6) * 55; }
double RussianHouseFoot(int i) { return i < 6 ? 300 + (i % 2) * 6 : 300 + (i % 3) * 12; }
// A chimney on the right slope of a gable roof 'w' wide over the wall's top at 'eaves', 'rise'
// high: its top's middle.
Pt ChimneyOnRoof(double x, double w, double eaves, double rise) {
    const double cx = x + w * 0.7;
    const double slope = eaves - rise + rise * (cx - (x + w / 2)) / (w / 2 + 3);
    return {cx, slope - 10};
}
void DrawChimney(Painter& p, Pt top, double bottom, Colour brick) {
    Rect(p, top.x - 3.5, top.y, 7, bottom - top.y, brick);
    Rect(p, top.x - 4.5, top.y - 1, 9, 3, Mix(brick, Hex(0x000000), 0.35));
}

std::vector<Pt> Shifted(const std::vector<Pt>& line, double dy) {
    std::vector<Pt> out = line;
    for (Pt& q : out) q.y += dy;
    return out;
}

std::vector<Pt> RiverOutline(const RiverCourse& r) {
    std::vector<Pt> all = r.near;
    for (auto it = r.far.rbegin(); it != r.far.rend(); ++it) all.push_back(*it);
    return all;
}

// A house seen from the front: wall, roof, door and windows.
void House(Painter& p, double x, double base, double w, double h, Colour wall, Colour roof, double roofH,
           Colour window) {
    Rect(p, x, base - h, w, h, wall);
    FillPoly(p, {{x - 3, base - h}, {x + w / 2, base - h - roofH}, {x + w + 3, base - h}}, roof);
    Rect(p, x + w * 0.4, base - h * 0.45, w * 0.2, h * 0.45, Mix(wall, Hex(0x000000), 0.5));
    if (h > 18) {
        Rect(p, x + w * 0.12, base - h * 0.8, w * 0.18, h * 0.22, window);
        Rect(p, x + w * 0.7, base - h * 0.8, w * 0.18, h * 0.22, window);
    }
}

// A row of houses along the horizon between x0 and x1.
void Town(Painter& p, double x0, double x1, double base, double scale, Colour wall, Colour roof, Colour window,
          uint32_t seed) {
    Scatter s(seed);
    for (double x = x0; x < x1;) {
        const double w = scale * s.Range(22, 40), h = scale * s.Range(16, 30);
        House(p, x, base, w, h, Mix(wall, Hex(0x000000), s.Range(0, 0.2)), roof, h * 0.5, window);
        x += w + scale * s.Range(2, 8);
    }
}

// A path of flat paving: a band between two poly-lines.
void Band(Painter& p, const std::vector<Pt>& left, const std::vector<Pt>& right, Colour c) {
    std::vector<Pt> all = left;
    for (auto it = right.rbegin(); it != right.rend(); ++it) all.push_back(*it);
    FillPoly(p, all, c);
}

void Grass(Painter& p, double w, double h, double top, Colour c0, Colour c1, uint32_t seed) {
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 0, top, w, h - top);
    p.Gradient(0, top, c0, 0, h, c1);
    p.Fill();
    Scatter s(seed);
    for (int i = 0; i < 260; ++i) {
        // Each draw of the scatter in a statement of its own: the arguments of one call are
        // evaluated in an order the compiler chooses, and so would the blades' lean and shade be.
        const double x = s.Range(0, w), y = s.Range(top + 10, h), len = 3 + (y - top) / 60;
        const double lean = s.Range(-1.5, 1.5), shade = 0.25 * s.Next();
        Line(p, x, y, x + lean, y - len, 1, Mix(c1, Hex(0x000000), shade));
    }
}

void England(Painter& p, double w, double h, bool sky) {
    if (sky) Sky(p, w, 280, Hex(0x7fa6cc), Hex(0xe2ebef));
    Ridge(p, w, 238, 16, 2.2, 0.4, 300, Hex(0x8fa888), Hex(0x7b9a6c));
    // The clock tower and the town along the river's far bank.
    Town(p, 340, 900, 262, 1.0, Hex(0xa4543a), Hex(0x4d4f5c), Hex(0xf3dd9a), 11);
    const double tx = 950;
    Rect(p, tx - 22, 90, 44, 200, Hex(0xc9b27a));
    for (int i = 0; i < 8; ++i) Rect(p, tx - 22 + i * 6, 140, 2, 150, Hex(0xa8925e));
    Rect(p, tx - 28, 100, 56, 58, Hex(0xd8c28a));
    FillEllipse(p, tx, 129, 20, 20, Hex(0xf7f2e0));
    Ellipse(p, tx, 129, 20, 20);
    p.Source(Hex(0x3a2c18));
    p.Stroke(2.5);
    Line(p, tx, 129, tx, 116, 2, Hex(0x1c1c1c));
    Line(p, tx, 129, tx + 9, 133, 2, Hex(0x1c1c1c));
    FillPoly(p, {{tx - 30, 100}, {tx, 34}, {tx + 30, 100}}, Hex(0x4d5a4f));
    Line(p, tx, 34, tx, 18, 2, Hex(0xd9a441));
    Grass(p, w, h, 262, kGrass, kGrassDark, 3);
    // The river comes in from the left below the places and sweeps to the front right, under the
    // factory; the boat sails along it. The path from the square crosses it on a stone bridge.
    const RiverCourse& river = kEnglandRiver;
    Band(p, river.near, river.far, kWater);
    Band(p, Shifted(river.near, 18), Shifted(river.near, 23), Hex(0x8fb5d2, 0.6));
    FillEllipse(p, 640, 410, 230, 68, kStone);
    FillEllipse(p, 640, 410, 200, 52, Hex(0xd8cdb0));
    Band(p, kEnglandPath.left, kEnglandPath.right, kStone);
    // The landing stage the path comes down to, a stone quay along the bank with two bollards.
    Band(p, {{566, 514}, {716, 530}}, {{566, 525}, {716, 540}}, Hex(0xb3a88a));
    Line(p, 566, 525, 716, 540, 2, Hex(0x8d8470));
    for (double bx : {582.0, 700.0}) Rect(p, bx - 3, 512 + (bx - 566) * 0.107 - 6, 6, 8, Hex(0x4a4438));
    // Hedgerows over the far fields and a red telephone box by the square.
    for (int i = 0; i < 4; ++i) {
        const double y = 286 + i * 16;
        Band(p, {{380.0 + i * 10, y}, {1030, y - 6 + i * 3}}, {{380.0 + i * 10, y + 5}, {1030, y - 1 + i * 3}},
             Hex(0x3f6a30, 0.8));
    }
    const Area& box = kTelephoneBox;
    Rect(p, box.x0 + 2, box.y0 + 4, 20, box.y1 - box.y0 - 4, Hex(0xc0281e));
    Rect(p, box.x0 + 5, box.y0 + 12, 14, 18, Hex(0xe8eef2));
    Rect(p, box.x0, box.y0, 24, 6, Hex(0x8a1a14));
    Tree(p, 30, 330, 130, TreeKind::Round);
    Tree(p, 460, 290, 90, TreeKind::Round);
    Tree(p, 720, 300, 70, TreeKind::Round);
    Tree(p, 990, 520, 150, TreeKind::Round);
    Tree(p, 250, 700, 160, TreeKind::Round);
}

void Germany(Painter& p, double w, double h, bool sky) {
    if (sky) Sky(p, w, 300, Hex(0x6d9cd0), Hex(0xdbe7f0));
    Ridge(p, w, 210, 40, 1.3, 2.2, 320, Hex(0x5f7f58), Hex(0x476446));
    // The castle on its hill.
    const double cx = 860, cy = 190;
    FillPoly(p, {{cx - 140, 300}, {cx - 60, cy}, {cx + 70, cy - 6}, {cx + 150, 300}}, Hex(0x587a4e));
    Rect(p, cx - 60, cy - 60, 120, 60, Hex(0xd9d2c3));
    for (int i = 0; i < 3; ++i) {
        const double x = cx - 70 + i * 60;
        Rect(p, x, cy - 100 + (i == 1 ? -20 : 0), 24, 100 + (i == 1 ? 20 : 0), Hex(0xe8e2d6));
        FillPoly(p, {{x - 4, cy - 100 + (i == 1 ? -20 : 0)}, {x + 12, cy - 145 + (i == 1 ? -25 : 0)},
                     {x + 28, cy - 100 + (i == 1 ? -20 : 0)}},
                 Hex(0x8c3a2a));
        Rect(p, x + 8, cy - 80, 8, 12, Hex(0x38424f));
    }
    Rect(p, cx - 52, cy - 40, 104, 6, Hex(0xb9b1a0));
    for (int i = 0; i < 6; ++i) Tree(p, 60 + i * 48, 265 + (i % 2) * 6, 70, TreeKind::Fir);
    for (int i = 0; i < 4; ++i) Tree(p, 560 + i * 50, 270 + (i % 2) * 8, 80, TreeKind::Fir);
    Grass(p, w, h, 280, Hex(0x7ea653), Hex(0x4e7a34), 5);
    // Half-timbered houses, the river and the road along it.
    Scatter s(9);
    for (int i = 0; i < 7; ++i) {
        const double x = kGermanHouseLeft + i * kGermanHouseStep, base = kGermanHouseFoot;
        for (int smoking : kGermanSmokingHouses)
            if (smoking == i) DrawChimney(p, ChimneyOnRoof(x, 40, base - 34, 28), base - 40, Hex(0x6a4a3a));
        House(p, x, base, 40, 34, Hex(0xf1e6cf), Hex(0x9b3b22), 28, Hex(0xf3dd9a));
        Line(p, x, base - 17, x + 40, base - 17, 2, Hex(0x4a2a14));
        Line(p, x + 2, base - 34, x + 18, base - 17, 2, Hex(0x4a2a14));
        Line(p, x + 38, base - 34, x + 22, base - 17, 2, Hex(0x4a2a14));
    }
    // The river runs below the places' signs, where its ripples play.
    Band(p, kGermanRiver.near, kGermanRiver.far, kWater);
    Band(p, Shifted(kGermanRiver.near, 16), Shifted(kGermanRiver.near, 20), Hex(0xa9c7de, 0.6));
    // The road the car drives into the village from the right, behind the travel office.
    Band(p, kGermanRoad.left, kGermanRoad.right, Hex(0x8d877c));
    Tree(p, 40, 640, 180, TreeKind::Round);
    Tree(p, 980, 700, 170, TreeKind::Fir);
    (void)s;
}

void Japan(Painter& p, double w, double h, bool sky) {
    if (sky) Sky(p, w, 300, Hex(0x9cc3e0), Hex(0xf7e3d0));
    // The snow-capped mountain.
    FillPoly(p, {{560, 250}, {820, 70}, {870, 70}, {1100, 250}}, Hex(0x6d7fa3));
    FillPoly(p, {{765, 108}, {820, 70}, {870, 70}, {925, 108}, {900, 118}, {870, 104}, {845, 120}, {815, 104}, {790, 118}},
             Hex(0xf7f9fc));
    Ridge(p, w, 200, 20, 1.6, 1.0, 320, Hex(0x8fb46a), Hex(0x6f9a4c));
    // The pagoda on the left hill.
    const double px = 150;
    for (int i = 0; i < 4; ++i) {
        const double y = 240 - i * 38, wide = 70 - i * 10;
        Rect(p, px - wide * 0.35, y - 28, wide * 0.7, 28, Hex(0xb0362a));
        cairo_t* cr = p.Cr();
        cairo_new_path(cr);
        cairo_move_to(cr, px - wide, y - 22);
        cairo_curve_to(cr, px - wide * 0.6, y - 26, px - wide * 0.3, y - 38, px, y - 40);
        cairo_curve_to(cr, px + wide * 0.3, y - 38, px + wide * 0.6, y - 26, px + wide, y - 22);
        cairo_line_to(cr, px, y - 30);
        cairo_close_path(cr);
        p.Source(Hex(0x2f3338));
        p.Fill();
    }
    Line(p, px, 90, px, 60, 3, Hex(0x2f3338));
    Grass(p, w, h, 270, Hex(0x96bb6a), Hex(0x5e8a40), 7);
    // The lane the bicycle rides, a torii gate and a pond.
    Band(p, kJapanLane.left, kJapanLane.right, Hex(0xd9c9a3));
    // The gate stands in the open between the mission house and the travel office, where no
    // building hides it.
    const Area& gate = kJapanGate;
    Rect(p, gate.x0 + 12, gate.y0 + 8, 8, gate.y1 - gate.y0 - 8, Hex(0xc23b22));
    Rect(p, gate.x1 - 20, gate.y0 + 8, 8, gate.y1 - gate.y0 - 8, Hex(0xc23b22));
    Rect(p, gate.x0, gate.y0, gate.x1 - gate.x0, 9, Hex(0x2f3338));
    Rect(p, gate.x0 + 8, gate.y0 + 18, gate.x1 - gate.x0 - 16, 6, Hex(0xc23b22));
    FillEllipse(p, 700, 640, 120, 40, Hex(0x6aa0c4));
    FillEllipse(p, 690, 634, 80, 22, Hex(0x9cc6e0));
    for (const Pt& base : kJapanTrees) Tree(p, base.x, base.y, 110, TreeKind::Blossom);
}

void Palace(Painter& p, double cx, double base) {
    const Colour white = Hex(0xf4efe6), shade = Hex(0xd7cfc2);
    Rect(p, cx - 130, base - 90, 260, 90, white);
    Rect(p, cx - 130, base - 90, 260, 8, shade);
    // The great arch and the small ones.
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 26, base);
    cairo_line_to(cr, cx - 26, base - 50);
    cairo_curve_to(cr, cx - 26, base - 70, cx, base - 78, cx, base - 82);
    cairo_curve_to(cr, cx, base - 78, cx + 26, base - 70, cx + 26, base - 50);
    cairo_line_to(cr, cx + 26, base);
    cairo_close_path(cr);
    p.Source(Hex(0x8b6d52));
    p.Fill();
    for (int i = -2; i <= 2; ++i)
        if (i != 0) {
            Rect(p, cx + i * 50 - 10, base - 50, 20, 34, Hex(0xa98a6a));
            FillEllipse(p, cx + i * 50, base - 50, 10, 10, Hex(0xa98a6a));
        }
    // The onion dome.
    Rect(p, cx - 40, base - 120, 80, 30, white);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 50, base - 120);
    cairo_curve_to(cr, cx - 80, base - 180, cx - 10, base - 200, cx, base - 230);
    cairo_curve_to(cr, cx + 10, base - 200, cx + 80, base - 180, cx + 50, base - 120);
    cairo_close_path(cr);
    p.Gradient(cx - 60, 0, white, cx + 60, 0, shade);
    p.Fill();
    Line(p, cx, base - 230, cx, base - 250, 3, Hex(0xd9a441));
    for (int side : {-1, 1}) {
        const double mx = cx + side * 150;
        Rect(p, mx - 9, base - 170, 18, 170, white);
        FillEllipse(p, mx, base - 176, 14, 14, shade);
        Line(p, mx, base - 190, mx, base - 200, 2, Hex(0xd9a441));
        for (int sub : {-1, 1}) FillEllipse(p, cx + side * 85 + sub * 18, base - 100, 12, 12, shade);
    }
}

void India(Painter& p, double w, double h, bool sky) {
    if (sky) Sky(p, w, 320, Hex(0xe9a25a), Hex(0xfbe1a6));
    FillEllipse(p, 860, 150, 46, 46, Hex(0xfff2c4));
    Ridge(p, w, 280, 10, 1.8, 0.3, 340, Hex(0xc99a62), Hex(0xb88a52));
    // The palace with its reflecting pool.
    Palace(p, 600, 320);
    Grass(p, w, h, 318, Hex(0xd8b57a), Hex(0xc09256), 13);
    // The palace's walk of red sandstone down to the bazaar.
    Band(p, {{560, 320}, {520, 768}}, {{640, 320}, {680, 768}}, Hex(0xc98a5a));
    for (double y = 340; y < 768; y += 36) Line(p, 560 - (y - 320) * 0.09, y, 640 + (y - 320) * 0.09, y, 1, Hex(0x9a5a3a, 0.5));
    for (const Palm& palm : kIndiaPalms) Tree(p, palm.x, palm.base, palm.h, TreeKind::Palm);
    // A tea stall's rug where the cups steam, and the snake charmer's sand.
    FillEllipse(p, 250, 540, 150, 50, Hex(0xa83a2a));
    FillEllipse(p, 250, 540, 130, 38, Hex(0xc9612e));
    FillEllipse(p, 605, 490, 70, 26, Hex(0xe2c48a));
}

void France(Painter& p, double w, double h, bool sky) {
    if (sky) Sky(p, w, 300, Hex(0x6e9fd6), Hex(0xe8eef5));
    Ridge(p, w, 245, 14, 2.0, 0.9, 310, Hex(0x9cb38a), Hex(0x86a070));
    Town(p, 0, 1024, 282, 1.2, Hex(0xe8dcc0), Hex(0x5d6b84), Hex(0xf3dd9a), 17);
    // The iron lattice tower.
    const double tx = 800, top = 84, base = 290;
    cairo_t* cr = p.Cr();
    const Colour iron = Hex(0x6b5443);
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, tx + side * 4, top + 20);
        cairo_curve_to(cr, tx + side * 12, top + 120, tx + side * 26, top + 180, tx + side * 70, base);
        p.Source(iron);
        p.Stroke(5);
        for (double t = 0.2; t < 1; t += 0.12) {
            const double y = top + 20 + t * (base - top - 20), half = 4 + std::pow(t, 2.4) * 66;
            Line(p, tx - half, y, tx + half, y, 1.5, iron);
            Line(p, tx + side * half, y, tx - side * half * 0.7, y + 14, 1, iron);
        }
    }
    Rect(p, tx - 28, top + 150, 56, 6, iron);
    Rect(p, tx - 16, top + 90, 32, 5, iron);
    FillPoly(p, {{tx - 4, top + 20}, {tx, top}, {tx + 4, top + 20}}, iron);
    FillPoly(p, {{tx - 60, base}, {tx, base - 60}, {tx + 60, base}}, Hex(0x000000, 0.0));
    Grass(p, w, h, 290, Hex(0x8fb45f), Hex(0x5f8a3d), 19);
    // Two apartment houses by the square, geraniums in their window boxes.
    const double blocks[][3] = {{330, 100, 182}, {512, 86, 166}};  // left, roof, the boxes' row
    for (const auto& b : blocks) {
        const double bx = b[0], roof = b[1], boxes = b[2];
        Rect(p, bx, roof, 124, 292 - roof, Hex(0xeadfc6));
        FillPoly(p, {{bx - 4, roof}, {bx + 10, roof - 26}, {bx + 114, roof - 26}, {bx + 128, roof}}, Hex(0x5d6b84));
        for (double wy = roof + 14; wy < 280; wy += 34)
            for (int k = 0; k < 4; ++k) {
                Rect(p, bx + 10 + k * 28, wy, 18, 24, Hex(0x3a4660));
                Rect(p, bx + 7 + k * 28, wy + 24, 24, 3, Hex(0x2a2a2a));
            }
        Rect(p, bx + 4, boxes - 4, 116, 6, Hex(0x2a2a2a));
        Rect(p, bx + 6, boxes - 10, 112, 6, Hex(0x9a5a2a));
    }
    // Lavender rows, the boulevard the cars take, poplars along it.
    for (int i = 0; i < 7; ++i)
        Band(p, {{-10, 560.0 + i * 28}, {330, 470.0 + i * 22}}, {{-10, 572.0 + i * 28}, {330, 480.0 + i * 22}},
             Hex(0x8a6bb8));
    Band(p, kFrenchBoulevard.left, kFrenchBoulevard.right, Hex(0x9a9488));
    Band(p, {{385, 414}, {730, 590}, {1040, 715}}, {{388, 413}, {733, 589}, {1040, 712}}, Hex(0xf2efe6));
    for (int i = 0; i < 5; ++i) Tree(p, 470 + i * 120, 440 + i * 56, 110 + i * 12, TreeKind::Poplar);
    Tree(p, 60, 440, 120, TreeKind::Round);
    // A cottage by the supplier whose chimney smokes.
    DrawChimney(p, kFrenchChimney, 258, Hex(0x9a5a3a));
    House(p, 196, 294, 52, 38, Hex(0xeadfc6), Hex(0x5d6b84), 24, Hex(0x3a4660));
}

void China(Painter& p, double w, double h, bool sky) {
    if (sky) Sky(p, w, 300, Hex(0xa9c6d8), Hex(0xeef1e6));
    // Misty limestone peaks, the wall along the ridge, a pagoda.
    Scatter s(23);
    for (int i = 0; i < 9; ++i) {
        const double x = s.Range(0, w), hh = s.Range(120, 210), wide = s.Range(40, 70);
        cairo_t* cr = p.Cr();
        cairo_new_path(cr);
        cairo_move_to(cr, x - wide, 290);
        cairo_curve_to(cr, x - wide, 290 - hh * 0.8, x - wide * 0.5, 290 - hh, x, 290 - hh);
        cairo_curve_to(cr, x + wide * 0.5, 290 - hh, x + wide, 290 - hh * 0.8, x + wide, 290);
        cairo_close_path(cr);
        p.Gradient(0, 290 - hh, Hex(0x7d9a94), 0, 290, Hex(0xbfd0c6));
        p.Fill();
    }
    Ridge(p, w, 250, 22, 1.5, 2.6, 320, Hex(0x7fa06a), Hex(0x6a8e58));
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    for (double x = 300; x <= 1024; x += 8) cairo_line_to(cr, x, 244 - 20 * std::sin(x / 120) - 8);
    p.Source(Hex(0xb9a98a));
    p.Stroke(6);
    for (double x = 320; x <= 1024; x += 90) {
        const double y = 244 - 20 * std::sin(x / 120) - 8;
        Rect(p, x - 7, y - 14, 14, 14, Hex(0xa89676));
    }
    // The hill temple with its chimney on the left.
    Rect(p, 120, 230, 90, 40, Hex(0xa8322a));
    FillPoly(p, {{100, 232}, {165, 200}, {230, 232}}, Hex(0x2f6a4a));
    Rect(p, kChinaChimney.x - 6, kChinaChimney.y, 12, 18, Hex(0x5a4a3a));
    Grass(p, w, h, 290, Hex(0x8ab35d), Hex(0x5d8a3a), 29);
    // The lake under the waves, clear of the places around it; the pasture of the cow on the right,
    // fenced below the factory's sign; the horses graze on open ground.
    FillEllipse(p, kChinaLake.x, kChinaLake.y, kChinaLake.rx, kChinaLake.ry, Hex(0x4f89a8));
    FillEllipse(p, 552, 424, 128, 52, Hex(0x79acc8));
    FillEllipse(p, 900, 560, 170, 60, Hex(0x9cc46a));
    for (int i = 0; i < 5; ++i) Line(p, 830 + i * 45, 548, 830 + i * 45, 588, 3, Hex(0x7a5a34));
    Line(p, 830, 558, 1010, 558, 2, Hex(0x7a5a34));
    Tree(p, 40, 650, 190, TreeKind::Round);
    Tree(p, 350, 560, 80, TreeKind::Round);
}

void Russia(Painter& p, double w, double h, bool sky) {
    if (sky) Sky(p, w, 330, Hex(0x2b3a66), Hex(0xd69a9a));
    Ridge(p, w, 270, 12, 1.4, 0.7, 340, Hex(0xc9d3e4), Hex(0xb8c3d8));
    // The cathedral with its onion domes.
    const double cx = 600, base = 300;
    const Colour domes[] = {Hex(0x2c7a5a), Hex(0xc23b2a), Hex(0x2c5a8c), Hex(0xd9a441), Hex(0x7a3f8c)};
    const double dx[] = {-90, -45, 0, 45, 90}, dh[] = {90, 120, 160, 120, 90};
    for (int i = 0; i < 5; ++i) {
        const double x = cx + dx[i], top = base - dh[i];
        Rect(p, x - 16, top, 32, dh[i], Hex(0xeee4d4));
        cairo_t* cr = p.Cr();
        cairo_new_path(cr);
        cairo_move_to(cr, x - 18, top);
        cairo_curve_to(cr, x - 34, top - 24, x - 6, top - 36, x, top - 52);
        cairo_curve_to(cr, x + 6, top - 36, x + 34, top - 24, x + 18, top);
        cairo_close_path(cr);
        p.Source(domes[i]);
        p.Fill();
        for (int k = -1; k <= 1; ++k) Line(p, x + k * 8, top - 4, x + k * 3, top - 44, 2, Hex(0xffffff, 0.4));
        Line(p, x, top - 52, x, top - 66, 2, Hex(0xd9a441));
        Line(p, x - 5, top - 61, x + 5, top - 61, 2, Hex(0xd9a441));
    }
    Rect(p, cx - 110, base - 50, 220, 50, Hex(0xb4453a));
    Windows(p, cx - 100, base - 46, 200, 30, 8, 1, Hex(0x3a2a3a), Hex(0xffd98a), 0.7, 31);
    Grass(p, w, h, 300, Hex(0xeef2f8), Hex(0xc9d3e2), 37);
    // The town's wooden houses with lit windows, the road through the snow.
    Scatter s(41);
    // The two left of the birches are left out: the road goes into the distance there.
    for (int i = 0; i < 12; ++i) {
        if (i == 4 || i == 5) continue;
        const double x = RussianHouseLeft(i), base2 = RussianHouseFoot(i);
        for (int smoking : kRussianSmokingHouses)
            if (smoking == i) DrawChimney(p, ChimneyOnRoof(x, 44, base2 - 30, 18), base2 - 36, Hex(0x5a3a2a));
        House(p, x, base2, 44, 30, Hex(0x7a4a2a), Hex(0xe8eef6), 18, Hex(0xffd98a));
    }
    Band(p, kRussianRoad.left, kRussianRoad.right, Hex(0x9aa4b4));
    for (int i = 0; i < 5; ++i) Tree(p, 250 + i * 14, 300 + (i % 2) * 8, 90, TreeKind::Birch);
    Tree(p, 980, 640, 200, TreeKind::SnowFir);
    Tree(p, 40, 720, 220, TreeKind::SnowFir);
    Tree(p, 380, 700, 140, TreeKind::SnowFir);
    for (int i = 0; sky && i < 60; ++i) {
        const double x = s.Range(0, w), y = s.Range(0, 300);
        FillEllipse(p, x, y, 1.5, 1.5, Hex(0xffffff, 0.8));
    }
}

// A brick front at night, 'w' wide from x and from 'top' down to 'base', under a stone cornice,
// with lit windows in a band of its lower part: the wall a neon sign hangs on.
void NightFront(Painter& p, double x, double top, double w, double base, double windowsTop, uint32_t seed) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_rectangle(cr, x, top, w, base - top);
    p.Gradient(x, top, Hex(0x5a3438), x + w, base, Hex(0x3a2228));
    p.Fill();
    for (double y = top + 8; y < base; y += 6) Rect(p, x, y, w, 0.8, Hex(0x000000, 0.18));
    Rect(p, x - 3, top - 4, w + 6, 6, Hex(0x7a6a78));
    Rect(p, x - 3, top + 2, w + 6, 1.5, Hex(0x000000, 0.3));
    if (windowsTop < base - 12)
        Windows(p, x + 6, windowsTop, w - 12, base - windowsTop - 8, int(w / 16), 1, Hex(0x2a1c24), Hex(0xffd98a), 0.7,
                seed);
}

void Usa(Painter& p, double w, double h, bool sky) {
    (void)h;
    if (sky) Sky(p, w, 420, Hex(0x0e1330), Hex(0x4a3a6a));
    // The moon and the stars belong to the sky: the clouds pass in front of them.
    if (sky) {
        FillEllipse(p, 140, 110, 34, 34, Hex(0xf5efd6));
        FillEllipse(p, 154, 102, 30, 30, Hex(0x1a1f44));
    }
    Scatter s(43);
    for (int i = 0; i < 80; ++i) {
        // The stars' draws are made without the sky too: the skyline's buildings come after them.
        const double x = s.Range(0, w), y = s.Range(0, 220), alpha = s.Range(0.4, 0.9);
        if (sky) FillEllipse(p, x, y, 1, 1, Hex(0xffffff, alpha));
    }
    // The skyline: far towers, then near ones with lit windows.
    for (int layer = 0; layer < 2; ++layer) {
        for (double x = -10; x < w;) {
            const double bw = s.Range(40, 80), bh = layer == 0 ? s.Range(120, 260) : s.Range(60, 170);
            const double base = layer == 0 ? 330 : 350;
            const Colour body = layer == 0 ? Hex(0x262a4a) : Hex(0x1b1d33);
            Rect(p, x, base - bh, bw, bh, body);
            if (s.Next() < 0.3) FillPoly(p, {{x + bw * 0.3, base - bh}, {x + bw * 0.5, base - bh - 40}, {x + bw * 0.7, base - bh}}, body);
            Windows(p, x + 4, base - bh + 8, bw - 8, bh - 10, int(bw / 10), int(bh / 14), Hex(0x2e3352),
                    Hex(0xffd98a), layer == 0 ? 0.35 : 0.5, uint32_t(std::lround(x + 100) * 7 + layer));
            x += bw + s.Range(4, 18);
        }
    }
    // The bridge's lights over the bay on the right.
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 700, 330);
    cairo_curve_to(cr, 800, 250, 900, 250, 1030, 330);
    p.Source(Hex(0xb04a4a));
    p.Stroke(3);

    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 340, w, 428);
    p.Gradient(0, 340, Hex(0x3a3050), 0, 768, Hex(0x1c1a28));
    p.Fill();
    // The fronts the neon signs hang on: the arrow over the cellar, the open sign beside the
    // station, the cup on the coffee house beyond the mission house.
    NightFront(p, 38, 286, 100, 400, 400, 1);
    NightFront(p, 884, 262, 84, 396, 350, 2);
    NightFront(p, 590, 354, 64, 446, 446, 3);
    // The avenue the cars drive and its pavement.
    Band(p, kUsaAvenue.left, kUsaAvenue.right, Hex(0x4a4a56));
    Band(p, {{1040, 408}, {420, 518}, {-60, 608}}, {{1040, 411}, {420, 521}, {-60, 612}}, Hex(0xf2d36a));
    Band(p, {{1040, 370}, {420, 470}, {-60, 540}}, {{1040, 392}, {420, 500}, {-60, 580}}, Hex(0x5e5a6a));
    for (int i = 0; i < 8; ++i) {
        const double x = 480 + i * 70, y = 560 + (i % 2) * 40;
        Line(p, x, y, x, y - 60, 3, Hex(0x4a4a5a));
        Glow(p, x, y - 62, 18, Hex(0xffe3a0, 0.8));
    }
    // The diner on the pavement whose front carries the neon word and star.
    Rect(p, 196, 366, 112, 126, Hex(0x3e2630));
    Rect(p, 192, 362, 120, 6, Hex(0x6a4a58));
    Rect(p, 204, 456, 96, 26, Hex(0xffd98a, 0.55));
    Rect(p, 246, 462, 14, 30, Hex(0x20141a));
}

void DrawView(Painter& p, double w, double h, int country, bool sky) {
    switch (country) {
    case 0: England(p, w, h, sky); break;
    case 1: Germany(p, w, h, sky); break;
    case 2: Japan(p, w, h, sky); break;
    case 3: India(p, w, h, sky); break;
    case 4: France(p, w, h, sky); break;
    case 5: China(p, w, h, sky); break;
    case 6: Russia(p, w, h, sky); break;
    default: Usa(p, w, h, sky); break;
    }
}

// How the buildings of a country look.
struct Architecture {
    Colour wall, roof, trim;
    int roof_kind;  // 0 gable, 1 steep timbered, 2 curved eaves, 3 dome, 4 mansard, 5 tiled eaves, 6 log, 7 flat
    bool night;
};

Architecture ArchitectureOf(int country) {
    switch (country) {
    case 0: return {Hex(0xa4543a), Hex(0x4d4f5c), Hex(0xe8dcc0), 0, false};
    case 1: return {Hex(0xf1e6cf), Hex(0x9b3b22), Hex(0x4a2a14), 1, false};
    case 2: return {Hex(0xe9dcc0), Hex(0x2f3338), Hex(0x7a3a22), 2, false};
    case 3: return {Hex(0xf4efe6), Hex(0xe0a84a), Hex(0xb0443a), 3, false};
    case 4: return {Hex(0xe8dcc0), Hex(0x5d6b84), Hex(0x3a4660), 4, false};
    case 5: return {Hex(0xb0362a), Hex(0x2f6a4a), Hex(0xe0b040), 5, false};
    case 6: return {Hex(0x8a5a32), Hex(0x2c7a5a), Hex(0xe8eef6), 6, false};
    default: return {Hex(0x8a4a3a), Hex(0x3a3a48), Hex(0xe8dcc0), 7, true};
    }
}

void Roof(Painter& p, const Architecture& a, double x, double top, double w, double h) {
    cairo_t* cr = p.Cr();
    switch (a.roof_kind) {
    case 2:
    case 5:
        cairo_new_path(cr);
        cairo_move_to(cr, x - 12, top + h);
        cairo_curve_to(cr, x, top + h - 4, x + w * 0.2, top + 4, x + w * 0.3, top);
        cairo_line_to(cr, x + w * 0.7, top);
        cairo_curve_to(cr, x + w * 0.8, top + 4, x + w, top + h - 4, x + w + 12, top + h);
        cairo_close_path(cr);
        p.Source(a.roof);
        p.Fill();
        Rect(p, x + w * 0.28, top - 3, w * 0.44, 4, a.roof_kind == 5 ? a.trim : Mix(a.roof, Hex(0x000000), 0.3));
        break;
    case 3:
        FillEllipse(p, x + w / 2, top + h, w * 0.3, h * 1.1, a.roof);
        Rect(p, x, top + h - 4, w, 5, a.trim);
        Line(p, x + w / 2, top + h - h * 1.1, x + w / 2, top - 8, 2, style::kGold);
        break;
    case 4:
        FillPoly(p, {{x - 4, top + h}, {x + 8, top}, {x + w - 8, top}, {x + w + 4, top + h}}, a.roof);
        for (double dx = 18; dx < w - 10; dx += 28) Rect(p, x + dx, top + h * 0.3, 10, h * 0.5, Hex(0xf3f0e8));
        break;
    case 6: {
        FillPoly(p, {{x - 6, top + h}, {x + w / 2, top}, {x + w + 6, top + h}}, Hex(0xe8eef6));
        const double cx = x + w / 2;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 10, top + 6);
        cairo_curve_to(cr, cx - 20, top - 8, cx - 4, top - 14, cx, top - 24);
        cairo_curve_to(cr, cx + 4, top - 14, cx + 20, top - 8, cx + 10, top + 6);
        cairo_close_path(cr);
        p.Source(a.roof);
        p.Fill();
        break;
    }
    case 7:
        Rect(p, x - 4, top + h - 8, w + 8, 8, a.roof);
        break;
    default:
        FillPoly(p, {{x - 8, top + h}, {x + w / 2, top - (a.roof_kind == 1 ? 10 : 0)}, {x + w + 8, top + h}}, a.roof);
        break;
    }
}

void Barrel(Painter& p, double x, double y, double r) {
    FillEllipse(p, x, y, r * 0.8, r, Hex(0x8a5a2a));
    Line(p, x - r * 0.8, y - r * 0.4, x + r * 0.8, y - r * 0.4, 1.5, Hex(0x3a2a1a));
    Line(p, x - r * 0.8, y + r * 0.4, x + r * 0.8, y + r * 0.4, 1.5, Hex(0x3a2a1a));
}

} // namespace

Ground GroundOf(int country) {
    // Where each view's grass begins (the ground under the sky and the far hills).
    // Japan's meadow rises into hills whose tops, at 180, carry trees of their own; China's horses
    // graze on its far ridge.
    static const double kHorizon[kCountries] = {262, 280, 180, 318, 290, 235, 300, 350};
    Ground g;
    if (country < 0 || country >= kCountries) return g;
    g.horizon = kHorizon[country];
    if (country == 0) g.water.push_back(RiverOutline(kEnglandRiver));
    if (country == 0) g.landmarks.push_back(kTelephoneBox);
    if (country == 2) g.landmarks.push_back(kJapanGate);
    if (country == 1) g.water.push_back(RiverOutline(kGermanRiver));
    if (country == 2) g.trees = kJapanTrees;
    const Road* const roads[kCountries] = {&kEnglandPath,     &kGermanRoad, &kJapanLane,   nullptr,
                                           &kFrenchBoulevard, nullptr,      &kRussianRoad, &kUsaAvenue};
    if (roads[country] != nullptr) g.roads.push_back(*roads[country]);
    if (country == 1)
        for (int i : kGermanSmokingHouses)
            g.chimneys.push_back(ChimneyOnRoof(kGermanHouseLeft + i * kGermanHouseStep, 40, kGermanHouseFoot - 34, 28));
    if (country == 4) g.chimneys.push_back(kFrenchChimney);
    if (country == 5) g.chimneys.push_back(kChinaChimney);
    if (country == 6)
        for (int i : kRussianSmokingHouses) g.chimneys.push_back(ChimneyOnRoof(RussianHouseLeft(i), 44, RussianHouseFoot(i) - 30, 18));
    // The buildings, as the views draw them (a row of houses as one box over its tallest roofs).
    switch (country) {
    case 0:
        g.buildings = {{337, 217, 943, 262}, {920, 18, 980, 290}};  // the town, the clock tower
        break;
    case 1:
        g.buildings.push_back({786, 20, 938, 190});  // the castle
        for (int i = 0; i < 7; ++i) {
            const double x = kGermanHouseLeft + i * kGermanHouseStep;
            double top = kGermanHouseFoot - 62;
            for (int smoking : kGermanSmokingHouses)
                if (smoking == i) top = std::min(top, ChimneyOnRoof(x, 40, kGermanHouseFoot - 34, 28).y - 1);
            g.buildings.push_back({x - 3, top, x + 43, kGermanHouseFoot});
        }
        break;
    case 2:
        g.buildings.push_back({80, 60, 220, 240});  // the pagoda
        break;
    case 3:
        // The palace's hall with its small domes, its great dome and the two minarets.
        g.buildings = {{470, 208, 730, 320}, {542, 68, 658, 230}, {441, 118, 459, 320}, {741, 118, 759, 320}};
        for (const Palm& palm : kIndiaPalms) g.canopies.push_back(PalmArea(palm));
        break;
    case 4:
        // The town, the lattice tower, the two apartment houses and the cottage.
        g.buildings = {{-3, 228, 1075, 282}, {730, 84, 870, 290}, {326, 74, 458, 292}, {508, 60, 640, 292}, {193, 232, 251, 294}};
        break;
    case 5:
        g.buildings.push_back({100, 200, 230, 270});  // the hill temple
        break;
    case 6:
        g.buildings.push_back({476, 74, 724, 300});  // the cathedral
        for (int i = 0; i < 12; ++i) {
            if (i == 4 || i == 5) continue;
            const double x = RussianHouseLeft(i), foot = RussianHouseFoot(i);
            double top = foot - 48;
            for (int smoking : kRussianSmokingHouses)
                if (smoking == i) top = std::min(top, ChimneyOnRoof(x, 44, foot - 30, 18).y - 1);
            g.buildings.push_back({x - 3, top, x + 47, foot});
        }
        break;
    default:
        // The skyline, the three fronts the neon signs hang on and the diner.
        g.buildings = {{-10, 30, 1034, 350}, {35, 282, 141, 400}, {881, 258, 971, 396}, {587, 350, 657, 446}, {192, 362, 312, 492}};
        break;
    }
    if (country == 5) {
        std::vector<Pt> lake;
        for (int i = 0; i < 48; ++i)
            lake.push_back({kChinaLake.x + kChinaLake.rx * std::cos(i * 6.283185307 / 48), kChinaLake.y + kChinaLake.ry * std::sin(i * 6.283185307 / 48)});
        g.water.push_back(lake);
    }
    return g;
}

void DrawCountryView(Painter& p, const Cel& cel, int country) { DrawView(p, cel.w, cel.h, country, true); }

void DrawSkyline(Painter& p, const Cel& cel, int country) {
    // The view as it is, through the view drawn without its sky: each pixel keeps the colour the
    // view gives it and is as opaque as what stands there. Laid over the view it changes nothing;
    // laid over the clouds it puts the buildings back in front of them.
    const int w = int(cel.w), h = int(cel.h);
    Painter whole(w, h), standing(w, h);
    DrawView(whole, cel.w, kViewHeight, country, true);
    DrawView(standing, cel.w, kViewHeight, country, false);
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_set_source_surface(cr, cairo_get_target(whole.Cr()), 0, 0);
    cairo_mask_surface(cr, cairo_get_target(standing.Cr()), 0, 0);
    cairo_restore(cr);
}

void DrawSkyStrip(Painter& p, const Cel& cel, int country) {
    // Clouds drawn a strip's width to each side as well, so that the right edge runs on into the
    // left one as the strip scrolls.
    Scatter s(101 + country);
    const bool night = country == 7, dusk = country == 6;
    const Colour white = night ? Hex(0x5a5a80, 0.55) : dusk ? Hex(0xf0d0d8, 0.7) : Hex(0xffffff, 0.85);
    const int count = 6;
    for (int i = 0; i < count; ++i) {
        const double x = (i + s.Range(0.1, 0.9)) * cel.w / count, y = s.Range(35, cel.h - 55);
        Cloud(p, x, y, s.Range(90, 170), white, cel.w);
    }
}

bool PlaceByName(const std::string& name, Place* place) {
    static const char* const kNames[] = {"cellar", "supplier", "mission", "travel", "factory"};
    for (int i = 0; i < 5; ++i)
        if (name == kNames[i]) {
            *place = static_cast<Place>(i);
            return true;
        }
    return false;
}

namespace {

// The measures of a place's building in its button: the wall from 'kWallLeft' across the width
// less twice that, down to 'kWallFoot', its top by the place, and the roof's height over it.
constexpr double kWallLeft = 22, kWallFoot = 106;

double WallTop(Place place) {
    switch (place) {
    case Place::Cellar: return 64;
    case Place::Mission: return 40;
    case Place::Factory: return 50;
    default: return 52;
    }
}

double RoofHeight(Place place) {
    switch (place) {
    case Place::Supplier:
    case Place::Mission: return 24;
    case Place::Factory: return 16;
    default: return 22;
    }
}

// How far the highest point of a roof of the kind (its apex, spire or onion) rises over the top
// of a roof 'h' high (a flat roof lies below it).
double RoofRise(int kind, double h) {
    switch (kind) {
    case 1: return 10;
    case 2:
    case 5: return 3;
    case 3: return 8;
    case 6: return 24;
    case 7: return 8 - h;
    default: return 0;
    }
}

} // namespace

Building BuildingOf(int country, Place place, double width) {
    const Architecture a = ArchitectureOf(country);
    const double x = kWallLeft, bw = width - 2 * kWallLeft, top = WallTop(place), h = RoofHeight(place);
    Building b;
    b.wall = {x, top, x + bw, kWallFoot};
    b.sign = {2, kWallFoot, width - 2, 140};
    if (place == Place::Factory) {
        b.roof = {x, top - h, x + bw, top};
        b.chimney = {x + bw - 24, top - 48, x + bw - 6, top};
        b.chimneyTop = {x + bw - 15, top - 48};
    } else {
        b.roof = {x - 12, top - h - RoofRise(a.roof_kind, h), x + bw + 12, top};
    }
    if (place == Place::Mission) b.flag = {x + bw - 9, top - 34, x + bw + 14, top};
    const double mid = width / 2;
    switch (place) {
    case Place::Cellar: b.door = {mid - 18, kWallFoot - 40, mid + 18, kWallFoot}; break;
    case Place::Supplier: b.door = {x + bw - 28, top + 18, x + bw - 8, kWallFoot}; break;
    case Place::Mission: b.door = {mid - 12, kWallFoot - 30, mid + 12, kWallFoot}; break;
    case Place::Travel: b.door = {mid - 16, kWallFoot - 32, mid + 16, kWallFoot}; break;
    case Place::Factory: b.door = {mid - 16, kWallFoot - 30, mid + 16, kWallFoot}; break;
    }
    return b;
}

void DrawPlaceButton(Painter& p, const Cel& cel, int country, Place place, const std::string& words, bool hover) {
    Architecture a = ArchitectureOf(country);
    const Colour accent = style::kCountryAccent[country];
    const double w = cel.w, x = kWallLeft, bw = w - 2 * kWallLeft, base = kWallFoot;
    if (hover) Glow(p, w / 2, 66, 78, Hex(0xffe08a, 0.65));
    // Ground under the building.
    FillEllipse(p, w / 2, base + 2, bw * 0.62, 8, Hex(0x000000, 0.25));
    const double top = WallTop(place);
    const Colour wall = hover ? Mix(a.wall, Hex(0xffffff), 0.18) : a.wall;
    Rect(p, x, top, bw, base - top, wall);
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), x, top, bw, base - top);
    p.Source(style::kWoodDark);
    p.Stroke(1.5);
    if (a.roof_kind == 6) {
        // Log walls: a seam between the logs and their round ends standing out at the corners.
        const Colour seam = Mix(wall, Hex(0x000000), 0.4), end = Mix(wall, Hex(0xffe0b0), 0.35);
        for (double y = top + 8; y < base - 1; y += 8) Line(p, x, y, x + bw, y, 1.2, seam);
        for (double y = top + 4; y < base; y += 8) {
            FillEllipse(p, x - 1, y, 3.5, 3.8, end);
            FillEllipse(p, x + bw + 1, y, 3.5, 3.8, end);
        }
    }
    // The windows are lit at night and at the winter dusk of the log houses.
    const Colour window = a.night || hover || a.roof_kind == 6 ? Hex(0xffd98a) : Hex(0x3a4a5e);
    switch (place) {
    case Place::Cellar: {
        Roof(p, a, x, top - RoofHeight(place), bw, RoofHeight(place));
        // The arched door down to the cellar and the barrels beside it.
        ArchPath(p, w / 2, base, 18, base - 22);
        p.Source(Hex(0x3a2412));
        p.Fill();
        for (int i = 0; i < 3; ++i) Line(p, w / 2 - 12 + i * 12, base - 36, w / 2 - 12 + i * 12, base, 1.5, Hex(0x6e3b17));
        Barrel(p, x + 12, base - 9, 10);
        Barrel(p, x + 30, base - 9, 10);
        Barrel(p, x + bw - 14, base - 9, 10);
        Barrel(p, x + bw - 22, base - 25, 9);
        break;
    }
    case Place::Supplier: {
        Roof(p, a, x, top - RoofHeight(place), bw, RoofHeight(place));
        // The shop window under a striped awning, crates by the door.
        Rect(p, x + 8, top + 22, bw * 0.55, 28, Hex(0xdfe8ee));
        for (int i = 0; i < 4; ++i) FillEllipse(p, x + 18 + i * 14, top + 42, 5, 7, style::kCountryAccent[(country + i) % 8]);
        Rect(p, x + bw - 28, top + 18, 20, base - top - 18, Hex(0x4a2a14));
        for (int i = 0; i < 8; ++i)
            FillPoly(p, {{x - 4 + i * (bw + 8) / 8, top + 6}, {x - 4 + (i + 1) * (bw + 8) / 8, top + 6},
                         {x - 4 + (i + 1) * (bw + 8) / 8, top + 18}, {x - 4 + i * (bw + 8) / 8, top + 18}},
                     i % 2 ? style::kCream : accent);
        Rect(p, x - 6, base - 14, 16, 14, Hex(0xb08850));
        Rect(p, x + bw - 6, base - 12, 14, 12, Hex(0xb08850));
        break;
    }
    case Place::Mission: {
        Roof(p, a, x, top - RoofHeight(place), bw, RoofHeight(place));
        // A round window, a porch and the house's flag.
        FillEllipse(p, w / 2, top + 16, 9, 9, window);
        Rect(p, w / 2 - 12, base - 30, 24, 30, Hex(0x5a3218));
        Rect(p, w / 2 - 20, base - 34, 40, 5, a.trim);
        Rect(p, x + 8, top + 34, 18, 18, window);
        Rect(p, x + bw - 26, top + 34, 18, 18, window);
        Line(p, x + bw - 8, top, x + bw - 8, top - 34, 2, Hex(0x3a2412));
        FillPoly(p, {{x + bw - 8, top - 34}, {x + bw + 14, top - 28}, {x + bw - 8, top - 22}}, accent);
        break;
    }
    case Place::Travel: {
        Roof(p, a, x, top - RoofHeight(place), bw, RoofHeight(place));
        // The station's clock, its gate and the rails in front.
        FillEllipse(p, w / 2, top + 14, 11, 11, style::kPorcelain);
        Ellipse(p, w / 2, top + 14, 11, 11);
        p.Source(style::kWoodDark);
        p.Stroke(1.5);
        Line(p, w / 2, top + 14, w / 2, top + 6, 1.5, style::kWoodDark);
        Line(p, w / 2, top + 14, w / 2 + 6, top + 16, 1.5, style::kWoodDark);
        ArchPath(p, w / 2, base, 16, base - 16);
        p.Source(Hex(0x3a2412));
        p.Fill();
        Rect(p, x + 6, top + 30, 16, 16, window);
        Rect(p, x + bw - 22, top + 30, 16, 16, window);
        Line(p, 6, base + 1, w - 6, base + 1, 2, Hex(0x5a5a5a));
        for (double t = 10; t < w - 6; t += 12) Line(p, t, base - 1, t + 4, base + 4, 2, Hex(0x6e3b17));
        break;
    }
    case Place::Factory: {
        // A saw-tooth roof, a tall chimney and the kiln's glow in the windows.
        for (int i = 0; i < 4; ++i)
            FillPoly(p, {{x + i * bw / 4, top}, {x + i * bw / 4, top - 16}, {x + (i + 1) * bw / 4, top}}, a.roof);
        Rect(p, x + bw - 22, top - 44, 14, 44, Hex(0x8a3a2a));
        Rect(p, x + bw - 24, top - 48, 18, 6, Hex(0x5a2a1a));  // the chimney's top, where its smoke rises
        Windows(p, x + 4, top + 8, bw - 8, 24, 5, 1, Hex(0x3a4a5e), Hex(0xffb060), hover ? 1.0 : 0.6, 7);
        Rect(p, w / 2 - 16, base - 30, 32, 30, Hex(0x4a3a2a));
        for (int i = 0; i < 4; ++i) Line(p, w / 2 - 16, base - 24 + i * 7, w / 2 + 16, base - 24 + i * 7, 1, Hex(0x2a1a0a));
        break;
    }
    }
    if (a.roof_kind == 1 && place != Place::Factory) {
        Line(p, x, top + 20, x + bw, top + 20, 2, a.trim);
        Line(p, x + 4, top, x + 20, top + 20, 2, a.trim);
        Line(p, x + bw - 4, top, x + bw - 20, top + 20, 2, a.trim);
    }
    Sign(p, 6, 110, w - 12, 27, words, hover);
}

} // namespace mkcontent
