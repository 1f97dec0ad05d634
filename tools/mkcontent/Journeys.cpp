// The world map, the travel animation and the places' rooms.
#include "tools/mkcontent/Journeys.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/mkcontent/Ornaments.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/WorldKit.h"

namespace mkcontent {

using namespace world;
using namespace style;

namespace {

// A coast drawn as a smooth closed curve through the points.
void Land(Painter& p, const std::vector<Pt>& pts, Colour fill) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % n];
        const Pt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        if (i == 0) cairo_move_to(cr, (pts[n - 1].x + a.x) / 2, (pts[n - 1].y + a.y) / 2);
        cairo_curve_to(cr, a.x, a.y, a.x, a.y, mid.x, mid.y);
    }
    cairo_close_path(cr);
    cairo_path_t* path = cairo_copy_path(cr);
    p.Source(Hex(0xffffff, 0.35));
    p.Stroke(10);
    cairo_append_path(cr, path);
    p.Source(fill);
    p.Fill(true);
    p.Source(Hex(0x6a4a24));
    p.Stroke(2);
    cairo_path_destroy(path);
}

void CompassRose(Painter& p, double cx, double cy, double r) {
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4 - M_PI / 2, len = k % 2 ? r * 0.55 : r;
        const double side = 0.22;
        FillPoly(p, {{cx + std::cos(a) * len, cy + std::sin(a) * len}, {cx + std::cos(a + side) * r * 0.2, cy + std::sin(a + side) * r * 0.2},
                     {cx, cy}},
                 k % 2 ? kGoldDark : kRed);
        FillPoly(p, {{cx + std::cos(a) * len, cy + std::sin(a) * len}, {cx + std::cos(a - side) * r * 0.2, cy + std::sin(a - side) * r * 0.2},
                     {cx, cy}},
                 k % 2 ? kGold : Hex(0xc9503a));
    }
    Ellipse(p, cx, cy, r * 1.05, r * 1.05);
    p.Source(kGoldDark);
    p.Stroke(1.5);
    TextStyle ts;
    ts.family = kSerif;
    ts.bold = true;
    ts.size = 16;
    ts.ink = kInk;
    p.Text(cx - 12, cy - r - 26, 24, 20, "N", ts);
}

// The shared route lines between the countries' harbours, dashed.
void Route(Painter& p, Pt a, Pt b, double bend) {
    cairo_t* cr = p.Cr();
    const double dashes[] = {6, 6};
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_curve_to(cr, (a.x * 2 + b.x) / 3, (a.y * 2 + b.y) / 3 - bend, (a.x + b.x * 2) / 3, (a.y + b.y * 2) / 3 - bend,
                   b.x, b.y);
    cairo_set_dash(cr, dashes, 2, 0);
    p.Source(Hex(0x9e2a1f, 0.55));
    p.Stroke(2);
    cairo_set_dash(cr, nullptr, 0, 0);
}

void Grid(Painter& p, double w, double h) {
    for (double x = 64; x < w; x += 128) Line(p, x, 0, x, h, 1, Hex(0x8a6a3a, 0.18));
    for (double y = 64; y < h; y += 128) Line(p, 0, y, w, y, 1, Hex(0x8a6a3a, 0.18));
}

void Train(Painter& p, double w, double h) {
    // A steam engine pulling two coaches to the left, along its rails.
    const double base = h - 10;
    Rect(p, 0, base + 2, w, 3, Hex(0x5a5a5a));
    for (double x = 6; x < w; x += 16) Rect(p, x, base + 5, 8, 4, Hex(0x6e3b17));
    // Engine.
    Rect(p, 20, base - 52, 90, 34, Hex(0x2a2a30));
    FillEllipse(p, 20, base - 35, 10, 17, Hex(0x3a3a44));
    Rect(p, 90, base - 78, 56, 60, Hex(0x7a1f1a));
    Rect(p, 96, base - 70, 22, 18, Hex(0xffd98a));
    Rect(p, 86, base - 84, 66, 8, Hex(0x2a2a30));
    const Pt mouth = TrainChimneyMouth(h);
    Rect(p, mouth.x - 8, mouth.y + 6, 16, 28, Hex(0x2a2a30));
    Rect(p, mouth.x - 12, mouth.y, 24, 7, Hex(0x2a2a30));
    Rect(p, 62, base - 64, 12, 12, kGold);
    FillPoly(p, {{0, base - 2}, {20, base - 18}, {20, base - 2}}, Hex(0x9e2a1f));
    for (double wx : {40.0, 72.0, 120.0}) {
        FillEllipse(p, wx, base - 12, 13, 13, Hex(0x1e1e22));
        FillEllipse(p, wx, base - 12, 5, 5, Hex(0xb0362a));
    }
    Line(p, 40, base - 12, 120, base - 12, 3, Hex(0xb0b0b8));
    // Coaches.
    for (int k = 0; k < 2; ++k) {
        const double x = 160 + k * 120;
        Rect(p, x, base - 70, 112, 50, Hex(0x3f6a3a));
        Rect(p, x - 2, base - 76, 116, 8, Hex(0x2a2a30));
        Rect(p, x, base - 30, 112, 4, kGold);
        for (int wdw = 0; wdw < 4; ++wdw) Rect(p, x + 8 + wdw * 26, base - 62, 18, 18, Hex(0xffd98a));
        for (double wx : {x + 20, x + 92}) FillEllipse(p, wx, base - 12, 10, 10, Hex(0x1e1e22));
        Rect(p, x - 8, base - 30, 8, 4, Hex(0x2a2a30));
    }
}

