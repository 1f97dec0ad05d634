// The mini-games' pieces and the effect pictures, drawn with cairo.
#include "tools/mkcontent/MiniGameArt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/WorldKit.h"

namespace mkcontent {

using namespace style;

namespace {

// Ten corners alternating between the outer and inner radius, 36° apart, starting straight up. The
// first line_to, with no current point, acts as a move_to. The path is left for the caller to
// fill.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    cairo_new_path(cr);
    for (int k = 0; k < 10; ++k) {
        const double a = -kPi / 2 + k * kPi / 5;
        const double r = (k & 1) ? inner : outer;
        cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    cairo_close_path(cr);
}

} // namespace

// The glaze comes from (kind + 2) % 3: kind 0 gives the brown, kind 1 cobalt, kind 2 the green.
void DrawCoverBowl(Painter& p, const Cel& cel, int kind) {
    cairo_t* cr = p.Cr();
    const Colour glazes[3] = {kCobalt, Hex(0x5f9a78), Hex(0x8a4a22)};
    const Colour glaze = glazes[(kind + 2) % 3];
    const double w = cel.w, h = cel.h;
    // The dome: straight sides from the rim up, rounded into the top; a foot ring on top as a
    // handle. Every pixel below the foot is fully covered.
    const double top = 8, r = std::min(22.0, w / 3);
    // The outline is built twice: once as the clip for the glaze, band and sheen, and again after
    // the clip is gone, for the stroke.
    auto dome = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, 1, h - 3);
        cairo_line_to(cr, 1, top + r);
        cairo_arc(cr, 1 + r, top + r, r, kPi, 1.5 * kPi);
        cairo_arc(cr, w - 1 - r, top + r, r, 1.5 * kPi, 2 * kPi);
        cairo_line_to(cr, w - 1, h - 3);
        cairo_close_path(cr);
    };
    dome();
    cairo_save(cr);
    // The clip keeps the path, so the gradient fill that follows paints exactly the dome;
    // everything up to the restore stays inside it.
    cairo_clip_preserve(cr);
    p.Gradient(0, 0, Lighter(glaze, 0.35), w, h, Darker(glaze, 0.3));
    cairo_fill(cr);
    // A porcelain band with a painted line, as on the series' wares.
    cairo_rectangle(cr, 0, h * 0.55, w, h * 0.16);
    p.Source(kPorcelain);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 0, h * 0.63);
    // A wave of three full periods across the width (6π over w), its height 4% of the cel's, along
    // the middle of the band.
    for (double x = 0; x <= w; x += 2) cairo_line_to(cr, x, h * 0.63 + std::sin(x / w * 6 * kPi) * h * 0.04);
    p.Source(glaze);
    cairo_stroke(cr);
    // Sheen from the top left.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, w * 0.5, 0);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(sheen, 0.3, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(sheen, 0.6, 1, 1, 1, 0.0);
    cairo_set_source(cr, sheen);
    cairo_rectangle(cr, 0, top, w, h * 0.5);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    // The clip is dropped before the outline is stroked, so the whole line width shows and not
    // only its inner half.
    cairo_restore(cr);
    dome();
    p.Source(Darker(glaze, 0.6));
    p.Stroke(2);
    // The rim, a lip at the bottom.
    cairo_rectangle(cr, 1, h - 8, w - 2, 6);
    FillAndStroke(p, Darker(glaze, 0.2), Darker(glaze, 0.6), 1.5);
    // The foot ring on top, to lift it by.
    p.RoundRect(w / 2 - 14, 1, 28, top + 2, 3);
    FillAndStroke(p, Lighter(glaze, 0.15), Darker(glaze, 0.6), 1.5);
}

