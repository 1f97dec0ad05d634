// The scenery pieces, cel by cel. A piece's cels make one loop: cel i shows the phase i / count.
#include "tools/mkcontent/Scenery.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Shading.h"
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

// Fills the current path lit from the top left across the box (x0, y0)-(x1, y1) and draws its
// edge in a dark shade of the colour, so that a small figure reads on any ground.
void Body(Painter& p, double x0, double y0, double x1, double y1, Colour c) {
    p.Gradient(x0, y0, Lighter(c, 0.25), x1, y1, Darker(c, 0.15));
    p.Fill(true);
    p.Source(Darker(c, 0.5));
    p.Stroke(0.8);
}

// A closed outline from 'start' along the curves (their points in the picture's own units).
void CurvedPath(Painter& p, Pt start, std::initializer_list<Curve> curves) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, start.x, start.y);
    for (const Curve& c : curves) cairo_curve_to(cr, c.x1, c.y1, c.x2, c.y2, c.x, c.y);
    cairo_close_path(cr);
}

// A limb from a to b, w0 wide at a and w1 at b, round at both ends, in one flat colour.
void Limb(Painter& p, Pt a, Pt b, double w0, double w1, Colour c) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::max(1e-6, std::hypot(dx, dy));
    const double nx = -dy / len, ny = dx / len, an = std::atan2(ny, nx);
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, a.x + nx * w0 / 2, a.y + ny * w0 / 2);
    cairo_line_to(cr, b.x + nx * w1 / 2, b.y + ny * w1 / 2);
    cairo_arc_negative(cr, b.x, b.y, w1 / 2, an, an - M_PI);
    cairo_line_to(cr, a.x - nx * w0 / 2, a.y - ny * w0 / 2);
    cairo_arc_negative(cr, a.x, a.y, w0 / 2, an + M_PI, an);
    cairo_close_path(cr);
    p.Source(c);
    p.Fill();
}

// The knee (or elbow) of a limb of two parts, 'upper' and 'lower' long, from hip to foot; it
// bends towards +x when 'forward' is 1, towards -x when it is -1.
Pt Knee(Pt hip, Pt foot, double upper, double lower, double forward) {
    const double dx = foot.x - hip.x, dy = foot.y - hip.y;
    const double d = std::clamp(std::hypot(dx, dy), 1e-6, upper + lower - 1e-3);
    const double a = (upper * upper - lower * lower + d * d) / (2 * d), h = std::sqrt(std::max(0.0, upper * upper - a * a));
    const double ux = dx / d, uy = dy / d;
    Pt k{hip.x + ux * a - uy * h, hip.y + uy * a + ux * h};
    if ((k.x - (hip.x + ux * a)) * forward < 0) k = {hip.x + ux * a + uy * h, hip.y + uy * a - ux * h};
    return k;
}

// Draws in a box of the design's size, scaled to the cel.
class DesignBox {
public:
    DesignBox(Painter& p, const Cel& c, double w, double h) : mCr(p.Cr()) {
        cairo_save(mCr);
        cairo_scale(mCr, c.w / w, c.h / h);
    }
    ~DesignBox() { cairo_restore(mCr); }
    DesignBox(const DesignBox&) = delete;
    DesignBox& operator=(const DesignBox&) = delete;

private:
    cairo_t* mCr;
};