void Steam(Painter& p, const Cel& c) {
    // The engine letting off steam at the station: each puff leaves the chimney's mouth, swells,
    // rises and trails back over the cab, and fades out well inside the cel, which the game draws
    // over the standing train.
    const Pt mouth = SteamSource();
    const double t = double(c.index) / c.count;
    for (int k = 0; k < 5; ++k) {
        const double u = std::fmod(t + k / 5.0, 1.0);
        const double rx = 5 + u * 15, ry = 4 + u * 7;
        FillEllipse(p, mouth.x + u * 48 + std::sin(k * 2.0) * 3 * u, mouth.y - ry - u * 6, rx, ry,
                    Hex(0xf2f2f4, 0.85 * (1 - u * 0.85)));
    }
}

void Streak(Painter& p, const Cel& c) {
    cairo_t* cr = p.Cr();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, c.w, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, c.h * 0.3, c.w, c.h * 0.4);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void Signal(Painter& p, const Cel& c) {
    // The station's signal post and lamp; the lamp swings from red to green through the cels.
    const double x = c.w * 0.5;
    Rect(p, 0, c.h - 20, c.w, 20, Hex(0x8a8478));
    Rect(p, 0, c.h - 22, c.w, 3, Hex(0xf2efe6));
    Rect(p, x - 4, 20, 8, c.h - 40, Hex(0x3a3a44));
    Rect(p, x - 18, 24, 36, 60, Hex(0x2a2a30));
    const bool go = c.index >= c.count / 2;
    FillEllipse(p, x, 40, 10, 10, go ? Hex(0x3a2020) : Hex(0xff4030));
    FillEllipse(p, x, 68, 10, 10, go ? Hex(0x40ff70) : Hex(0x203a24));
    Glow(p, x, go ? 68 : 40, 26, go ? Hex(0x40ff70, 0.5) : Hex(0xff4030, 0.5));
    const double arm = go ? -0.5 : 0;
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_translate(cr, x, 96);
    cairo_rotate(cr, arm);
    Rect(p, 0, -5, 60, 10, Hex(0xb0362a));
    Rect(p, 44, -5, 8, 10, Hex(0xf2efe6));
    cairo_restore(cr);
}

void Ship(Painter& p, const Cel& c) {
    // A steamship heading left over the waves: it pitches and its smoke trails through the cels.
    const double t = double(c.index) / c.count * 2 * M_PI, w = c.w, h = c.h;
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.7);
    cairo_rotate(cr, std::sin(t) * 0.03);
    cairo_translate(cr, -w / 2, -h * 0.7 + std::sin(t) * 2);
    FillPoly(p, {{w * 0.04, h * 0.58}, {w * 0.96, h * 0.58}, {w * 0.9, h * 0.8}, {w * 0.12, h * 0.8}}, Hex(0x23252e));
    Rect(p, w * 0.1, h * 0.76, w * 0.8, 4, Hex(0x9e2a1f));
    Rect(p, w * 0.22, h * 0.44, w * 0.58, h * 0.14, Hex(0xf2efe6));
    Rect(p, w * 0.32, h * 0.34, w * 0.36, h * 0.1, Hex(0xf2efe6));
    for (double x = 0.26; x < 0.78; x += 0.06) FillEllipse(p, w * x, h * 0.51, 2.5, 2.5, Hex(0x2c3a5a));
    for (double fx : {0.42, 0.58}) {
        Rect(p, w * fx, h * 0.16, w * 0.07, h * 0.18, Hex(0xc9503a));
        Rect(p, w * fx, h * 0.16, w * 0.07, h * 0.04, Hex(0x23252e));
    }
    cairo_restore(cr);
    for (int k = 0; k < 4; ++k) {
        const double u = std::fmod(double(c.index) / c.count + k / 4.0, 1.0);
        FillEllipse(p, w * 0.5 + u * w * 0.45, h * 0.14 - u * h * 0.08, 6 + u * 14, 5 + u * 8, Hex(0x9a9aa4, 0.7 * (1 - u)));
    }
    for (double x = 0; x < w; x += 4) {
        const double y = h * 0.8 + std::sin(x / 14 + t) * 3;
        Line(p, x, y, x + 4, h * 0.8 + std::sin((x + 4) / 14 + t) * 3, 3, Hex(0xffffff, 0.8));
    }
}

void Sea(Painter& p, const Cel& c) {
    // Rolling waves in the corner and a gull over them.
    const double t = double(c.index) / c.count * 2 * M_PI;
    for (int row = 0; row < 4; ++row) {
        cairo_t* cr = p.Cr();
        const double y0 = c.h * (0.45 + row * 0.15);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, c.h);
        for (double x = 0; x <= c.w; x += 4) cairo_line_to(cr, x, y0 + std::sin(x / 18 + t + row * 1.3) * 5);
        cairo_line_to(cr, c.w, c.h);
        cairo_close_path(cr);
        p.Source(Mix(Hex(0x4f89b8), Hex(0x23507a), row / 3.0));
        p.Fill();
    }
    const double gy = c.h * 0.25 + std::sin(t) * 6, lift = std::sin(t * 2);
    Line(p, c.w * 0.45, gy, c.w * 0.35, gy - 8 * lift, 2, Hex(0xf2f2f4));
    Line(p, c.w * 0.45, gy, c.w * 0.55, gy - 8 * lift, 2, Hex(0xf2f2f4));
    // The waves fade out towards the map's middle: the corner shows no edge of the picture.
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, c.w * 0.6, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source(cr, fade);
    cairo_paint(cr);
    cairo_pattern_destroy(fade);
    cairo_restore(cr);
}

