// The shared brushes of the world's pictures.
#include "tools/mkcontent/WorldKit.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/mkcontent/Style.h"

namespace mkcontent::world {

// Shared drawing helpers for the world's scene pictures, all painting through a Painter and its
// cairo context. Poly, ArchPath and Ellipse only build a fresh path and leave colour and fill to
// the caller. FillPoly, FillEllipse, Rect and Line also paint it, and the scenery pieces (Sky,
// Ridge, Cloud, Tree, Windows, Sign, Glow) are built from these or from cairo directly. Scatter
// gives a repeatable pseudo-random sequence: Next mixes its state with three xor-shift steps and
// maps the low 24 bits into [0, 1). So a given seed always yields the same values, which is how
// Windows picks the lit windows.
double Scatter::Next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    // Dividing 24 bits by 2^24 gives a value from 0 up to, but never reaching, 1.
    return (mState & 0xffffff) / double(0x1000000);
}

void Poly(Painter& p, const std::vector<Pt>& points) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    // On a fresh path the first line_to acts as a move_to, so the first point needs no special
    // step. An empty list leaves an empty path.
    for (const Pt& pt : points) cairo_line_to(cr, pt.x, pt.y);
    cairo_close_path(cr);
}

void FillPoly(Painter& p, const std::vector<Pt>& points, Colour c) {
    Poly(p, points);
    p.Source(c);
    p.Fill();
}

void ArchPath(Painter& p, double cx, double bottom, double half, double spring) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, cx - half, bottom);
    cairo_line_to(cr, cx - half, spring);
    // The sides rise from bottom to spring. The half-circle from π to 2π, with y pointing down,
    // passes over the top and peaks at spring - half.
    cairo_arc(cr, cx, spring, half, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + half, bottom);
    cairo_close_path(cr);
}

void Ellipse(Painter& p, double cx, double cy, double rx, double ry) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A unit circle is scaled to the radii. The 0.01 floor keeps the scale from becoming singular,
    // which cairo would not accept. The path stays in device space after the restore, so only the
    // arc used the scaled transform.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void FillEllipse(Painter& p, double cx, double cy, double rx, double ry, Colour c) {
    Ellipse(p, cx, cy, rx, ry);
    p.Source(c);
    p.Fill();
}

void Rect(Painter& p, double x, double y, double w, double h, Colour c) {
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), x, y, w, h);
    p.Source(c);
    p.Fill();
}

void Line(Painter& p, double x0, double y0, double x1, double y1, double width, Colour c) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    p.Source(c);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.Stroke(width);
}

void Sky(Painter& p, double w, double h, Colour top, Colour bottom) {
    cairo_new_path(p.Cr());
    cairo_rectangle(p.Cr(), 0, 0, w, h);
    p.Gradient(0, 0, top, 0, h, bottom);
    p.Fill();
}

void Ridge(Painter& p, double w, double y, double amplitude, double waves, double phase, double bottom, Colour top,
           Colour low) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 0, bottom);
    // Samples every 8 pixels up to 8 past the right edge, so the line reaches it. 'waves' is how
    // many full periods of the main sine fit across w, and a second sine at 2.3 times the rate
    // roughens the line. Since the weights sum to 1, heights stay within amplitude of y.
    for (double x = 0; x <= w + 8; x += 8) {
        const double t = x / w * waves * 2 * M_PI + phase;
        cairo_line_to(cr, x, y - amplitude * (0.65 * std::sin(t) + 0.35 * std::sin(2.3 * t + 1.7)));
    }
    cairo_line_to(cr, w + 8, bottom);
    cairo_close_path(cr);
    // The gradient starts at the highest point a peak can reach.
    p.Gradient(0, y - amplitude, top, 0, bottom, low);
    p.Fill();
}

