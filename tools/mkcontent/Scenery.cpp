// The scenery pieces, cel by cel. A piece's cels make one loop: cel i shows the phase i / count.
#include "tools/mkcontent/Scenery.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/WorldKit.h"

namespace mkcontent {

using namespace world;

namespace {

double Phase(const Cel& cel) { return double(cel.index) / cel.count; }

void Stroke(Painter& p, double width, Colour c) {
    p.Source(c);
    cairo_set_line_cap(p.Cr(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(p.Cr(), CAIRO_LINE_JOIN_ROUND);
    p.Stroke(width);
}

// A bird seen from the side, its wings at 'lift' (-1 down, 1 up).
void Bird(Painter& p, double cx, double cy, double size, double lift, Colour body) {
    cairo_t* cr = p.Cr();
    FillEllipse(p, cx, cy, size * 0.32, size * 0.12, body);
    FillEllipse(p, cx + size * 0.3, cy - size * 0.04, size * 0.09, size * 0.08, body);
    FillPoly(p, {{cx + size * 0.38, cy - size * 0.05}, {cx + size * 0.48, cy - size * 0.02}, {cx + size * 0.38, cy}},
             Hex(0xd9a441));
    cairo_new_path(cr);
    cairo_move_to(cr, cx - size * 0.1, cy);
    cairo_curve_to(cr, cx - size * 0.2, cy - size * 0.3 * lift, cx - size * 0.35, cy - size * 0.45 * lift,
                   cx - size * 0.5, cy - size * 0.5 * lift);
    cairo_move_to(cr, cx + size * 0.1, cy);
    cairo_curve_to(cr, cx, cy - size * 0.3 * lift, cx - size * 0.1, cy - size * 0.45 * lift, cx - size * 0.2,
                   cy - size * 0.55 * lift);
    Stroke(p, size * 0.08, body);
}

void Flock(Painter& p, const Cel& c) {
    const double t = Phase(c) * 2 * M_PI;
    Bird(p, c.w * 0.3, c.h * 0.45, 26, std::sin(t), Hex(0x2e3440));
    Bird(p, c.w * 0.7, c.h * 0.6, 20, std::sin(t + 1.8), Hex(0x3b4252));
}

void Flapper(Painter& p, const Cel& c) {
    // Cel 0 glides; 1 and 3 are the wings up and down of a flap; 2 between.
    const double lift[] = {0.15, 1.0, 0.0, -0.8};
    // Its wings reach 0.55 of its size up or down: the size keeps them inside the cel.
    Bird(p, c.w * 0.5, c.h * 0.5, std::min(c.w * 0.8, c.h * 0.75), lift[c.index % 4], Hex(0x3a3f4a));
}

void CloudPiece(Painter& p, const Cel& c) { Cloud(p, c.w / 2, c.h * 0.55, c.w * 0.8, Hex(0xffffff, 0.9)); }

void Beam(Painter& p, const Cel& c, double tilt) {
    // A soft ray of sunlight falling from the top right across the scene.
    Poly(p, {{c.w * (0.55 + tilt), 0}, {c.w * (0.8 + tilt), 0}, {c.w * 0.5, c.h}, {c.w * 0.05, c.h}});
    p.Gradient(0, 0, Hex(0xffffeb, 0.55), 0, c.h, Hex(0xffffeb, 0));
    p.Fill();
}

void Smoke(Painter& p, const Cel& c) {
    // Puffs rise from the chimney at the bottom centre, grow and fade; cel i moves them on.
    for (int k = 0; k < 4; ++k) {
        const double t = std::fmod(Phase(c) + k / 4.0, 1.0);
        const double y = c.h - 8 - t * (c.h - 20), r = 6 + t * 16, x = c.w / 2 + std::sin(t * 4 + k) * 6 + t * 8;
        FillEllipse(p, x, y, r, r * 0.85, Hex(0xd8d8dc, 0.75 * (1 - t)));
    }
}

void Walker(Painter& p, const Cel& c, Colour coat, Colour legs, bool hat) {
    // A person walking to the right, legs and arms swinging through the cels.
    const double t = Phase(c) * 2 * M_PI, cx = c.w / 2, hip = c.h * 0.62;
    const double swing = std::sin(t) * 5;
    Line(p, cx, hip, cx + swing, c.h - 2, 3.5, legs);
    Line(p, cx, hip, cx - swing, c.h - 2, 3.5, Mix(legs, Hex(0x000000), 0.3));
    FillPoly(p, {{cx - 5, hip + 2}, {cx - 4, c.h * 0.3}, {cx + 4, c.h * 0.3}, {cx + 5, hip + 2}}, coat);
    Line(p, cx, c.h * 0.34, cx - swing * 0.8, c.h * 0.56, 2.5, Mix(coat, Hex(0x000000), 0.25));
    FillEllipse(p, cx, c.h * 0.22, 4.5, 5, Hex(0xe0b48a));
    if (hat) Rect(p, cx - 5, c.h * 0.1, 10, 4, Hex(0x2a2a2a));
    else FillEllipse(p, cx - 1, c.h * 0.17, 4.5, 3, Hex(0x4a2a1a));
}

void Dog(Painter& p, const Cel& c) {
    const double t = Phase(c) * 2 * M_PI, s = std::sin(t) * 4, base = c.h - 3;
    const Colour fur = Hex(0xa8763e);
    for (double lx : {12.0, 18.0, 32.0, 38.0}) Line(p, lx, base - 10, lx + (lx < 25 ? s : -s), base, 2.5, fur);
    FillEllipse(p, 25, base - 13, 15, 6, fur);
    FillEllipse(p, 40, base - 19, 6, 5, fur);
    FillPoly(p, {{44, base - 19}, {48, base - 16}, {43, base - 15}}, fur);
    FillPoly(p, {{37, base - 23}, {39, base - 28}, {41, base - 22}}, Hex(0x6e4420));
    Line(p, 10, base - 14, 4, base - 20 + s, 2, fur);
}

void Horse(Painter& p, const Cel& c, bool grazing) {
    // A horse standing in a field; its head, tail and a hoof move gently through the cels.
    const double t = Phase(c) * 2 * M_PI, base = c.h - 4, nod = std::sin(t) * 3;
    const Colour coat = grazing ? Hex(0xf1ece2) : Hex(0x7a4a24), dark = Mix(coat, Hex(0x000000), 0.35);
    for (double lx : {24.0, 32.0, 60.0, 68.0}) Line(p, lx, base - 26, lx, base, 4, dark);
    Line(p, 68, base - 26, 68 + std::max(0.0, std::sin(t)) * 4, base - 2, 4, coat);
    FillEllipse(p, 46, base - 32, 27, 12, coat);
    const double hx = grazing ? 80 : 74, hy = grazing ? base - 10 + nod : base - 50 + nod;
    Line(p, 66, base - 36, hx, hy, 9, coat);
    FillEllipse(p, hx + 3, hy + 2, 8, 5, coat);
    Line(p, 62, base - 42, hx - 2, hy - 4, 3, dark);
    Line(p, 20, base - 36, 12 + std::sin(t + 1) * 3, base - 18, 4, dark);
}

void Light(Painter& p, const Cel& c, Colour colour) {
    Glow(p, c.w / 2, c.h / 2, c.w / 2, colour);
    FillEllipse(p, c.w / 2, c.h / 2, c.w * 0.14, c.h * 0.14, Hex(0xffffff, 0.95));
}

// A small car seen from the side, driving to the left.
void Car(Painter& p, const Cel& c, Colour body, bool lights) {
    const double w = c.w, h = c.h, base = h - 4;
    FillPoly(p, {{w * 0.04, base - h * 0.18}, {w * 0.1, base - h * 0.42}, {w * 0.28, base - h * 0.45},
                 {w * 0.38, base - h * 0.75}, {w * 0.75, base - h * 0.75}, {w * 0.88, base - h * 0.45},
                 {w * 0.97, base - h * 0.4}, {w * 0.97, base - h * 0.12}, {w * 0.04, base - h * 0.1}},
             body);
    FillPoly(p, {{w * 0.41, base - h * 0.68}, {w * 0.55, base - h * 0.68}, {w * 0.55, base - h * 0.47},
                 {w * 0.34, base - h * 0.47}},
             Hex(0xbcd6e8));
    FillPoly(p, {{w * 0.59, base - h * 0.68}, {w * 0.72, base - h * 0.68}, {w * 0.82, base - h * 0.47},
                 {w * 0.59, base - h * 0.47}},
             Hex(0xbcd6e8));
    for (double wx : {0.24, 0.78}) {
        FillEllipse(p, w * wx, base - h * 0.08, h * 0.16, h * 0.16, Hex(0x1e1e22));
        FillEllipse(p, w * wx, base - h * 0.08, h * 0.07, h * 0.07, Hex(0xb0b0b8));
    }
    FillEllipse(p, w * 0.06, base - h * 0.3, 2.5, 2, lights ? Hex(0xfff2a0) : Hex(0xf0e8c0));
    if (lights) Glow(p, w * 0.03, base - h * 0.3, h * 0.3, Hex(0xfff2a0, 0.7));
    Rect(p, w * 0.94, base - h * 0.34, 2.5, 4, Hex(0xe03020));
}

void Boat(Painter& p, const Cel& c) {
    // A sailing barge on the river, heading upstream to the right.
    const double w = c.w, h = c.h;
    FillPoly(p, {{w * 0.05, h * 0.68}, {w * 0.95, h * 0.62}, {w * 0.85, h * 0.88}, {w * 0.14, h * 0.9}},
             Hex(0x5a3218));
    Rect(p, w * 0.08, h * 0.68, w * 0.84, 3, Hex(0xd9a441));
    Line(p, w * 0.5, h * 0.66, w * 0.5, h * 0.05, 3, Hex(0x4a2a14));
    FillPoly(p, {{w * 0.52, h * 0.08}, {w * 0.82, h * 0.58}, {w * 0.52, h * 0.58}}, Hex(0xb0443a));
    FillPoly(p, {{w * 0.48, h * 0.12}, {w * 0.48, h * 0.58}, {w * 0.2, h * 0.58}}, Hex(0xf1e6cf));
    Line(p, w * 0.1, h * 0.94, w * 0.9, h * 0.9, 2, Hex(0xffffff, 0.6));
}

void Ripple(Painter& p, const Cel& c) {
    const double t = Phase(c) * 2 * M_PI;
    for (int k = 0; k < 3; ++k) {
        const double y = c.h * (0.3 + k * 0.22), x = c.w * 0.5 + std::sin(t + k * 2) * 8, len = 10 + 6 * std::cos(t + k);
        Line(p, x - len, y, x + len, y, 2, Hex(0xffffff, 0.7));
    }
}

void Lantern(Painter& p, const Cel& c) {
    const double w = c.w, h = c.h;
    Rect(p, w * 0.3, h * 0.85, w * 0.4, h * 0.15, Hex(0x8a8478));
    Rect(p, w * 0.42, h * 0.55, w * 0.16, h * 0.3, Hex(0x9a9488));
    Rect(p, w * 0.25, h * 0.32, w * 0.5, h * 0.24, Hex(0xa8a294));
    Rect(p, w * 0.36, h * 0.38, w * 0.28, h * 0.12, Hex(0xffd98a));
    FillPoly(p, {{w * 0.1, h * 0.33}, {w * 0.5, h * 0.12}, {w * 0.9, h * 0.33}}, Hex(0x7a7468));
}

void Petals(Painter& p, const Cel& c, Colour a, Colour b) {
    // Blossom petals turning and drifting on the wind.
    Scatter s(7);
    const double t = Phase(c) * 2 * M_PI;
    for (int k = 0; k < 6; ++k) {
        const double x = s.Range(6, c.w - 6) + std::sin(t + k) * 4, y = s.Range(6, c.h - 6) + std::cos(t + k * 1.3) * 4;
        const double flat = 0.35 + 0.65 * std::fabs(std::cos(t + k));
        FillEllipse(p, x, y, 4, 4 * flat, k % 2 ? a : b);
    }
}

void Bicycle(Painter& p, const Cel& c) {
    // A cyclist riding to the left; the pedals turn through the cels.
    const double t = Phase(c) * 2 * M_PI, base = c.h - 3;
    for (double wx : {10.0, 38.0}) {
        Ellipse(p, wx, base - 8, 8, 8);
        Stroke(p, 1.5, Hex(0x2a2a2a));
    }
    Line(p, 10, base - 8, 22, base - 8, 1.5, Hex(0xb0362a));
    Line(p, 22, base - 8, 30, base - 20, 1.5, Hex(0xb0362a));
    Line(p, 30, base - 20, 38, base - 8, 1.5, Hex(0xb0362a));
    Line(p, 12, base - 20, 30, base - 20, 1.5, Hex(0xb0362a));
    const double px = 22 + std::cos(t) * 5, py = base - 8 + std::sin(t) * 5;
    Line(p, 28, base - 30, px, py, 3, Hex(0x2c3a5a));
    Line(p, 28, base - 30, 44 - px, 2 * (base - 8) - py, 3, Hex(0x22304a));
    Line(p, 28, base - 30, 20, base - 40, 5, Hex(0xf1e6cf));
    Line(p, 20, base - 38, 12, base - 22, 2, Hex(0xe0b48a));
    FillEllipse(p, 18, base - 43, 4, 4.5, Hex(0xe0b48a));
    FillEllipse(p, 18, base - 46, 4.5, 2.5, Hex(0x2a2a2a));
}

void Cup(Painter& p, const Cel& c, bool moving) {
    // A clay cup of tea, steam curling up from it.
    const double t = Phase(c), w = c.w, h = c.h;
    FillPoly(p, {{w * 0.25, h * 0.6}, {w * 0.75, h * 0.6}, {w * 0.68, h * 0.95}, {w * 0.32, h * 0.95}}, Hex(0xb0603a));
    FillEllipse(p, w * 0.5, h * 0.6, w * 0.25, h * 0.05, Hex(0xd9a074));
    for (int k = 0; k < 2; ++k) {
        cairo_t* cr = p.Cr();
        cairo_new_path(cr);
        const double x0 = w * (0.42 + k * 0.16);
        for (double y = h * 0.55; y > h * 0.08; y -= 2)
            cairo_line_to(cr, x0 + std::sin((y / h) * 9 + t * 2 * M_PI + k) * 3, y);
        Stroke(p, 2, Hex(0xffffff, moving ? 0.5 : 0.7));
    }
}

void Leaf(Painter& p, const Cel& c, double turn) {
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_translate(cr, c.w / 2, c.h / 2);
    cairo_rotate(cr, turn);
    cairo_scale(cr, 1, 0.4 + 0.6 * std::fabs(std::cos(turn)));
    FillEllipse(p, 0, 0, c.w * 0.38, c.h * 0.16, Hex(0x4f8a2a));
    Line(p, -c.w * 0.38, 0, c.w * 0.38, 0, 1, Hex(0x2e5a1a));
    cairo_restore(cr);
}

void Snake(Painter& p, const Cel& c) {
    // A cobra swaying out of the charmer's basket.
    const double t = Phase(c) * 2 * M_PI, w = c.w, h = c.h;
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.5, h * 0.8);
    cairo_curve_to(cr, w * 0.5 + std::sin(t) * 10, h * 0.55, w * 0.5 - std::sin(t) * 8, h * 0.35,
                   w * 0.5 + std::sin(t) * 6, h * 0.18);
    Stroke(p, 5, Hex(0x5a7a2a));
    FillEllipse(p, w * 0.5 + std::sin(t) * 6, h * 0.16, 7, 5, Hex(0x6a8a3a));
    FillEllipse(p, w * 0.5 + std::sin(t) * 6 + 3, h * 0.14, 1.2, 1.2, Hex(0x000000));
    FillPoly(p, {{w * 0.28, h * 0.7}, {w * 0.72, h * 0.7}, {w * 0.66, h}, {w * 0.34, h}}, Hex(0xc9a060));
    for (int k = 0; k < 3; ++k) Line(p, w * 0.3, h * (0.77 + k * 0.08), w * 0.7, h * (0.77 + k * 0.08), 1, Hex(0x8a6030));
}

void Flower(Painter& p, const Cel& c, Colour petal, Colour heart, double sizeShare) {
    // A flower on its stem swaying in the breeze; the stem bends with the cel.
    const double t = Phase(c) * 2 * M_PI, sway = std::sin(t) * c.w * 0.12;
    const double hx = c.w / 2 + sway, hy = c.h * 0.3, r = c.w * sizeShare;
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, c.w / 2, c.h);
    cairo_curve_to(cr, c.w / 2, c.h * 0.7, hx, c.h * 0.5, hx, hy);
    Stroke(p, 2, Hex(0x3f7a2a));
    FillEllipse(p, c.w / 2 + sway * 0.3 - 6, c.h * 0.7, 6, 3, Hex(0x4f8a2a));
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        FillEllipse(p, hx + std::cos(a) * r * 0.6, hy + std::sin(a) * r * 0.6, r * 0.45, r * 0.45, petal);
    }
    FillEllipse(p, hx, hy, r * 0.38, r * 0.38, heart);
}

void Cow(Painter& p, const Cel& c, Colour patch) {
    const double t = Phase(c) * 2 * M_PI, base = c.h - 3, chew = std::sin(t) * 2;
    const Colour white = Hex(0xf6f2ea);
    for (double lx : {18.0, 26.0, 52.0, 60.0}) Line(p, lx, base - 18, lx, base, 4, Hex(0xd8d2c8));
    FillEllipse(p, 40, base - 24, 26, 12, white);
    FillEllipse(p, 32, base - 27, 8, 6, patch);
    FillEllipse(p, 50, base - 20, 7, 5, patch);
    FillEllipse(p, 70, base - 14 + chew, 7, 6, white);
    FillEllipse(p, 74, base - 11 + chew, 4, 3, Hex(0xe8a8a0));
    Line(p, 66, base - 19 + chew, 64, base - 24, 2, Hex(0xe8e0c0));
    Line(p, 14, base - 28, 10 + std::sin(t + 1) * 3, base - 12, 2, patch);
}

void Snowfall(Painter& p, const Cel& c) {
    // Flakes falling down the column; each cel moves them a quarter of the loop, wrapping round.
    Scatter s(61);
    const double t = Phase(c);
    for (int k = 0; k < 70; ++k) {
        const double x0 = s.Range(2, c.w - 2), y0 = s.Range(0, c.h), r = s.Range(1, 3);
        const double y = std::fmod(y0 + t * c.h, c.h), x = x0 + std::sin((y / c.h) * 12 + k) * 3;
        FillEllipse(p, x, y, r, r, Hex(0xffffff, 0.9));
    }
}

void Plane(Painter& p, const Cel& c, Colour tail, Colour stripe) {
    // An airliner flying to the left.
    const double w = c.w, h = c.h, y = h * 0.5;
    FillEllipse(p, w * 0.5, y, w * 0.42, h * 0.12, Hex(0xeef0f4));
    FillPoly(p, {{w * 0.78, y - h * 0.05}, {w * 0.88, y - h * 0.45}, {w * 0.94, y - h * 0.45}, {w * 0.92, y}}, tail);
    FillPoly(p, {{w * 0.42, y}, {w * 0.6, y}, {w * 0.7, y + h * 0.38}, {w * 0.62, y + h * 0.38}}, Hex(0xc8ccd4));
    Rect(p, w * 0.12, y - 1, w * 0.7, 3, stripe);
    for (double wx = 0.18; wx < 0.75; wx += 0.06) Rect(p, w * wx, y - h * 0.06, 3, 3, Hex(0x2c3a5a));
    FillEllipse(p, w * 0.11, y - h * 0.03, w * 0.03, h * 0.05, Hex(0x2c3a5a));
}

void Helicopter(Painter& p, const Cel& c) {
    const double t = Phase(c), w = c.w, h = c.h;
    FillEllipse(p, w * 0.4, h * 0.6, w * 0.2, h * 0.22, Hex(0x3a4a6a));
    FillEllipse(p, w * 0.34, h * 0.56, w * 0.08, h * 0.12, Hex(0x9cc6e0));
    Line(p, w * 0.58, h * 0.58, w * 0.9, h * 0.5, 3, Hex(0x3a4a6a));
    Line(p, w * 0.26, h * 0.9, w * 0.56, h * 0.9, 1.5, Hex(0x2a2a2a));
    const double spread = std::fabs(std::cos(t * M_PI * 2)) * w * 0.42 + 4;
    Line(p, w * 0.4 - spread, h * 0.3, w * 0.4 + spread, h * 0.3, 1.5, Hex(0x2a2a2a));
    Line(p, w * 0.4, h * 0.3, w * 0.4, h * 0.4, 2, Hex(0x2a2a2a));
    Glow(p, w * 0.2, h * 0.7, 6, Hex(0xff3030, c.index % 2 ? 0.9 : 0.2));
}

// A neon sign: its tube shape drawn as a glow, lit by the cel (two bright, one half, one dim).
void Neon(Painter& p, const Cel& c, int design) {
    const double levels[] = {1.0, 0.85, 0.5, 0.12};
    const double on = levels[c.index % 4];
    const Colour tubes[] = {Hex(0xff4fa0), Hex(0x4fe0ff), Hex(0xffd84f), Hex(0x7aff6a), Hex(0xff7a3a)};
    const Colour tube = tubes[design % 5];
    cairo_t* cr = p.Cr();
    auto glowStroke = [&] {
        cairo_path_t* path = cairo_copy_path(cr);
        p.Source(Colour{tube.r, tube.g, tube.b, 0.35 * on});
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        p.Stroke(9);
        cairo_append_path(cr, path);
        p.Source(Mix(Colour{tube.r, tube.g, tube.b, 0.25 + 0.75 * on}, Hex(0xffffff, 0.25 + 0.75 * on), 0.45 * on));
        p.Stroke(3);
        cairo_path_destroy(path);
    };
    // Only the tubes and their glow: the sign hangs on the wall behind it, never on a tile.
    const double w = c.w, h = c.h;
    cairo_new_path(cr);
    switch (design) {
    case 0:  // a star
        for (int k = 0; k < 10; ++k) {
            const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? h * 0.16 : h * 0.36;
            cairo_line_to(cr, w / 2 + std::cos(a) * r, h / 2 + std::sin(a) * r);
        }
        cairo_close_path(cr);
        glowStroke();
        break;
    case 2:  // a steaming cup
        cairo_move_to(cr, w * 0.25, h * 0.45);
        cairo_line_to(cr, w * 0.3, h * 0.78);
        cairo_line_to(cr, w * 0.62, h * 0.78);
        cairo_line_to(cr, w * 0.67, h * 0.45);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * 0.7, h * 0.58, h * 0.09, -M_PI / 2, M_PI / 2);
        cairo_move_to(cr, w * 0.42, h * 0.36);
        cairo_curve_to(cr, w * 0.36, h * 0.28, w * 0.5, h * 0.24, w * 0.44, h * 0.16);
        glowStroke();
        break;
    case 4:  // an arrow pointing down to the door
        cairo_move_to(cr, w * 0.2, h * 0.3);
        cairo_line_to(cr, w * 0.65, h * 0.3);
        cairo_line_to(cr, w * 0.65, h * 0.7);
        cairo_move_to(cr, w * 0.52, h * 0.58);
        cairo_line_to(cr, w * 0.65, h * 0.72);
        cairo_line_to(cr, w * 0.78, h * 0.58);
        glowStroke();
        break;
    default: {  // words
        TextStyle ts;
        ts.family = style::kSans;
        ts.bold = true;
        ts.size = h * 0.34;
        ts.ink = Mix(Colour{tube.r, tube.g, tube.b, 0.3 + 0.7 * on}, Hex(0xffffff, 0.3 + 0.7 * on), 0.4 * on);
        Glow(p, w / 2, h / 2, w * 0.45, Colour{tube.r, tube.g, tube.b, 0.3 * on});
        p.Text(6, 6, w - 12, h - 12, design == 1 ? "OPEN" : "DINER", ts);
        break;
    }
    }
}