void Propliner(Painter& p, const Cel& c) {
    const double w = c.w, h = c.h, y = h * 0.5;
    FillEllipse(p, w * 0.48, y, w * 0.42, h * 0.13, Hex(0xd8dce4));
    FillPoly(p, {{w * 0.76, y - h * 0.06}, {w * 0.86, y - h * 0.42}, {w * 0.93, y - h * 0.42}, {w * 0.92, y}}, kRed);
    FillPoly(p, {{w * 0.38, y}, {w * 0.56, y}, {w * 0.66, y + h * 0.42}, {w * 0.58, y + h * 0.42}}, Hex(0xb8bcc6));
    FillPoly(p, {{w * 0.38, y}, {w * 0.54, y}, {w * 0.6, y - h * 0.3}, {w * 0.54, y - h * 0.3}}, Hex(0xc8ccd4));
    Rect(p, w * 0.1, y - 2, w * 0.72, 4, kCobalt);
    for (double wx = 0.16; wx < 0.72; wx += 0.05) Rect(p, w * wx, y - h * 0.07, 4, 4, Hex(0x2c3a5a));
    FillEllipse(p, w * 0.07, y, 3, h * 0.3, Hex(0x6a6a74, 0.5));
}

void Shelf(Painter& p, double x, double y, double w) {
    Rect(p, x, y, w, 10, kWoodLight);
    Rect(p, x, y + 10, w, 4, kWoodDark);
}

// The trading house's rooms share one build, the same in every country: lime-washed walls
// between timber posts under a beam, so that no room reads as one country's.
const Colour kPlaster = Hex(0xd9ccb0), kPlasterShade = Hex(0xc4b494), kTimber = Hex(0x5e3e24);

void PlasterWall(Painter& p, double w, double top, double bottom, uint32_t seed) {
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 0, top, w, bottom - top);
    p.Gradient(0, top, kPlaster, 0, bottom, kPlasterShade);
    p.Fill();
    // The wash's faint clouding.
    Scatter s(seed);
    for (int i = 0; i < 60; ++i) {
        // The draws in statements of their own: a call's arguments are taken in no fixed order.
        const double x = s.Range(0, w), y = s.Range(top, bottom), rx = s.Range(20, 60), ry = s.Range(10, 30);
        FillEllipse(p, x, y, rx, ry, Hex(0xbfae8c, 0.12));
    }
}

void Timbers(Painter& p, double w, double beam, double bottom, double every) {
    for (double x = every / 2; x < w; x += every) {
        Rect(p, x - 11, beam, 22, bottom - beam, kTimber);
        Rect(p, x - 11, beam, 5, bottom - beam, Hex(0x7a5434));
    }
    Rect(p, 0, beam - 26, w, 26, kTimber);
    Rect(p, 0, beam - 26, w, 5, Hex(0x7a5434));
}

void BoardFloor(Painter& p, double w, double h, double top) {
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 0, top, w, h - top);
    p.Gradient(0, top, Hex(0x8a6440), 0, h, Hex(0x4e3420));
    p.Fill();
    for (double y = top + 18; y < h; y += 18 + (y - top) * 0.12) Rect(p, 0, y, w, 2, Hex(0x3a2616, 0.45));
    Rect(p, 0, top - 4, w, 6, kTimber);
}

// A tall storage jar, a crate and a bale: the goods a trading house keeps in any country.
void Jar(Painter& p, double x, double base, double hgt, Colour c) {
    FillEllipse(p, x, base - hgt * 0.45, hgt * 0.34, hgt * 0.45, c);
    FillEllipse(p, x - hgt * 0.1, base - hgt * 0.6, hgt * 0.1, hgt * 0.18, Hex(0xffffff, 0.25));
    Rect(p, x - hgt * 0.14, base - hgt * 0.98, hgt * 0.28, hgt * 0.1, Mix(c, Hex(0x000000), 0.3));
}

void Crate(Painter& p, double x, double base, double size) {
    Rect(p, x, base - size, size * 1.3, size, Hex(0xa87a48));
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), x, base - size, size * 1.3, size);
    p.Source(Hex(0x5a3a1e));
    p.Stroke(3);
    Line(p, x, base - size, x + size * 1.3, base, 3, Hex(0x5a3a1e));
    Line(p, x, base - size / 2, x + size * 1.3, base - size / 2, 2, Hex(0x7a5430));
}

void Bale(Painter& p, double x, double base, double size) {
    FillEllipse(p, x, base - size * 0.45, size * 0.75, size * 0.45, Hex(0xcdb88c));
    Line(p, x - size * 0.3, base - size * 0.85, x - size * 0.3, base - size * 0.05, 3, Hex(0x8a6a3a));
    Line(p, x + size * 0.3, base - size * 0.85, x + size * 0.3, base - size * 0.05, 3, Hex(0x8a6a3a));
}