void Cloud(Painter& p, double cx, double cy, double w, Colour c, double wrap) {
    const double offsets[] = {0, -wrap, wrap};
    for (double off : offsets) {
        // Without wrap, only the middle copy is drawn. With it, copies shifted by wrap either way
        // are drawn too, so a cloud cut by one edge of a wrap-wide picture reappears at the other.
        if (off != 0 && wrap <= 0) continue;
        const double x = cx + off, h = w * 0.32;
        // The shaded underside keeps the colour's own alpha.
        const Colour shade = Mix(c, Hex(0x8a9bb0, c.a), 0.35);
        FillEllipse(p, x, cy + h * 0.25, w * 0.5, h * 0.35, shade);
        FillEllipse(p, x - w * 0.22, cy + h * 0.05, w * 0.26, h * 0.42, c);
        FillEllipse(p, x + w * 0.2, cy + h * 0.08, w * 0.28, h * 0.38, c);
        FillEllipse(p, x - w * 0.02, cy - h * 0.2, w * 0.24, h * 0.55, c);
    }
}

void Tree(Painter& p, double x, double baseY, double h, TreeKind kind) {
    const Colour trunk = Hex(0x5a3a1e), dark = Hex(0x2f5a2a), mid = Hex(0x4b7f38), light = Hex(0x79a94d);
    switch (kind) {
    case TreeKind::Round:
    case TreeKind::Maple:
    case TreeKind::Blossom: {
        // The broad-leaved kinds share one shape, a trunk under four overlapping ellipses from
        // dark to light; blossom and maple only swap the colours.
        Rect(p, x - h * 0.04, baseY - h * 0.45, h * 0.08, h * 0.45, trunk);
        Colour a = dark, b = mid, c = light;
        if (kind == TreeKind::Blossom) a = Hex(0xd98aa6), b = Hex(0xf0aecb), c = Hex(0xfbd9e6);
        if (kind == TreeKind::Maple) a = Hex(0x9e3a1a), b = Hex(0xcf5f22), c = Hex(0xeea04a);
        FillEllipse(p, x, baseY - h * 0.62, h * 0.36, h * 0.32, a);
        FillEllipse(p, x - h * 0.12, baseY - h * 0.7, h * 0.22, h * 0.2, b);
        FillEllipse(p, x + h * 0.12, baseY - h * 0.64, h * 0.2, h * 0.18, b);
        FillEllipse(p, x - h * 0.08, baseY - h * 0.8, h * 0.14, h * 0.12, c);
        break;
    }
    case TreeKind::Fir:
    case TreeKind::SnowFir: {
        Rect(p, x - h * 0.04, baseY - h * 0.15, h * 0.08, h * 0.15, trunk);
        // Three overlapping tiers, each a quarter of the height lower and wider than the last.
        // SnowFir adds a white cap on each tier's top.
        for (int i = 0; i < 3; ++i) {
            const double top = baseY - h + i * h * 0.25, wide = h * (0.18 + 0.09 * i);
            FillPoly(p, {{x, top}, {x + wide, top + h * 0.42}, {x - wide, top + h * 0.42}}, i % 2 ? dark : Hex(0x24472a));
            if (kind == TreeKind::SnowFir)
                FillPoly(p, {{x, top}, {x + wide * 0.5, top + h * 0.18}, {x, top + h * 0.13}, {x - wide * 0.55, top + h * 0.2}},
                         Hex(0xf4f8fc));
        }
        break;
    }
    case TreeKind::Palm: {
        cairo_t* cr = p.Cr();
        cairo_new_path(cr);
        cairo_move_to(cr, x, baseY);
        cairo_curve_to(cr, x + h * 0.02, baseY - h * 0.4, x + h * 0.1, baseY - h * 0.7, x + h * 0.06, baseY - h * 0.9);
        p.Source(Hex(0x7a5a34));
        p.Stroke(h * 0.05);
        const double tx = x + h * 0.06, ty = baseY - h * 0.9;
        for (int i = 0; i < 7; ++i) {
            // Seven fronds at angles from 1.05π to 1.95π fan over the crown from left to right,
            // each curving down at its tip.
            const double a = M_PI * (1.05 + i * 0.15), len = h * 0.38;
            cairo_new_path(cr);
            cairo_move_to(cr, tx, ty);
            cairo_curve_to(cr, tx + std::cos(a) * len * 0.5, ty + std::sin(a) * len * 0.5 - h * 0.08,
                           tx + std::cos(a) * len, ty + std::sin(a) * len * 0.3 + h * 0.05,
                           tx + std::cos(a) * len, ty + std::sin(a) * len * 0.3 + h * 0.12);
            p.Source(i % 2 ? mid : dark);
            p.Stroke(h * 0.045);
        }
        break;
    }
    case TreeKind::Birch: {
        Rect(p, x - h * 0.025, baseY - h * 0.8, h * 0.05, h * 0.8, Hex(0xf1efe8));
        // Six dark bark marks run up the trunk, 0.12·h apart, starting 0.1·h above the base.
        for (int i = 0; i < 6; ++i) Rect(p, x - h * 0.025, baseY - h * (0.1 + i * 0.12), h * 0.03, h * 0.015, Hex(0x2a2a2a));
        // Thin drooping twigs with a few late golden leaves.
        for (int i = 0; i < 5; ++i) {
            // Twigs alternate sides going up, each a little longer than the last, with a leaf near
            // its tip.
            const double side = i % 2 ? 1 : -1, y = baseY - h * (0.5 + i * 0.07);
            Line(p, x, y, x + side * h * (0.12 + 0.02 * i), y + h * 0.1, 1, Hex(0x4a3a2a));
            FillEllipse(p, x + side * h * (0.1 + 0.02 * i), y + h * 0.08, h * 0.035, h * 0.03, Hex(0xd9a441, 0.9));
        }
        break;
    }
    case TreeKind::Poplar: {
        Rect(p, x - h * 0.03, baseY - h * 0.2, h * 0.06, h * 0.2, trunk);
        FillEllipse(p, x, baseY - h * 0.58, h * 0.12, h * 0.42, dark);
        FillEllipse(p, x - h * 0.03, baseY - h * 0.66, h * 0.06, h * 0.28, mid);
        break;
    }
    }
}