// The body runs between two curves from the rim line at 38% of the height down to the foot at 90%.
// The mouth is a unit circle scaled into an ellipse.
void DrawChance(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    // A little upright bowl in red glaze.
    cairo_move_to(cr, w * 0.08, h * 0.38);
    cairo_curve_to(cr, w * 0.1, h * 0.85, w * 0.3, h * 0.9, w * 0.5, h * 0.9);
    cairo_curve_to(cr, w * 0.7, h * 0.9, w * 0.9, h * 0.85, w * 0.92, h * 0.38);
    cairo_close_path(cr);
    p.Gradient(0, h * 0.3, Hex(0xd8584a), w * 0.5, h, Hex(0x8a1e18));
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    cairo_save(cr);
    cairo_translate(cr, w * 0.5, h * 0.38);
    cairo_scale(cr, w * 0.42, h * 0.12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The path outlives the restore, but the stroke is made under the unscaled matrix, so the
    // mouth's outline has an even width.
    cairo_restore(cr);
    FillAndStroke(p, kPorcelain, kWoodDark, 1.5);
}

void DrawBelt(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    // Rubber running right: the slats repeat every 30 px, so belts laid side by side at any
    // multiple of that join without a seam; each cel moves them on a step.
    const double step = 30;
    cairo_rectangle(cr, 0, 2, w, h - 4);
    p.Gradient(0, 0, Hex(0x5a5048), 0, h, Hex(0x2a2420));
    p.Fill();
    // Over 'count' cels the slats move one whole step: with count 6, cel 2 shifts them 10 px. A
    // count of zero is treated as one.
    const double shift = step * cel.index / std::max(1, cel.count);
    cairo_set_line_width(cr, 4);
    // Starting one step to the left, slats cover the left edge whatever the shift.
    for (double x = -step + shift; x < w + step; x += step) {
        cairo_move_to(cr, x, 4);
        cairo_line_to(cr, x, h - 4);
    }
    // All slats are stroked at once, in a translucent pale tone.
    cairo_set_source_rgba(cr, 0.85, 0.78, 0.62, 0.3);
    cairo_stroke(cr);
    cairo_rectangle(cr, 0, 2, w, h * 0.16);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
    cairo_fill(cr);
    for (double y : {2.0, h - 2.0}) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    p.Source(kWoodDark);
    p.Stroke(2);
}

void DrawRollers(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    // One steel roller, its spokes turned a little further in each cel.
    const double r = std::min(cel.w, cel.h) / 2 - 2, cx = cel.w / 2, cy = cel.h / 2;
    p.Circle(cx, cy, r);
    p.Gradient(cx - r, cy - r, Hex(0xd8dde2), cx + r, cy + r, Hex(0x4a5058));
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    // A quarter turn over the cycle is enough, since four spokes 90° apart look the same after it:
    // with count 4, cel 1 turns them π/8.
    const double turn = kPi / 2 * cel.index / std::max(1, cel.count);
    for (int k = 0; k < 4; ++k) {
        const double a = turn + k * kPi / 2;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.8, cy + std::sin(a) * r * 0.8);
    }
    p.Source(Hex(0x3a3f46));
    p.Stroke(2);
    p.Circle(cx, cy, r * 0.2);
    p.Source(kGold);
    p.Fill();
}

void DrawBeltFrame(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    // Steel: a beam when wide, a leg when narrow and low, an end housing when tall.
    const Colour steel = Hex(0x8a939c), dark = Hex(0x3a3f46);
    // How rounded and how thick the outline is depends on the smaller side.
    const double r = Corner(std::min(w, h));
    p.RoundRect(1, 1, w - 2, h - 2, r);
    p.Gradient(0, 0, Lighter(steel, 0.3), w * 0.3, h, Darker(steel, 0.35));
    p.Fill(true);
    p.Source(dark);
    p.Stroke(Outline(std::min(w, h)));
    // Rivets along the long side.
    const bool wide = w >= h;
    const double along = wide ? w : h;
    for (double t = 12; t < along - 6; t += 40) {
        p.Circle(wide ? t : w / 2, wide ? h / 2 : t, 2.5);
        FillAndStroke(p, Lighter(steel, 0.5), dark, 1);
    }
    (void)cr;
}

void DrawStar(Painter& p, const Cel& cel, int filled) {
    cairo_t* cr = p.Cr();
    const double s = std::min(cel.w, cel.h);
    // The centre is lowered by 3% of the size.
    const double cx = cel.w / 2, cy = cel.h / 2 + s * 0.03;
    const double outer = s * 0.47, inner = outer * 0.45;
    StarPath(cr, cx, cy, outer, inner);
    // A positive 'filled' gives a gold star; zero or less gives a translucent grey one with a
    // fainter outline.
    if (filled > 0) p.Gradient(cx - outer, cy - outer, kGoldLight, cx + outer * 0.5, cy + outer, kGoldDark);
    else p.Source(Hex(0x6a6058, 0.55));
    p.Fill(true);
    p.Source(filled > 0 ? Darker(kGoldDark, 0.3) : Hex(0x3b2110, 0.6));
    p.Stroke(s < 30 ? 1.0 : 2.0);
    // The small white highlight is drawn only on stars at least 30 px across.
    if (filled > 0 && s >= 30) {
        StarPath(cr, cx - s * 0.04, cy - s * 0.05, outer * 0.45, inner * 0.45);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
        cairo_fill(cr);
    }
}