// A lantern hanging on its chain from 'hook': an iron cap and foot, a lit glass between four
// bars with the flame inside, and the warm light it throws round it.
void Lantern(Painter& p, const Box& b, double hook) {
    const double cx = b.x + b.w / 2, glassTop = b.y + b.h * 0.26, glassBottom = b.y + b.h * 0.8;
    const Colour iron = Hex(0x2b2118);
    Glow(p, cx, (glassTop + glassBottom) / 2, 150, Hex(0xffd890, 0.4));
    Line(p, cx, hook, cx, b.y + 2, 2, iron);
    Ellipse(p, cx, b.y + 4, 4, 4);
    p.Source(iron);
    p.Stroke(2);
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), b.x + 3, glassTop, b.w - 6, glassBottom - glassTop);
    p.Gradient(b.x + 3, 0, Hex(0xf2b24e), b.x + b.w - 3, 0, Hex(0xffe9a8));
    p.Fill();
    FillEllipse(p, cx, (glassTop + glassBottom) / 2 + 4, 5, 10, Hex(0xfff6d8));
    FillEllipse(p, cx, (glassTop + glassBottom) / 2 + 8, 3, 5, Hex(0xff9a30));
    for (double x : {b.x + 3, cx, b.x + b.w - 3}) Line(p, x, glassTop, x, glassBottom, x == cx ? 1.5 : 3, iron);
    FillPoly(p, {{cx - 5, b.y + 8}, {cx + 5, b.y + 8}, {b.x + b.w, glassTop + 1}, {b.x, glassTop + 1}}, iron);
    Rect(p, b.x + 1, glassBottom - 1, b.w - 2, 6, iron);
    FillPoly(p, {{b.x + 6, glassBottom + 5}, {b.x + b.w - 6, glassBottom + 5}, {cx + 3, b.y + b.h}, {cx - 3, b.y + b.h}}, iron);
}

void Cellar(Painter& p, double w, double h) {
    // The house's storeroom: wide arches on timber posts, goods stacked along the walls - jars,
    // crates and bales - and a lamp hanging from the beam.
    const double floor = h * 0.7;
    PlasterWall(p, w, 0, floor, 3);
    cairo_t* cr = p.Cr();
    for (int k = 0; k < 3; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, 170 + k * 342, 520, 170, M_PI, 2 * M_PI);
        p.Source(kTimber);
        p.Stroke(22);
    }
    for (int k = 0; k < 4; ++k) Rect(p, k * 342 - 14, 500, 28, 40, kTimber);
    Rect(p, 0, 40, w, 22, kTimber);
    BoardFloor(p, w, h, floor);
    Scatter s(4);
    for (const RoomPiece& piece : RoomFurniture("cellar", w, h)) {
        const Box& b = piece.box;
        if (piece.what == "jar") Jar(p, b.x + b.w / 2, b.y + b.h, b.h / 0.98, Mix(Hex(0x9a5a34), Hex(0x6a7a5a), s.Next() * 0.5));
        else if (piece.what == "crate") Crate(p, b.x, b.y + b.h, b.h);
        else if (piece.what == "bale") Bale(p, b.x + b.w / 2, b.y + b.h, b.h / 0.9);
        else if (piece.what == "lamp") Lantern(p, b, 62);
    }
}

void Shop(Painter& p, double w, double h) {
    // The supplier's store: shelves of sacks and glaze jars between timber posts behind a long
    // counter.
    PlasterWall(p, w, 0, h * 0.78, 5);
    Scatter s(5);
    for (int row = 0; row < 4; ++row) {
        const double y = 110 + row * 120;
        Shelf(p, 20, y + 80, w - 40);
        for (double x = 40; x < w - 60; x += s.Range(50, 80)) {
            if (s.Next() < 0.5) {
                FillEllipse(p, x + 20, y + 56, 22, 26, Mix(Hex(0xd8c8a0), Hex(0xb8a070), s.Next()));
                Rect(p, x + 10, y + 28, 20, 6, Hex(0x8a6a3a));
            } else {
                const Colour glaze = kCountryAccent[int(s.Range(0, 8)) % 8];
                Rect(p, x + 4, y + 30, 32, 50, Mix(kPorcelain, glaze, 0.75));
                Rect(p, x + 8, y + 24, 24, 8, kWoodDark);
            }
        }
    }
    for (double x : {10.0, w - 32}) Rect(p, x, 0, 22, h * 0.78, kTimber);
    Rect(p, 0, 0, w, 30, kTimber);
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 0, h * 0.78, w, h * 0.22);
    p.Gradient(0, h * 0.78, kWoodLight, 0, h, kWoodDark);
    p.Fill();
    Rect(p, 0, h * 0.78, w, 6, kGold);
}