// A bird seen from the side, flying to the right, its wings at 'lift' (-1 down, 1 up).
void Bird(Painter& p, double cx, double cy, double size, double lift, Colour body) {
    cairo_t* cr = p.Cr();
    const double s = size;
    // A wing: from the shoulder on the back to its tip, the trailing edge notched by feathers.
    auto wing = [&](double root, double reach, Colour c) {
        const double tipX = cx - s * 0.42 + root, tipY = cy - s * 0.52 * lift * reach;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + s * 0.14 + root, cy - s * 0.04);
        cairo_curve_to(cr, cx + s * 0.05 + root, cy - s * 0.3 * lift * reach, tipX + s * 0.18, tipY, tipX, tipY);
        for (int k = 1; k <= 3; ++k)
            cairo_line_to(cr, tipX + s * 0.1 * k + s * 0.04, tipY + (cy - tipY) * 0.28 * k - s * 0.03 * (k % 2));
        cairo_line_to(cr, cx - s * 0.12 + root, cy);
        cairo_close_path(cr);
        Body(p, tipX, tipY, cx, cy, c);
    };
    wing(s * 0.06, 0.8, Darker(body, 0.25));
    // The tail, then the body and the head with its beak and eye.
    FillPoly(p, {{cx - s * 0.22, cy - s * 0.02}, {cx - s * 0.46, cy - s * 0.08}, {cx - s * 0.44, cy + s * 0.1}}, body);
    Ellipse(p, cx, cy, s * 0.3, s * 0.11);
    Body(p, cx - s * 0.3, cy - s * 0.11, cx + s * 0.3, cy + s * 0.11, body);
    FillEllipse(p, cx + s * 0.29, cy - s * 0.05, s * 0.1, s * 0.09, body);
    FillPoly(p, {{cx + s * 0.37, cy - s * 0.08}, {cx + s * 0.49, cy - s * 0.03}, {cx + s * 0.37, cy}}, Hex(0xd9a441));
    FillEllipse(p, cx + s * 0.31, cy - s * 0.07, s * 0.025, s * 0.025, Hex(0xffffff));
    wing(0, 1.0, body);
}

void Flock(Painter& p, const Cel& c) {
    const double t = Phase(c) * 2 * M_PI;
    Bird(p, c.w * 0.3, c.h * 0.45, 26, std::sin(t), Hex(0x3b4656));
    Bird(p, c.w * 0.7, c.h * 0.6, 20, std::sin(t + 1.8), Hex(0x4a5464));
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
    // A person walking to the right, legs and arms swinging through the cels (a design 24 x 48),
    // drawn at two thirds of the design on its feet at the foot of the cel: a little lower than
    // the places' doors.
    DesignBox box(p, c, 24, 48);
    cairo_translate(p.Cr(), 12, 46);
    cairo_scale(p.Cr(), 0.64, 0.64);
    cairo_translate(p.Cr(), -12, -46);
    const double t = Phase(c) * 2 * M_PI, swing = std::sin(t) * 4.5;
    const Colour skin = Hex(0xe0b48a), shoe = Hex(0x2a2018), sleeve = Darker(coat, 0.2);
    const Pt hip{12, 30}, shoulder{12, 18};
    // The far leg and arm first, in shade.
    for (int side : {-1, 1}) {
        const Colour leg = side < 0 ? Darker(legs, 0.3) : legs;
        const Pt foot{12 + side * swing, 44};
        const Pt knee = Knee(hip, foot, 7.6, 7.6, 1);
        Limb(p, hip, knee, 4.2, 3.4, leg);
        Limb(p, knee, foot, 3.4, 2.8, leg);
        FillEllipse(p, foot.x + 1.4, foot.y + 0.6, 2.6, 1.5, shoe);
        if (side < 0) {
            const Pt hand{12 + swing * 0.7, 28};
            Limb(p, shoulder, hand, 3.2, 2.6, Darker(sleeve, 0.2));
            FillEllipse(p, hand.x, hand.y + 0.5, 1.4, 1.4, Darker(skin, 0.15));
        }
    }
    // The coat: shoulders, waist and its hem over the hips.
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 8, 18.5);
    cairo_curve_to(cr, 8.5, 16, 15.5, 16, 16, 18.5);
    cairo_line_to(cr, 16.2, 31.5);
    cairo_line_to(cr, 7.8, 31.5);
    cairo_close_path(cr);
    Body(p, 8, 16, 16, 32, coat);
    // The neck and the head, lit from the left, with hair or a hat.
    Rect(p, 11, 13, 2.6, 3.5, Darker(skin, 0.1));
    Ellipse(p, 12.4, 10, 4, 4.4);
    Body(p, 8.4, 5.6, 16.4, 14.4, skin);
    if (hat) {
        Rect(p, 7, 6, 11, 1.6, Hex(0x2a2a2a));
        Rect(p, 8.8, 2.2, 7.4, 4.2, Hex(0x3a3a3a));
    } else {
        cairo_new_path(cr);
        cairo_arc(cr, 12.2, 9.6, 4.3, M_PI * 0.95, M_PI * 1.95);
        cairo_line_to(cr, 9.8, 9.4);
        cairo_close_path(cr);
        p.Source(Hex(0x4a2a1a));
        p.Fill();
    }
    FillEllipse(p, 14.6, 9.8, 0.6, 0.7, Hex(0x2a1a10));
    // The near arm over the coat.
    const Pt hand{12 - swing * 0.7, 28};
    Limb(p, shoulder, hand, 3.2, 2.6, sleeve);
    FillEllipse(p, hand.x, hand.y + 0.5, 1.4, 1.4, skin);
}