void DrawCoins(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double s = std::min(cel.w, cel.h);
    // Everything is laid out in a centred square of side s, so wide or tall cels keep the coins
    // round.
    const double x0 = (cel.w - s) / 2, y0 = (cel.h - s) / 2;
    const double r = s * 0.2;
    // Two stacks and a coin lying in front, face up.
    const double stacks[][3] = {{0.32, 0.7, 5}, {0.62, 0.72, 3}};
    for (const auto& st : stacks)
        for (int i = 0; i < int(st[2]); ++i) {
            // Each coin sits 0.35 r above the one below and is drawn after it, so it covers its
            // top.
            const double cx = x0 + s * st[0], cy = y0 + s * st[1] - i * r * 0.35;
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, r, r * 0.4);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            p.Gradient(cx - r, cy, kGoldLight, cx + r, cy, kGoldDark);
            p.Fill(true);
            p.Source(Darker(kGoldDark, 0.4));
            p.Stroke(s < 60 ? 1.0 : 1.5);
        }
    // The face-up coin is drawn last, over the stacks.
    const double cx = x0 + s * 0.56, cy = y0 + s * 0.42, cr2 = s * 0.24;
    p.Circle(cx, cy, cr2);
    p.Gradient(cx - cr2, cy - cr2, kGoldLight, cx + cr2, cy + cr2, kGoldDark);
    p.Fill(true);
    p.Source(Darker(kGoldDark, 0.4));
    p.Stroke(s < 60 ? 1.2 : 2.0);
    p.Circle(cx, cy, cr2 * 0.75);
    p.Source(Darker(kGoldDark, 0.1));
    p.Stroke(1);
    StarPath(cr, cx, cy, cr2 * 0.5, cr2 * 0.22);
    FillAndStroke(p, Lighter(kGold, 0.3), kGoldDark, 1);
}

void DrawSpark(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double cx = cel.w / 2, cy = cel.h / 2, r = std::min(cel.w, cel.h) / 2;
    // A white glow, opaque at the centre and fully transparent at radius r; the paint covers the
    // whole cel.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.3, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0.55, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void DrawBurst(Painter& p, const Cel& cel, uint32_t seed) {
    cairo_t* cr = p.Cr();
    const Colour colours[] = {kGoldLight, Hex(0xff6a5a), Hex(0x7ad0ff), Hex(0x9cff8a), Hex(0xff9ae0)};
    // Seed 12 gives colours 2 and 3. Some seeds give one colour twice: seed 7 gives 2 and 2.
    const Colour c1 = colours[seed % 5], c2 = colours[(seed / 5 + 1) % 5];
    // t never reaches 0 or 1: with count 4, the cels give 0.2, 0.4, 0.6 and 0.8.
    const double t = (cel.index + 1.0) / (cel.count + 1.0);  // 0-1 over the cels
    const double cx = cel.w / 2, cy = cel.h / 2, R = std::min(cel.w, cel.h) / 2 - 2;
    // The square root makes the rays leap out early and slow down later: at t = 0.25 they reach
    // 0.625 R.
    const double reach = R * (0.25 + 0.75 * std::sqrt(t));
    // Full strength until t = 0.6, then falling towards 0.15 at t = 1: at t = 0.8 it is 0.575.
    const double fade = t < 0.6 ? 1.0 : std::max(0.0, 1.0 - (t - 0.6) / 0.4 * 0.85);
    // A glow at the heart, strongest early.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, reach);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.9, 0.5 * (1 - t));
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 0.9, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // Rays of sparks, each a streak with a bright head.
    const int rays = 14;
    for (int k = 0; k < rays; ++k) {
        // The seed also turns the whole burst by up to 0.6 radians.
        const double a = k * 2 * kPi / rays + (seed % 7) * 0.1;
        const Colour c = (k & 1) ? c1 : c2;
        // Odd rays reach the full distance and even ones 82% of it, which staggers the heads.
        const double head = reach * ((k & 1) ? 1.0 : 0.82);
        // The tail's start moves outward as t grows, so the streaks travel outwards rather than
        // only growing.
        const double tail = head * (0.35 + 0.3 * t);
        cairo_move_to(cr, cx + std::cos(a) * tail, cy + std::sin(a) * tail);
        cairo_line_to(cr, cx + std::cos(a) * head, cy + std::sin(a) * head);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, std::max(2.0, R * 0.07));
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.85 * fade);
        cairo_stroke(cr);
        // The head's dot has the same radius as the streak's width, at least 2 px.
        p.Circle(cx + std::cos(a) * head, cy + std::sin(a) * head, std::max(2.0, R * 0.07));
        cairo_set_source_rgba(cr, 1, 1, 1, fade);
        cairo_fill(cr);
    }
}