void Parlour(Painter& p, double w, double h) {
    // The mission house's reception room: a wide latticed window between timber posts, a map of
    // the trade routes on the wall, a woven mat and a low table laid with a teapot and bowls.
    const double floor = h * 0.72;
    PlasterWall(p, w, 0, floor, 7);
    Timbers(p, w, 80, floor, 340);
    const double wx = w / 2 - 150;
    Rect(p, wx - 12, 110, 324, 330, kTimber);
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), wx, 122, 300, 306);
    p.Gradient(0, 122, Hex(0x9cc3e0), 0, 428, Hex(0xe8eef2));
    p.Fill();
    Line(p, wx + 150, 122, wx + 150, 428, 10, kTimber);
    for (int i = 1; i < 3; ++i) Line(p, wx, 122 + i * 102, wx + 300, 122 + i * 102, 5, kTimber);
    Rect(p, wx - 24, 436, 348, 14, kWoodLight);
    // The map: two land masses and a dotted route between them, on parchment.
    const double mx = 60, my = 170;
    Rect(p, mx - 8, my - 8, 196, 146, kTimber);
    Rect(p, mx, my, 180, 130, Hex(0xeadcb8));
    FillEllipse(p, mx + 50, my + 60, 36, 44, Hex(0xb9a878));
    FillEllipse(p, mx + 130, my + 70, 40, 34, Hex(0xb9a878));
    for (int i = 0; i < 6; ++i) FillEllipse(p, mx + 78 + i * 8, my + 52 + (i % 2) * 4, 2, 2, kRed);
    BoardFloor(p, w, h, floor);
    for (const RoomPiece& piece : RoomFurniture("mission", w, h)) {
        const Box& b = piece.box;
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        if (piece.what == "mat") {
            FillEllipse(p, cx, cy, b.w / 2, b.h / 2, Hex(0xb08a50));
            FillEllipse(p, cx, cy, b.w / 2 - 16, b.h / 2 - 5, Hex(0xc9a766));
            for (int k = 1; k < 4; ++k) {
                Ellipse(p, cx, cy, (b.w / 2 - 16) * k / 4, (b.h / 2 - 5) * k / 4);
                p.Source(Hex(0x9a7440, 0.6));
                p.Stroke(1.5);
            }
        } else if (piece.what == "table") {
            // A low round table: its top seen from a little above, its rim and four short legs.
            const double top = b.y + 16, rx = b.w / 2, ry = 16;
            for (double dx : {-0.78, -0.42, 0.42, 0.78}) {
                const bool front = std::abs(dx) < 0.5;
                Rect(p, cx + dx * rx - 6, top, 12, b.y + b.h - top - (front ? 0 : 8), front ? kWoodDark : Darker(kWoodDark, 0.3));
            }
            FillEllipse(p, cx, top + 7, rx, ry, kWood);
            FillEllipse(p, cx, top, rx - 4, ry - 2, Hex(0xa87a48));
            FillEllipse(p, cx - rx * 0.3, top - 3, rx * 0.35, ry * 0.35, Hex(0xffffff, 0.12));
        } else if (piece.what == "bowl") {
            cairo_new_path(p.Cr());
            cairo_move_to(p.Cr(), b.x, b.y + 4);
            cairo_curve_to(p.Cr(), b.x + 4, b.y + b.h, b.x + b.w - 4, b.y + b.h, b.x + b.w, b.y + 4);
            cairo_close_path(p.Cr());
            p.Source(kCobalt);
            p.Fill();
            FillEllipse(p, cx, b.y + 4, b.w / 2, 4, Hex(0xdfe3e6));
        } else if (piece.what == "cup") {
            Rect(p, b.x + 2, b.y + 3, b.w - 4, b.h - 4, kPorcelain);
            FillEllipse(p, cx, b.y + b.h - 1, b.w / 2 - 2, 2, kPorcelain);
            FillEllipse(p, cx, b.y + 3, b.w / 2 - 2, 3, Hex(0x8a5a2a));
            Rect(p, b.x + 2, b.y + 7, b.w - 4, 3, kCobalt);
        } else if (piece.what == "teapot") {
            // Round porcelain body with a blue band, a spout to the right, a loop handle to the
            // left, a domed lid and its knob.
            const double bodyX = b.x + b.w * 0.48, bodyY = b.y + b.h * 0.62, rx = b.w * 0.3, ry = b.h * 0.36;
            cairo_new_path(p.Cr());
            cairo_arc(p.Cr(), bodyX - rx, bodyY, b.h * 0.2, M_PI * 0.5, M_PI * 1.5);
            p.Source(kPorcelainShade);
            p.Stroke(4);
            FillPoly(p, {{bodyX + rx * 0.5, bodyY - 4}, {b.x + b.w - 8, b.y + b.h * 0.2}, {b.x + b.w, b.y + b.h * 0.18},
                         {b.x + b.w - 4, b.y + b.h * 0.3}, {bodyX + rx * 0.7, bodyY + ry * 0.6}},
                     kPorcelainShade);
            cairo_new_path(p.Cr());
            Ellipse(p, bodyX, bodyY, rx, ry);
            p.Gradient(bodyX - rx, 0, kPorcelain, bodyX + rx, 0, kPorcelainShade);
            p.Fill();
            Rect(p, bodyX - rx + 3, bodyY - 3, rx * 2 - 6, 5, kCobalt);
            FillEllipse(p, bodyX, bodyY - ry + 2, rx * 0.55, ry * 0.3, kPorcelain);
            FillEllipse(p, bodyX, bodyY - ry * 1.25, 4, 3.5, kCobalt);
        }
    }
}

// Courses of bricks over the current clip, from 'top' to 'bottom' across x0-x1, each brick a
// little different, with sooty mortar between them.
void Brickwork(Painter& p, double x0, double x1, double top, double bottom, Colour base, uint32_t seed) {
    Scatter s(seed);
    const double course = 14, brick = 34;
    Rect(p, x0, top, x1 - x0, bottom - top, Darker(base, 0.35));
    int row = 0;
    for (double y = bottom - course; y > top - course; y -= course, ++row)
        for (double x = x0 - (row % 2 ? brick / 2 : 0); x < x1; x += brick)
            Rect(p, x + 1, y + 1, brick - 2, course - 2, Mix(base, Darker(base, 0.25), s.Next()));
}