void Dog(Painter& p, const Cel& c) {
    // A dog trotting to the right, its legs and tail going with the cels (a design 48 x 32).
    DesignBox box(p, c, 48, 32);
    const double t = Phase(c) * 2 * M_PI, s = std::sin(t) * 3.5, g = 29;
    const Colour fur = Hex(0xa8763e), far = Darker(fur, 0.25), dark = Hex(0x5a3a1c);
    for (double lx : {16.0, 36.0}) {
        const double k = lx < 25 ? -s : s;
        Limb(p, {lx + 2, g - 11}, {lx + 2 + k, g - 1}, 3.4, 2.6, far);
    }
    Limb(p, {11, 15}, {5, 8 + s * 0.6}, 2.6, 1.6, fur);
    CurvedPath(p, {12, 14}, {{20, 12, 30, 12, 37, 12}, {41, 13, 41, 20, 37, 21}, {30, 21, 22, 21, 14, 20}, {9, 19, 9, 15, 12, 14}});
    Body(p, 10, 12, 40, 21, fur);
    for (double lx : {14.0, 34.0}) {
        const double k = lx < 25 ? s : -s;
        Limb(p, {lx, g - 12}, {lx + k, g - 1}, 3.8, 2.8, fur);
        FillEllipse(p, lx + k + 0.8, g - 0.6, 2, 1.1, dark);
    }
    // The head on its neck, the muzzle, a hanging ear, the eye and the nose.
    Limb(p, {36, 15}, {40, 9}, 6, 5, fur);
    Ellipse(p, 41, 8.5, 4.6, 4);
    Body(p, 36.5, 4.5, 45.5, 12.5, fur);
    Limb(p, {43, 9}, {45.2, 10.2}, 4.2, 3, Lighter(fur, 0.1));
    FillEllipse(p, 45.4, 9.7, 1, 0.9, Hex(0x1a1a1a));
    FillEllipse(p, 42.4, 7.2, 0.7, 0.7, Hex(0x1a1a1a));
    FillPoly(p, {{38, 5.5}, {40.5, 5.2}, {38.6, 12}, {36.8, 10.6}}, dark);
}