void DrawRise(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.6, 0.7);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.95, 0.6, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // An arrow pointing up: tip at 12% of the height, head out to 18% and 82% of the width at 48%,
    // and a shaft from 38% to 62% of the width down to 86%.
    world::Poly(p, {{w * 0.5, h * 0.12}, {w * 0.82, h * 0.48}, {w * 0.62, h * 0.48}, {w * 0.62, h * 0.86},
                    {w * 0.38, h * 0.86}, {w * 0.38, h * 0.48}, {w * 0.18, h * 0.48}});
    p.Gradient(0, h * 0.1, kGoldLight, 0, h * 0.9, kGoldDark);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(2);
}

void DrawClock(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double cx = cel.w / 2, cy = cel.h / 2, r = std::min(cel.w, cel.h) / 2 - 3;
    // A brass-rimmed porcelain face with its twelve marks; the program turns its own hand.
    LitDisc(p, cx, cy, r, kGoldLight, kGoldDark, 2, true);
    p.Circle(cx, cy, r * 0.86);
    p.Gradient(cx - r, cy - r, kPorcelain, cx + r, cy + r, kPorcelainShade);
    p.Fill(true);
    p.Source(kGoldDark);
    p.Stroke(1.5);
    // Angles run clockwise from twelve, x by sine and y by minus cosine. Every third mark (12, 3,
    // 6, 9) starts further in, is thicker and is cobalt.
    for (int k = 0; k < 12; ++k) {
        const double a = k * kPi / 6;
        const double inner = r * (k % 3 == 0 ? 0.62 : 0.7);
        cairo_move_to(cr, cx + std::sin(a) * inner, cy - std::cos(a) * inner);
        cairo_line_to(cr, cx + std::sin(a) * r * 0.78, cy - std::cos(a) * r * 0.78);
        p.Source(k % 3 == 0 ? kCobalt : kInk);
        p.Stroke(k % 3 == 0 ? 4 : 2);
    }
    // The centre stays clear: the program writes the level there.
}

void DrawDial(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double cx = cel.w / 2, cy = cel.h / 2, r = std::min(cel.w, cel.h) / 2 - 3;
    DrawClock(p, cel);
    // The minutes between the hour marks.
    for (int k = 0; k < 60; ++k) {
        // Every fifth minute is skipped, since an hour mark already stands there.
        if (k % 5 == 0) continue;
        const double a = k * kPi / 30;
        cairo_move_to(cr, cx + std::sin(a) * r * 0.74, cy - std::cos(a) * r * 0.74);
        cairo_line_to(cr, cx + std::sin(a) * r * 0.78, cy - std::cos(a) * r * 0.78);
    }
    p.Source(Hex(0x6a6058));
    p.Stroke(1);
    // The hands at ten past ten, pivoting under a porcelain boss whose middle the program writes
    // the level in (its number stands right of the middle, up to 24 px wide and 14 high).
    const double boss = r * 0.36;
    // A hand along 'angle' with a shaft of half-width 'width' from 'from' out to 2.5 widths short
    // of 'to', then a point at 'to'. (nx, ny) is the direction at right angles to the hand.
    const auto hand = [&](double angle, double from, double to, double width) {
        const double sx = std::sin(angle), sy = -std::cos(angle), nx = -sy, ny = sx;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + sx * from + nx * width, cy + sy * from + ny * width);
        cairo_line_to(cr, cx + sx * (to - width * 2.5) + nx * width, cy + sy * (to - width * 2.5) + ny * width);
        cairo_line_to(cr, cx + sx * to, cy + sy * to);
        cairo_line_to(cr, cx + sx * (to - width * 2.5) - nx * width, cy + sy * (to - width * 2.5) - ny * width);
        cairo_line_to(cr, cx + sx * from - nx * width, cy + sy * from - ny * width);
        cairo_close_path(cr);
        FillAndStroke(p, kInk, kInk, 1);
    };
    // Both hands start 4 px inside the boss, which is drawn after them and hides their ends.
    hand(-kPi / 3 - kPi / 36, boss - 4, r * 0.52, 3.2);  // the hour hand, just past ten
    hand(kPi / 3, boss - 4, r * 0.72, 2.4);              // the minute hand, at two
    p.Circle(cx, cy, boss);
    p.Gradient(cx - boss, cy - boss, kPorcelain, cx + boss, cy + boss, kPorcelainShade);
    p.Fill(true);
    p.Source(kGoldDark);
    p.Stroke(2.5);
}