// An arched mouth standing on 'bottom' with a ring of wedge bricks round its top and sides.
void ArchRing(Painter& p, double cx, double bottom, double half, double spring, double ring, Colour brick) {
    ArchPath(p, cx, bottom, half + ring, spring);
    p.Source(Darker(brick, 0.4));
    p.Fill();
    const int wedges = std::max(5, static_cast<int>(half / 9));
    for (int k = 0; k < wedges; ++k) {
        const double a0 = M_PI + k * M_PI / wedges + 0.02, a1 = M_PI + (k + 1) * M_PI / wedges - 0.02;
        cairo_t* cr = p.Cr();
        cairo_new_path(cr);
        cairo_arc(cr, cx, spring, half + ring - 1, a0, a1);
        cairo_arc_negative(cr, cx, spring, half + 1, a1, a0);
        cairo_close_path(cr);
        p.Source(k % 2 ? brick : Lighter(brick, 0.12));
        p.Fill();
    }
    for (double side : {-1.0, 1.0})
        for (double y = spring; y < bottom - 2; y += 14)
            Rect(p, cx + side * (half + ring / 2) - ring / 2 + 1, y + 1, ring - 2, std::min(12.0, bottom - y - 2),
                 y / 14 - std::floor(y / 28) * 2 > 0.5 ? brick : Lighter(brick, 0.12));
}

// The dark hot inside of a fire mouth, glowing from its floor, with embers on the floor.
void FireInside(Painter& p, double cx, double bottom, double half, double spring, uint32_t seed) {
    ArchPath(p, cx, bottom, half, spring);
    p.Gradient(0, spring - half, Hex(0x240a04), 0, bottom, Hex(0x7a2410));
    p.Fill();
    Glow(p, cx, bottom - 4, half * 1.1, Hex(0xff7a20, 0.45));
    Scatter s(seed);
    // The draws are taken one statement each: the order a call's arguments are worked out in is
    // the compiler's choice, and the embers must lie where they lie whichever compiler built the tool.
    for (int k = 0; k < static_cast<int>(half / 3); ++k) {
        const double x = cx + s.Range(-half * 0.85, half * 0.85);
        const double y = bottom - s.Range(1, 5);
        const double rx = s.Range(2, 4);
        const double ry = s.Range(1.2, 2.2);
        const double heat = s.Next();
        FillEllipse(p, x, y, rx, ry, Mix(Hex(0xffb040), Hex(0xc03a10), heat));
    }
}

// The kiln, standing on the floor at 'base': a brick dome with its chimney, its wide mouth open on
// the setting of ware glowing inside, and on its right the firebox with the two fire holes the
// Production Machine's flames burn in (their middles at 990, 300 and 1010, 420).
void Kiln(Painter& p, double base) {
    cairo_t* cr = p.Cr();
    const double kx = 760;
    const Colour brick = Hex(0x6e3624);
    // The firebox, built against the dome, to the picture's right edge.
    const double fx = 900, ftop = 236;
    Rect(p, fx, ftop - 10, 1024 - fx + 4, 12, Hex(0x8a8478));
    Rect(p, fx, ftop - 12, 1024 - fx + 4, 3, Hex(0xb0aa9c));
    cairo_save(cr);
    cairo_rectangle(cr, fx, ftop + 2, 1024 - fx + 4, base - ftop - 2);
    cairo_clip(cr);
    Brickwork(p, fx, 1030, ftop + 2, base, brick, 31);
    cairo_restore(cr);
    Rect(p, fx, ftop + 2, 6, base - ftop - 2, Hex(0x3a1a10, 0.5));
    // The dome and its chimney.
    ArchPath(p, kx, base, 150, 300);
    cairo_save(cr);
    cairo_clip(cr);
    Brickwork(p, kx - 150, kx + 150, 150, base, brick, 17);
    cairo_pattern_t* shade = cairo_pattern_create_linear(kx - 150, 0, kx + 150, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.25);
    cairo_pattern_add_color_stop_rgba(shade, 0.45, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.3);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_rectangle(cr, kx - 30, 0, 60, 160);
    cairo_clip(cr);
    Brickwork(p, kx - 30, kx + 30, 0, 160, Darker(brick, 0.15), 23);
    cairo_restore(cr);
    Rect(p, kx - 34, 150, 68, 8, Hex(0x8a8478));
    // Its mouth: the setting of ware on shelves in the fire's glow, then the hearth stone.
    const double half = 70, spring = 430;
    ArchRing(p, kx, base, half, spring, 14, Hex(0x9a4a2e));
    ArchPath(p, kx, base, half, spring);
    p.Gradient(0, spring - half, Hex(0xe8601c), 0, base, Hex(0xffd060));
    p.Fill();
    cairo_save(cr);
    ArchPath(p, kx, base, half, spring);
    cairo_clip(cr);
    // The setting: shelves of pots, jars and bowls being fired, dark against the glow.
    Scatter s(41);
    const Colour ware = Hex(0x6a2a12), rim = Hex(0xe08a40);
    for (double shelf : {base - 8.0, base - 62.0, base - 116.0, base - 170.0}) {
        Rect(p, kx - half, shelf, 2 * half, 5, Hex(0x4a1c0c));
        for (double x = kx - half + 16; x < kx + half - 8; x += 30) {
            const double ph = s.Range(30, 42), pw = s.Range(9, 12);
            switch (static_cast<int>(s.Next() * 3)) {
            case 0:  // a vase with a narrow neck
                FillPoly(p, {{x - pw * 0.6, shelf}, {x - pw, shelf - ph * 0.45}, {x - pw * 0.35, shelf - ph * 0.85},
                             {x - pw * 0.45, shelf - ph}, {x + pw * 0.45, shelf - ph}, {x + pw * 0.35, shelf - ph * 0.85},
                             {x + pw, shelf - ph * 0.45}, {x + pw * 0.6, shelf}},
                         ware);
                Rect(p, x - pw * 0.45, shelf - ph, pw * 0.9, 2, rim);
                break;
            case 1:  // a lidded jar
                Rect(p, x - pw, shelf - ph * 0.7, 2 * pw, ph * 0.7, ware);
                FillEllipse(p, x, shelf - ph * 0.7, pw, 4, ware);
                FillEllipse(p, x, shelf - ph * 0.7 - 5, 3, 3, ware);
                Rect(p, x - pw, shelf - ph * 0.7 + 2, 2 * pw, 2, rim);
                break;
            default:  // a stack of bowls
                for (int k = 0; k < 3; ++k) {
                    const double by = shelf - k * 8;
                    FillPoly(p, {{x - pw * 0.6, by}, {x - pw * 1.2, by - 8}, {x + pw * 1.2, by - 8}, {x + pw * 0.6, by}},
                             ware);
                    Rect(p, x - pw * 1.2, by - 8, pw * 2.4, 1.5, rim);
                }
            }
        }
    }
    Glow(p, kx, base - 30, half * 1.2, Hex(0xffe080, 0.35));
    cairo_restore(cr);
    Rect(p, kx - half - 18, base - 8, 2 * half + 36, 9, Hex(0x8a8478));
    Rect(p, kx - half - 18, base - 8, 2 * half + 36, 2, Hex(0xb0aa9c));
    Glow(p, kx, 500, 220, Hex(0xff9040, 0.25));
    // The fire holes: a high one, and the stoke hole by the floor with its iron door swung open.
    ArchRing(p, 990, 326, 30, 286, 10, Hex(0x9a4a2e));
    FireInside(p, 990, 326, 30, 286, 5);
    Rect(p, 950, 326, 80, 8, Hex(0x8a8478));
    ArchRing(p, 1008, 440, 17, 414, 8, Hex(0x9a4a2e));
    FireInside(p, 1008, 440, 17, 414, 7);
    Rect(p, 982, 440, 50, 7, Hex(0x8a8478));
    FillPoly(p, {{983, 396}, {972, 392}, {972, 444}, {983, 440}}, Hex(0x2e2a28));
    Line(p, 974, 400, 974, 436, 1.5, Hex(0x5a5450));
    Glow(p, 995, 300, 70, Hex(0xff8030, 0.18));
}