void Windows(Painter& p, double x, double y, double w, double h, int cols, int rows, Colour dark, Colour lit,
             double litShare, uint32_t seed) {
    Scatter s(seed);
    // Each window fills the middle 56% by 60% of its grid cell. One Next per window, row by row,
    // decides lit or dark, so the same seed and grid light the same windows.
    const double cw = w / cols, ch = h / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            Rect(p, x + c * cw + cw * 0.22, y + r * ch + ch * 0.2, cw * 0.56, ch * 0.6, s.Next() < litShare ? lit : dark);
}

void Sign(Painter& p, double x, double y, double w, double h, const std::string& words, bool lit) {
    std::string text = words;
    // Bars and newlines become spaces, so the sign shows one line.
    for (char& c : text)
        if (c == '|' || c == '\n') c = ' ';
    p.RoundRect(x + 1.5, y + 2, w, h, 3);
    p.Source(style::kShadow);
    p.Fill();
    p.RoundRect(x, y, w, h, 3);
    p.Gradient(0, y, lit ? Hex(0x8a4c1e) : style::kWood, 0, y + h, lit ? style::kWood : Hex(0x4e2a10));
    p.Fill(true);
    p.Source(style::kWoodDark);
    p.Stroke(1.5);
    p.RoundRect(x + 2, y + 2, w - 4, h - 4, 2);
    p.Source(lit ? style::kGoldLight : style::kGold);
    p.Stroke(1);
    TextStyle ts;
    ts.family = style::kSans;
    ts.bold = true;
    ts.size = std::min(16.0, h * 0.62);
    ts.ink = style::kCream;
    p.EngravedText(x + 4, y + 1, w - 8, h - 2, text, ts, Hex(0x1a0c04, 0.8));
}

void Glow(Painter& p, double cx, double cy, double radius, Colour c) {
    cairo_t* cr = p.Cr();
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    // Full colour at the centre, a little over half its alpha at 35% of the radius, and clear at
    // the edge.
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 0.35, c.r, c.g, c.b, c.a * 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context keeps its own reference to the pattern as its source, so the pattern can be
    // released here.
    cairo_pattern_destroy(g);
}

} // namespace mkcontent::world