void Searchlight(Painter& p, const Cel& c) {
    // A searchlight's beam rising from the rooftop into the night.
    Poly(p, {{c.w * 0.45, c.h}, {c.w * 0.1, 0}, {c.w * 0.9, 0}, {c.w * 0.55, c.h}});
    p.Gradient(0, c.h, Hex(0xfff7d9, 0.6), 0, 0, Hex(0xfff7d9, 0));
    p.Fill();
}

void Fish(Painter& p, const Cel& c) {
    FillEllipse(p, c.w * 0.45, c.h / 2, c.w * 0.3, c.h * 0.22, Hex(0xf08a3a));
    FillPoly(p, {{c.w * 0.72, c.h / 2}, {c.w * 0.95, c.h * 0.2}, {c.w * 0.95, c.h * 0.8}}, Hex(0xf08a3a));
    FillEllipse(p, c.w * 0.4, c.h * 0.45, c.w * 0.1, c.h * 0.1, Hex(0xffffff));
    FillEllipse(p, c.w * 0.22, c.h * 0.45, 1.5, 1.5, Hex(0x000000));
}

void PaperLantern(Painter& p, const Cel& c) {
    Glow(p, c.w / 2, c.h / 2, c.w / 2, Hex(0xff7040, 0.6));
    FillEllipse(p, c.w / 2, c.h / 2, c.w * 0.24, c.h * 0.3, Hex(0xd8302a));
    for (int k = -1; k <= 1; ++k) Line(p, c.w / 2 + k * 6, c.h * 0.22, c.w / 2 + k * 6, c.h * 0.78, 1, Hex(0x8a1a1a));
    Rect(p, c.w / 2 - 6, c.h * 0.18, 12, 4, Hex(0xd9a441));
    Rect(p, c.w / 2 - 6, c.h * 0.78, 12, 4, Hex(0xd9a441));
}