void Workshop(Painter& p, double w, double h) {
    // The factory: lime-washed walls on stone footings, a glowing kiln, a rack of drying ware;
    // the floor starts where the work bench's legs stand (the bench and the stations on it are
    // pictures of their own).
    const double floor = 430;
    PlasterWall(p, w, 0, floor, 9);
    Scatter s(9);
    for (double x = -10; x < w; x += 64) Rect(p, x + 1, floor - 60, 62, 28, Mix(Hex(0x9a9484), Hex(0x7a7466), s.Next()));
    for (double x = -42; x < w; x += 64) Rect(p, x + 1, floor - 31, 62, 25, Mix(Hex(0x9a9484), Hex(0x7a7466), s.Next()));
    Timbers(p, w, 60, floor - 60, 300);
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 0, floor, w, h - floor);
    p.Gradient(0, floor, Hex(0x8a8478), 0, h, Hex(0x4a463e));
    p.Fill();
    for (double y = floor + 30; y < h; y += 44) Rect(p, 0, y, w, 2, Hex(0x3a362e, 0.35));
    Rect(p, 0, floor - 6, w, 6, Hex(0x4a2a1e));
    Kiln(p, h * 0.78);
    // A rack of drying ware high on the wall.
    const double y = 150;
    Shelf(p, 40, y + 70, 520);
    for (int k = 0; k < 7; ++k) {
        const double x = 70 + k * 70;
        FillPoly(p, {{x - 18, y + 70}, {x - 22, y + 34}, {x + 22, y + 34}, {x + 18, y + 70}}, Hex(0xd8c8a8));
        FillEllipse(p, x, y + 34, 22, 6, Hex(0xe8dcc0));
    }
    // Sacks of clay on the floor by the wall.
    for (int k = 0; k < 2; ++k) {
        const double x = 290 + k * 34;
        FillEllipse(p, x, floor + 2, 20, 26, Mix(Hex(0xc8b48a), Hex(0xa8946a), k * 0.5));
        Rect(p, x - 8, floor - 26, 16, 6, Hex(0x8a6a3a));
    }
}

const std::set<std::string> kTravel = {"train", "steam", "streak", "signal", "ship", "sea", "plane"};
const std::set<std::string> kRooms = {"cellar", "supplier", "mission", "factory"};

} // namespace