void Horse(Painter& p, const Cel& c, bool grazing) {
    // A horse in a field, facing right (a design 96 x 72): its head nods, or crops the grass, its
    // tail swishes and a hoof paws through the cels.
    DesignBox box(p, c, 96, 72);
    const double t = Phase(c) * 2 * M_PI, g = 68, nod = std::sin(t) * 2;
    const Colour coat = grazing ? Hex(0xefe9dd) : Hex(0x8a5228), hair = grazing ? Hex(0x9c907e) : Hex(0x3a2214);
    const Colour far = Darker(coat, 0.22), hoof = Hex(0x3a3430);
    FillEllipse(p, 44, g + 0.5, 28, 1.8, Hex(0x000000, 0.18));
    // A leg from the body to its hoof: a hind leg bends back at the hock, a foreleg at the knee.
    auto leg = [&](double x, bool hind, double lift, Colour col) {
        const Pt top{x, g - 27}, joint{x + (hind ? -2.5 : 0.5) + lift * 0.3, g - 13 - lift * 0.5};
        const Pt foot{x + (hind ? 0 : lift * 0.6), g - 2 - lift};
        Limb(p, top, joint, 8.5, 4.4, col);
        Limb(p, joint, foot, 4.4, 3.8, col);
        Rect(p, foot.x - 2.3, foot.y - 0.5, 4.6, 2.5, hoof);
    };
    const double paw = grazing ? 0 : std::max(0.0, std::sin(t)) * 5;
    leg(30, true, grazing ? std::max(0.0, std::sin(t)) * 2 : 0, far);
    leg(66, false, 0, far);
    // The tail hangs from the croup and swishes.
    const double swish = std::sin(t + 1) * 3;
    Limb(p, {19, 29}, {13 + swish * 0.4, 42}, 4.5, 5.5, hair);
    Limb(p, {13 + swish * 0.4, 42}, {12 + swish, 55}, 5.5, 2.5, hair);
    // The body: withers, back, croup, rump, belly and chest.
    CurvedPath(p, {60, 25},
               {{48, 22, 36, 24, 27, 25}, {20, 26, 16, 31, 17, 38}, {18, 44, 22, 47, 27, 47}, {38, 50, 52, 50, 61, 47},
                {67, 45, 71, 40, 70, 34}, {69, 29, 65, 26, 60, 25}});
    Body(p, 17, 22, 71, 50, coat);
    leg(24, true, 0, coat);
    leg(61, false, paw, coat);
    // The neck up to the poll, the head down to the muzzle.
    const Pt base{64, 33};
    const Pt poll = grazing ? Pt{80, 47 + nod} : Pt{80, 11 + nod};
    const Pt muzzle = grazing ? Pt{85, 63 + nod * 0.5} : Pt{89, 24 + nod};
    const double nx = poll.x - base.x, ny = poll.y - base.y, nl = std::hypot(nx, ny);
    Pt up{-ny / nl, nx / nl};
    if (up.y > 0) up = {-up.x, -up.y};
    Limb(p, base, poll, 16, 8, coat);
    Limb(p, {base.x + up.x * 5.5, base.y + up.y * 5.5}, {poll.x + up.x * 3, poll.y + up.y * 3}, 3.6, 2.4, hair);
    FillPoly(p, {{poll.x - 1.5, poll.y - 2}, {poll.x - 2.5 + up.x * 3, poll.y - 8}, {poll.x + 1.5, poll.y - 2.5}},
             Darker(coat, 0.2));
    Limb(p, poll, muzzle, 9, 6.5, coat);
    FillEllipse(p, muzzle.x, muzzle.y, 3.6, 3.2, Darker(coat, grazing ? 0.15 : 0.3));
    const Pt eye{poll.x + (muzzle.x - poll.x) * 0.22 + 1.5, poll.y + (muzzle.y - poll.y) * 0.22};
    FillEllipse(p, eye.x, eye.y, 1, 1, Hex(0x1a1208));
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
    // A cyclist riding to the left (a design 48 x 48): the wheels and the pedals turn through the
    // cels, the legs follow the pedals. Drawn at two thirds of the design on its wheels at the
    // foot of the cel, a little lower than the places' doors.
    DesignBox box(p, c, 48, 48);
    cairo_translate(p.Cr(), 24, 46);
    cairo_scale(p.Cr(), 0.66, 0.66);
    cairo_translate(p.Cr(), -24, -46);
    const double t = Phase(c) * 2 * M_PI;
    const Pt front{10, 37}, rear{38, 37}, crank{24, 37}, seat{30, 24}, head{13, 23};
    const Colour frame = Hex(0xb0362a), shirt = Hex(0x2c5a8c), trousers = Hex(0x3a3a44), skin = Hex(0xe0b48a);
    cairo_t* cr = p.Cr();
    FillEllipse(p, 24, 45.5, 19, 1.3, Hex(0x000000, 0.18));
    for (const Pt& w : {front, rear}) {
        Ellipse(p, w.x, w.y, 7.6, 7.6);
        p.Source(Hex(0x202024));
        p.Stroke(2.2);
        for (int k = 0; k < 3; ++k) {
            const double a = -t + k * M_PI / 3;
            Line(p, w.x - std::cos(a) * 6.5, w.y - std::sin(a) * 6.5, w.x + std::cos(a) * 6.5, w.y + std::sin(a) * 6.5, 0.6,
                 Hex(0xb8b8c0));
        }
        FillEllipse(p, w.x, w.y, 1.3, 1.3, Hex(0x8a8a92));
    }
    const Pt hip{31, 21};
    auto legTo = [&](double a, Colour col) {
        const Pt pedal{crank.x + std::cos(a) * 4.5, crank.y + std::sin(a) * 4.5};
        const Pt knee = Knee(hip, pedal, 10.5, 10.5, -1);
        Limb(p, hip, knee, 4.6, 3.6, col);
        Limb(p, knee, pedal, 3.6, 2.8, col);
        FillEllipse(p, pedal.x - 1.2, pedal.y, 2.4, 1.3, Hex(0x1a1a1a));
    };
    legTo(-t + M_PI, Darker(trousers, 0.35));
    // The frame: the down tube, seat tube, stays, fork, bars and saddle.
    for (const auto& [a, b] : {std::pair<Pt, Pt>{head, crank}, {seat, crank}, {crank, rear}, {seat, rear}, {head, front},
                               {head, {seat.x - 1, seat.y + 1}}})
        Line(p, a.x, a.y, b.x, b.y, 1.8, frame);
    Line(p, head.x, head.y, head.x + 1.5, head.y - 3, 1.6, Hex(0x2a2a2a));
    Line(p, head.x + 1.5, head.y - 3, head.x - 2, head.y - 3.6, 1.6, Hex(0x2a2a2a));
    FillEllipse(p, seat.x + 0.5, seat.y - 1.5, 3, 1.2, Hex(0x2a2a2a));
    FillEllipse(p, crank.x, crank.y, 2, 2, Hex(0x8a8a92));
    legTo(-t, trousers);
    // The rider leans to the bars: back, arm, head with a cap.
    cairo_new_path(cr);
    cairo_move_to(cr, 33.5, 22);
    cairo_curve_to(cr, 33, 15, 27, 10.5, 20, 11);
    cairo_line_to(cr, 18.6, 15.5);
    cairo_curve_to(cr, 24, 15.5, 28, 19, 28.5, 23);
    cairo_close_path(cr);
    Body(p, 18, 10, 34, 23, shirt);
    Limb(p, {21, 12.5}, {15.5, 19.5}, 3.2, 2.6, Darker(shirt, 0.15));
    FillEllipse(p, 12.6, 20, 1.5, 1.5, skin);
    Limb(p, {15.5, 19.5}, {12.6, 20}, 2.6, 2.2, skin);
    Ellipse(p, 17, 7.5, 3.7, 3.7);
    Body(p, 13.3, 3.8, 20.7, 11.2, skin);
    cairo_new_path(cr);
    cairo_arc(cr, 17.4, 7, 3.8, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    p.Source(Hex(0x9e2a1f));
    p.Fill();
    Rect(p, 11.6, 6.3, 3, 1.1, Hex(0x9e2a1f));
    FillEllipse(p, 14.8, 8.2, 0.6, 0.6, Hex(0x1a1208));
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

void Flower(Painter& p, const Cel& c, Colour petal, Colour heart, double r, double tall) {
    // A flower 'tall' pixels high on its stem from the foot of the cel, its head 'r' across each
    // way, swaying in the breeze; the stem bends with the cel.
    const double t = Phase(c) * 2 * M_PI, sway = std::sin(t) * tall * 0.12, foot = c.h - 1;
    const double hx = c.w / 2 + sway, hy = foot - tall + r * 1.05, stem = foot - hy;
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, c.w / 2, foot);
    cairo_curve_to(cr, c.w / 2, foot - stem * 0.45, hx, foot - stem * 0.7, hx, hy);
    Stroke(p, std::max(1.0, tall / 28), Hex(0x3f7a2a));
    FillEllipse(p, c.w / 2 + sway * 0.3 - r * 0.7, foot - stem * 0.4, r * 0.7, r * 0.35, Hex(0x4f8a2a));
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        FillEllipse(p, hx + std::cos(a) * r * 0.6, hy + std::sin(a) * r * 0.6, r * 0.45, r * 0.45, petal);
    }
    FillEllipse(p, hx, hy, r * 0.38, r * 0.38, heart);
}