void Wave(Painter& p, const Cel& c) {
    const double t = Phase(c) * 2 * M_PI;
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    for (double x = 2; x <= c.w - 2; x += 2) cairo_line_to(cr, x, c.h * 0.55 + std::sin(x / 8 + t) * 4);
    Stroke(p, 2.5, Hex(0xffffff, 0.8));
    cairo_new_path(cr);
    for (double x = 10; x <= c.w - 10; x += 2) cairo_line_to(cr, x, c.h * 0.75 + std::sin(x / 8 + t + 2) * 3);
    Stroke(p, 1.5, Hex(0xd8eef8, 0.6));
}

using Drawer = std::function<void(Painter&, const Cel&)>;

const std::map<std::string, Drawer>& Pieces() {
    static const std::map<std::string, Drawer> pieces = {
        {"bird", Flock},
        {"bird2", Flapper},
        {"cloud", CloudPiece},
        {"beam", [](Painter& p, const Cel& c) { Beam(p, c, 0); }},
        {"beam2", [](Painter& p, const Cel& c) { Beam(p, c, 0.12); }},
        {"smoke", Smoke},
        {"walker1", [](Painter& p, const Cel& c) { Walker(p, c, Hex(0x2c5a8c), Hex(0x2a2a34), true); }},
        {"walker2", [](Painter& p, const Cel& c) { Walker(p, c, Hex(0x9e2a1f), Hex(0x3a3040), false); }},
        {"walker3", [](Painter& p, const Cel& c) { Walker(p, c, Hex(0x3f7a3a), Hex(0x4a3a2a), false); }},
        {"dog", Dog},
        {"horse", [](Painter& p, const Cel& c) { Horse(p, c, false); }},
        {"horse_grazing", [](Painter& p, const Cel& c) { Horse(p, c, true); }},
        {"spark1", [](Painter& p, const Cel& c) { Light(p, c, Hex(0xffd870, 0.9)); }},
        {"spark2", [](Painter& p, const Cel& c) { Light(p, c, Hex(0xff8ac0, 0.9)); }},
        {"spark3", [](Painter& p, const Cel& c) { Light(p, c, Hex(0x8ae0ff, 0.9)); }},
        {"car1", [](Painter& p, const Cel& c) { Car(p, c, Hex(0xb0362a), true); }},
        {"car2", [](Painter& p, const Cel& c) { Car(p, c, Hex(0x2c5a8c), true); }},
        {"car3", [](Painter& p, const Cel& c) { Car(p, c, Hex(0xe0b040), true); }},
        {"car4", [](Painter& p, const Cel& c) { Car(p, c, Hex(0x3f7a3a), true); }},
        {"car5", [](Painter& p, const Cel& c) { Car(p, c, Hex(0xe8e4dc), true); }},
        {"boat", Boat},
        {"ripple", Ripple},
        {"beetle", [](Painter& p, const Cel& c) { Car(p, c, Hex(0x8ab0c8), false); }},
        {"stone_lantern", Lantern},
        {"blossom", [](Painter& p, const Cel& c) { Petals(p, c, Hex(0xf6b6cc), Hex(0xfbd9e6)); }},
        {"bicycle", Bicycle},
        {"cup", [](Painter& p, const Cel& c) { Cup(p, c, false); }},
        {"cup2", [](Painter& p, const Cel& c) { Cup(p, c, true); }},
        {"leaf", [](Painter& p, const Cel& c) { Leaf(p, c, 0.6); }},
        {"leaf2", [](Painter& p, const Cel& c) { Leaf(p, c, Phase(c) * 2 * M_PI); }},
        {"snake", Snake},
        {"sedan1", [](Painter& p, const Cel& c) { Car(p, c, Hex(0x7a3f8c), false); }},
        {"sedan2", [](Painter& p, const Cel& c) { Car(p, c, Hex(0xc07a1c), false); }},
        {"sunflower", [](Painter& p, const Cel& c) { Flower(p, c, Hex(0xf2c230), Hex(0x6a4a1a), 0.22); }},
        {"poppy", [](Painter& p, const Cel& c) { Flower(p, c, Hex(0xd8302a), Hex(0x2a1a1a), 0.18); }},
        {"plane_tree", [](Painter& p, const Cel& c) { Tree(p, c.w / 2, c.h - 2, c.h - 4, TreeKind::Round); }},
        {"fish", Fish},
        {"paper_lantern", PaperLantern},
        {"wave", Wave},
        {"cow", [](Painter& p, const Cel& c) { Cow(p, c, Hex(0x2a2a2a)); }},
        {"cow2", [](Painter& p, const Cel& c) { Cow(p, c, Hex(0x8a4a24)); }},
        {"snow", Snowfall},
        {"plane1", [](Painter& p, const Cel& c) { Plane(p, c, Hex(0x2c5a8c), Hex(0x9e2a1f)); }},
        {"plane2", [](Painter& p, const Cel& c) { Plane(p, c, Hex(0x9e2a1f), Hex(0x2c5a8c)); }},
        {"plane3", [](Painter& p, const Cel& c) { Plane(p, c, Hex(0x3f7a3a), Hex(0xd9a441)); }},
        {"snow_fir", [](Painter& p, const Cel& c) { Tree(p, c.w / 2, c.h - 2, c.h - 4, TreeKind::SnowFir); }},
        // A low palm in the pavement: its crown stays below the place sign it stands in front of.
        {"palm", [](Painter& p, const Cel& c) { Tree(p, c.w * 0.3, c.h - 2, c.h * 0.62, TreeKind::Palm); }},
        {"searchlight", Searchlight},
        {"helicopter", Helicopter},
        {"neon_star", [](Painter& p, const Cel& c) { Neon(p, c, 0); }},
        {"neon_open", [](Painter& p, const Cel& c) { Neon(p, c, 1); }},
        {"neon_cup", [](Painter& p, const Cel& c) { Neon(p, c, 2); }},
        {"neon_diner", [](Painter& p, const Cel& c) { Neon(p, c, 3); }},
        {"neon_arrow", [](Painter& p, const Cel& c) { Neon(p, c, 4); }},
    };
    return pieces;
}

} // namespace

bool KnownScenery(const std::string& name) { return Pieces().count(name) != 0; }

void DrawScenery(Painter& p, const Cel& cel, const std::string& name) { Pieces().at(name)(p, cel); }

} // namespace mkcontent