void DrawHand(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    // A pointer, its tip at the top, its pivot at the foot.
    cairo_move_to(cr, w / 2, 1);
    cairo_line_to(cr, w * 0.85, h * 0.75);
    cairo_line_to(cr, w / 2, h - 1);
    cairo_line_to(cr, w * 0.15, h * 0.75);
    cairo_close_path(cr);
    p.Gradient(0, 0, kRed, w, 0, Darker(kRed, 0.3));
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    // The gold pivot's centre lies at 80% of the height.
    p.Circle(w / 2, h * 0.8, w * 0.25);
    FillAndStroke(p, kGold, kWoodDark, 1);
}

void DrawGear(Painter& p, const Cel& cel, int variant) {
    // The machine's wheels are told apart: brass with 12 teeth, steel with 10, copper with 14,
    // each with its own number of spokes.
    cairo_t* cr = p.Cr();
    const double cx = cel.w / 2, cy = cel.h / 2, r = std::min(cel.w, cel.h) / 2 - 2;
    // Normalised into 0–2 even for negative variants: variant -1 gives 2.
    const int v = ((variant % 3) + 3) % 3;
    const int teeth = 12 + (v == 1 ? -2 : v == 2 ? 2 : 0);
    const int holes = 5 - v;
    const Colour light[3] = {Hex(0xe0c07a), Hex(0xd4dce2), Hex(0xe8a070)};
    const Colour dark[3] = {Hex(0x7a5a22), Hex(0x58626c), Hex(0x7a3a1a)};
    const Colour hub[3] = {Hex(0x5a4018), Hex(0x3a4248), Hex(0x5a2a12)};
    cairo_new_path(cr);
    // Four corners per tooth, two on the outer radius and two on 0.84 r, which gives square teeth:
    // 12 teeth make 48 corners 7.5° apart.
    for (int k = 0; k < teeth * 4; ++k) {
        const double a = k * 2 * kPi / (teeth * 4);
        const double d = (k % 4 == 0 || k % 4 == 1) ? r : r * 0.84;
        cairo_line_to(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
    }
    cairo_close_path(cr);
    p.Gradient(cx - r, cy - r, light[v], cx + r, cy + r, dark[v]);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(2);
    // Holes between the rim and the hub.
    for (int k = 0; k < holes; ++k) {
        const double a = k * 2 * kPi / holes + 0.3;
        // The holes grow with the variant while their number falls: 5, 4 or 3.
        p.Circle(cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5, r * (0.12 + 0.03 * v));
        FillAndStroke(p, hub[v], kWoodDark, 1.5);
    }
    p.Circle(cx, cy, r * 0.18);
    FillAndStroke(p, Hex(0xb8c0c8), kWoodDark, 1.5);
}

void DrawLack(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double cx = cel.w / 2, cy = cel.h / 2, r = std::min(cel.w, cel.h) / 2 - 1.5;
    // A red ring with a bar across: not there, or not possible.
    const double line = std::max(2.5, r * 0.28);
    // The ring's middle lies at r - line/2, so the stroke's outer edge touches r.
    p.Circle(cx, cy, r - line / 2);
    FillAndStroke(p, Hex(0xffffff, 0.8), Hex(0xc0281e), line);
    // The bar runs at 45°, its ends 0.7 (r - line) along each axis, which is just inside the
    // ring's inner edge.
    cairo_move_to(cr, cx - (r - line) * 0.7, cy - (r - line) * 0.7);
    cairo_line_to(cr, cx + (r - line) * 0.7, cy + (r - line) * 0.7);
    p.Stroke(line);
}

void DrawFlame(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    // A kiln's flame: red outside, yellow within, white at the heart.
    const std::pair<double, Colour> layers[] = {
        {1.0, Hex(0xd8401a)}, {0.7, Hex(0xf59a1e)}, {0.42, Hex(0xffe27a)}, {0.2, Hex(0xfffbe8)}};
    // Drawn from the largest layer down, so each smaller one lies on the last. All share the base
    // at 95% of the height; k scales the width and the height: k = 1 peaks at 8% of the height, k
    // = 0.2 at about 82%.
    for (const auto& [k, c] : layers) {
        const double bw = w * 0.42 * k, base = h * 0.95, top = h * (1 - 0.92 * k);
        cairo_move_to(cr, w / 2, top);
        cairo_curve_to(cr, w / 2 + bw * 0.4, top + (base - top) * 0.3, w / 2 + bw, base - (base - top) * 0.4, w / 2 + bw * 0.6, base);
        cairo_curve_to(cr, w / 2 + bw * 0.2, base + 2, w / 2 - bw * 0.2, base + 2, w / 2 - bw * 0.6, base);
        cairo_curve_to(cr, w / 2 - bw, base - (base - top) * 0.4, w / 2 - bw * 0.4, top + (base - top) * 0.3, w / 2, top);
        cairo_close_path(cr);
        p.Source(c);
        p.Fill();
    }
}

void DrawCountryBadge(Painter& p, const Cel& cel, int country, const std::string& name) {
    cairo_t* cr = p.Cr();
    const Colour accent = kCountryAccent[country];
    const double cx = cel.w / 2, cy = cel.h / 2, r = std::min(cel.w, cel.h) / 2 - 3;
    // A shadow 2 px down and to the right, then the disc with a gold band 5 px wide and a thin
    // dark line just outside it.
    p.Circle(cx + 2, cy + 2, r);
    p.Source(kShadow);
    p.Fill();
    p.Circle(cx, cy, r);
    p.Gradient(cx - r, cy - r, Lighter(accent, 0.35), cx + r, cy + r, Darker(accent, 0.3));
    p.Fill(true);
    p.Source(kGold);
    p.Stroke(5);
    p.Circle(cx, cy, r + 1);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    // A pottery with its kiln chimney, smoke rising.
    const double s = r * 0.9, bx = cx - s * 0.55, by = cy - s * 0.05;
    // The chimney and the building are one path and are filled and stroked together.
    cairo_rectangle(cr, bx + s * 0.72, by - s * 0.5, s * 0.16, s * 0.6);
    cairo_rectangle(cr, bx, by, s * 1.1, s * 0.42);
    FillAndStroke(p, kParchment, kWoodDark, 1.5);
    cairo_move_to(cr, bx - s * 0.06, by);
    cairo_line_to(cr, bx + s * 0.3, by - s * 0.3);
    cairo_line_to(cr, bx + s * 0.66, by);
    cairo_close_path(cr);
    FillAndStroke(p, kRed, kWoodDark, 1.5);
    // Three puffs of smoke, each further up and to the right of the chimney and larger than the
    // last.
    for (int i = 0; i < 3; ++i) {
        p.Circle(bx + s * (0.84 + i * 0.1), by - s * (0.62 + i * 0.14), s * (0.06 + i * 0.03));
        p.Source(Hex(0xffffff, 0.6));
        p.Fill();
    }
    cairo_rectangle(cr, bx + s * 0.42, by + s * 0.18, s * 0.16, s * 0.24);
    p.Source(kWood);
    p.Fill();
    TextStyle t;
    t.family = kSerif;
    t.bold = true;
    t.size = r * 0.26;
    t.ink = kCream;
    // The name goes in a box 1.6 r wide, from 0.42 r below the centre.
    p.EngravedText(cx - r * 0.8, cy + r * 0.42, r * 1.6, r * 0.34, name, t, Hex(0x000000, 0.6));
}

void DrawBonusRound(Painter& p, const Cel& cel, bool hover) {
    // A wooden tile with a gear of the production machine and a gold star over it.
    const double w = cel.w, h = cel.h;
    p.RoundRect(2, 2, w - 4, h - 4, Corner(std::min(w, h)));
    // Hovering lightens the wood and brightens the gold rim.
    p.Gradient(0, 0, hover ? Lighter(kWoodLight, 0.2) : kWoodLight, 0, h, kWood);
    p.Fill(true);
    p.Source(hover ? kGoldLight : kGold);
    p.Stroke(3);
    cairo_t* cr = p.Cr();
    // Each picture is moved into place by a translation that the restore undoes, so the gear and
    // the star draw from the origin of their own smaller cels, 0.8 and 0.6 of the height.
    cairo_save(cr);
    cairo_translate(cr, w * 0.08, h * 0.1);
    DrawGear(p, Cel{h * 0.8, h * 0.8, 0, 1}, 0);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, w * 0.5, h * 0.2);
    DrawStar(p, Cel{h * 0.6, h * 0.6, 0, 1}, 1);
    cairo_restore(cr);
}

} // namespace mkcontent