void DrawWorldMap(Painter& p, const Cel& cel) {
    const double w = cel.w, h = cel.h;
    // An old sea chart on parchment: the continents, the routes, a compass rose.
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 0, 0, w, h);
    p.Gradient(0, 0, Hex(0x9cc0c8), 0, h, Hex(0x7aa4b4));
    p.Fill();
    Grid(p, w, h);
    const Colour land = Hex(0xe8d8a8);
    Land(p, {{80, 170}, {190, 130}, {330, 150}, {360, 220}, {330, 300}, {280, 340}, {250, 400}, {210, 390}, {150, 320},
             {100, 260}},
         land);  // North America
    Land(p, {{250, 420}, {320, 420}, {370, 470}, {350, 560}, {310, 660}, {285, 640}, {270, 540}}, land);  // South America
    Land(p, {{440, 200}, {470, 170}, {560, 150}, {620, 190}, {620, 260}, {560, 320}, {500, 340}, {455, 320}, {440, 270}},
         land);  // Europe
    Land(p, {{450, 215}, {470, 196}, {478, 232}, {458, 248}}, Hex(0xdcc898));  // the British isles
    Land(p, {{480, 350}, {580, 340}, {640, 400}, {620, 500}, {570, 600}, {540, 590}, {500, 480}, {470, 410}}, land);  // Africa
    Land(p, {{600, 140}, {760, 110}, {920, 140}, {960, 220}, {900, 290}, {820, 330}, {790, 420}, {720, 450}, {680, 390},
             {640, 330}, {600, 250}},
         land);  // Asia
    Land(p, {{905, 260}, {925, 250}, {935, 300}, {915, 320}}, land);  // Japan's islands
    Land(p, {{820, 500}, {900, 480}, {950, 530}, {920, 580}, {850, 580}}, land);  // Australia
    const Pt centres[] = {{469, 230}, {563, 240}, {880, 294}, {717, 397}, {497, 315}, {763, 293}, {720, 210}, {215, 285}};
    Route(p, centres[7], centres[0], 60);
    Route(p, centres[0], centres[3], 40);
    Route(p, centres[3], centres[2], 40);
    Route(p, centres[6], centres[5], 0);
    for (int i = 0; i < 8; ++i) {
        FillEllipse(p, centres[i].x, centres[i].y, 46, 46, Mix(kCountryAccent[i], land, 0.55));
        FillEllipse(p, centres[i].x + 2, centres[i].y + 3, 44, 44, Hex(0x000000, 0.12));
    }
    // Under each country's button, the plate with its name that a locked button shows through
    // its window; an open country's button covers it.
    for (int i = 0; i < 8; ++i) DrawLockedNamePlate(p, centres[i].x - 40, centres[i].y - 40, kCountryName[i]);
    CompassRose(p, 110, 620, 60);
    // A parchment edge and a wooden frame.
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 4, 4, w - 8, h - 8);
    p.Source(kWoodDark);
    p.Stroke(8);
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 10, 10, w - 20, h - 20);
    p.Source(kGold);
    p.Stroke(2);
}

world::Pt TrainChimneyMouth(double h) { return {42, h - 96}; }

world::Pt SteamSource() {
    // The world map stands the arrived train with its picture's top left at (1024 - 400, 500) and
    // draws the steam's cel at (630, 490); the train's picture is 120 high.
    const world::Pt mouth = TrainChimneyMouth(120);
    return {mouth.x + 624 - 630, mouth.y + 500 - 490};
}

bool KnownTravelPiece(const std::string& name) { return kTravel.count(name) != 0; }

void DrawTravelPiece(Painter& p, const Cel& cel, const std::string& name) {
    if (name == "train") Train(p, cel.w, cel.h);
    else if (name == "steam") Steam(p, cel);
    else if (name == "streak") Streak(p, cel);
    else if (name == "signal") Signal(p, cel);
    else if (name == "ship") Ship(p, cel);
    else if (name == "sea") Sea(p, cel);
    else if (name == "plane") Propliner(p, cel);
}

bool KnownRoom(const std::string& name) { return kRooms.count(name) != 0; }

std::vector<RoomPiece> RoomFurniture(const std::string& name, double w, double h) {
    // Everything stands on the floor a little above the bar's top (616 on the 768-high screen),
    // low enough that the greeter's board (down to 495) hides no more than its tops; the cellar's
    // lanterns hang either side of that board.
    std::vector<RoomPiece> pieces;
    const double base = h - 162;
    if (name == "cellar") {
        for (int k = 0; k < 8; ++k) {
            const double x = 70 + k * 125;
            switch (k % 3) {
            case 0: pieces.push_back({"jar", Box{x - 33, base - 94, 66, 94}}); break;
            case 1: pieces.push_back({"crate", Box{x - 42, base - 64, 84, 64}}); break;
            default: pieces.push_back({"bale", Box{x - 57, base - 68, 114, 68}}); break;
            }
        }
        for (double x : {150.0, w - 150}) pieces.push_back({"lamp", Box{x - 17, 96, 34, 62}});
    } else if (name == "mission") {
        const double cx = w / 2;
        pieces.push_back({"mat", Box{cx - 180, base - 22, 360, 30}});
        pieces.push_back({"table", Box{cx - 140, base - 72, 280, 68}});
        pieces.push_back({"bowl", Box{cx - 92, base - 78, 46, 18}});
        pieces.push_back({"cup", Box{cx - 28, base - 74, 22, 16}});
        pieces.push_back({"teapot", Box{cx + 20, base - 110, 80, 48}});
    }
    return pieces;
}

void DrawRoom(Painter& p, const Cel& cel, const std::string& name) {
    if (name == "cellar") Cellar(p, cel.w, cel.h);
    else if (name == "supplier") Shop(p, cel.w, cel.h);
    else if (name == "mission") Parlour(p, cel.w, cel.h);
    else if (name == "factory") Workshop(p, cel.w, cel.h);
}

} // namespace mkcontent