void Cow(Painter& p, const Cel& c, Colour patch) {
    // A cow grazing, facing right (a design 80 x 56): it chews and flicks its tail.
    DesignBox box(p, c, 80, 56);
    const double t = Phase(c) * 2 * M_PI, g = 52, chew = std::sin(t) * 1.5;
    const Colour white = Hex(0xf6f2ea), far = Hex(0xd4cdc0), hoof = Hex(0x3a3430), pink = Hex(0xe8a8a0);
    cairo_t* cr = p.Cr();
    FillEllipse(p, 40, g + 0.3, 28, 1.4, Hex(0x000000, 0.18));
    auto leg = [&](double x, Colour col) {
        Limb(p, {x, g - 22}, {x, g - 2}, 6.5, 4.4, col);
        Rect(p, x - 2.3, g - 2.5, 4.6, 2.5, hoof);
    };
    leg(22, far);
    leg(60, far);
    const double flick = std::sin(t + 1) * 3;
    Limb(p, {14, 24}, {11 + flick * 0.5, 38}, 1.8, 1.6, Darker(white, 0.15));
    FillEllipse(p, 11 + flick * 0.5, 40, 2, 3, patch);
    // The body, square at the hips and shoulders, with its patches on it.
    CurvedPath(p, {16, 21}, {{30, 18, 50, 18, 63, 21}, {67, 23, 68, 31, 66, 37}, {56, 40, 30, 40, 17, 39}, {12, 36, 12, 24, 16, 21}});
    cairo_path_t* body = cairo_copy_path(cr);
    Body(p, 12, 18, 68, 40, white);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, body);
    cairo_clip(cr);
    FillEllipse(p, 30, 23, 9, 6, patch);
    FillEllipse(p, 50, 33, 8, 5, patch);
    FillEllipse(p, 62, 24, 4, 5, patch);
    cairo_restore(cr);
    cairo_path_destroy(body);
    FillEllipse(p, 24, 40, 4, 2.6, pink);
    leg(18, white);
    leg(56, white);
    // The head lowered to the grass: neck, face, horns, ear, eye and muzzle.
    Limb(p, {62, 27}, {70, 33 + chew}, 11, 8, white);
    Limb(p, {70, 31 + chew}, {74, 44 + chew}, 9, 7, white);
    FillEllipse(p, 74, 45 + chew, 4.2, 3.2, pink);
    FillEllipse(p, 73, 45.5 + chew, 0.8, 0.8, Hex(0x6a3a34));
    Limb(p, {68, 29 + chew}, {66, 25 + chew}, 1.8, 1.2, Hex(0xe8dcb8));
    Limb(p, {72, 29 + chew}, {74, 25 + chew}, 1.8, 1.2, Hex(0xe8dcb8));
    FillPoly(p, {{66, 31 + chew}, {61, 30 + chew}, {66, 34 + chew}}, patch);
    FillEllipse(p, 72.5, 36 + chew, 0.9, 0.9, Hex(0x1a1208));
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
    case 2:  // a steaming cup, on the right of its picture: the place on its left stays clear
        cairo_move_to(cr, w * 0.44, h * 0.45);
        cairo_line_to(cr, w * 0.48, h * 0.78);
        cairo_line_to(cr, w * 0.74, h * 0.78);
        cairo_line_to(cr, w * 0.78, h * 0.45);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * 0.8, h * 0.58, h * 0.07, -M_PI / 2, M_PI / 2);
        cairo_move_to(cr, w * 0.6, h * 0.36);
        cairo_curve_to(cr, w * 0.54, h * 0.28, w * 0.68, h * 0.24, w * 0.62, h * 0.16);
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
        // The tubes' glow: the word again in faint colour round about, no disc behind it.
        const char* word = design == 1 ? "OPEN" : "DINER";
        TextStyle halo = ts;
        halo.ink = Colour{tube.r, tube.g, tube.b, 0.14 * on};
        for (int k = 0; k < 12; ++k) {
            const double a = k * M_PI / 6, r = k % 2 ? 2.5 : 4;
            p.Text(6 + std::cos(a) * r, 6 + std::sin(a) * r, w - 12, h - 12, word, halo);
        }
        p.Text(6, 6, w - 12, h - 12, word, ts);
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
        // A sunflower about a person's height, a poppy at a person's knee.
        {"sunflower", [](Painter& p, const Cel& c) { Flower(p, c, Hex(0xf2c230), Hex(0x6a4a1a), 7, 27); }},
        {"poppy", [](Painter& p, const Cel& c) { Flower(p, c, Hex(0xd8302a), Hex(0x2a1a1a), 3.6, 11); }},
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
