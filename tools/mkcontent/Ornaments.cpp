// Drawing the locked country button, the blank recipe card, the menus' glassware and glints
// and the level marks.
#include "tools/mkcontent/Ornaments.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/Widgets.h"

namespace mkcontent {

using namespace style;

namespace {

// Traces a closed star of 2 * points corners, alternating outer and inner radius, with the first
// outer corner straight up; with five points the corners are 36 degrees apart. It only builds the
// path, and the caller fills or strokes it.
void StarShape(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5) {
    cairo_new_path(cr);
    for (int k = 0; k < 2 * points; ++k) {
        const double a = -kPi / 2 + k * kPi / points, r = k % 2 ? inner : outer;
        cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    cairo_close_path(cr);
}

// The shackle's top is at top and its arc has radius 0.32 * size. The body is size wide and 0.72 *
// size high, and the keyhole is a dot and a bar.
void Padlock(Painter& p, double cx, double top, double size, Colour metal, Colour line) {
    cairo_t* cr = p.Cr();
    const double bw = size, bh = size * 0.72, shackle = size * 0.32;
    cairo_new_path(cr);
    // The shackle is first stroked in the line colour, 2 px wider than the metal stroke drawn over
    // it, so a 1 px edge of line colour shows along the metal.
    cairo_arc(cr, cx, top + shackle, shackle, kPi, 2 * kPi);
    cairo_line_to(cr, cx + shackle, top + shackle + size * 0.25);
    p.Source(line);
    p.Stroke(size * 0.2 + 2, false);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - shackle, top + shackle + size * 0.25);
    cairo_arc(cr, cx, top + shackle, shackle, kPi, 2 * kPi);
    cairo_line_to(cr, cx + shackle, top + shackle + size * 0.25);
    p.Source(metal);
    p.Stroke(size * 0.2);
    // The body starts 0.05 * size above the ends of the shackle's legs and is filled after them,
    // so it is drawn over their ends.
    const double by = top + shackle + size * 0.2;
    p.RoundRect(cx - bw / 2, by, bw, bh, size * 0.12);
    p.Gradient(0, by, Lighter(metal, 0.2), 0, by + bh, Darker(metal, 0.15));
    p.Fill(true);
    p.Source(line);
    p.Stroke(1.5);
    cairo_new_path(cr);
    cairo_arc(cr, cx, by + bh * 0.4, size * 0.1, 0, 2 * kPi);
    p.Source(line);
    // Filling the keyhole dot drops its path, so the bar that follows is a path of its own,
    // stroked in the same colour.
    p.Fill();
    cairo_move_to(cr, cx, by + bh * 0.4);
    cairo_line_to(cr, cx, by + bh * 0.75);
    p.Stroke(size * 0.08);
}

} // namespace

void DrawLockedCountry(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    ButtonFace(p, Box{0, 0, cel.w, cel.h}, Look::Disabled, false);
    const double* win = kLockedNameWindow;
    Padlock(p, cel.w / 2 - 1, 9, 24, Hex(0xc8c2ba), Hex(0x3e3a36));
    // The clear window, sunk into the face with a dark upper and a light lower edge.
    cairo_save(cr);
    p.RoundRect(win[0], win[1], win[2], win[3], 3);
    // The CLEAR operator makes the window's pixels fully transparent instead of painting over
    // them. Restore puts the operator back, so the strokes after it paint normally.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
    p.RoundRect(win[0] - 1, win[1] - 1, win[2] + 2, win[3] + 2, 4);
    p.Source(Hex(0x3e3a36));
    p.Stroke(1.2);
    cairo_new_path(cr);
    cairo_move_to(cr, win[0] + 3, win[1] + win[3] + 1.5);
    cairo_line_to(cr, win[0] + win[2] - 3, win[1] + win[3] + 1.5);
    p.Source(Hex(0xb8b2aa));
    p.Stroke(1);
}

void DrawLockedNamePlate(Painter& p, double x, double y, const std::string& name) {
    const double* win = kLockedNameWindow;
    // A pixel larger than the window all round, so that no map shows at its edges.
    const Box b{x + win[0] - 1, y + win[1] - 1, win[2] + 2, win[3] + 2};
    p.RoundRect(b.x, b.y, b.w, b.h, 3);
    p.Gradient(0, b.y, Hex(0x5f5b56), 0, b.y + b.h, Hex(0x4c4844));
    p.Fill();
    TextStyle t;
    t.family = kSans;
    t.bold = true;
    t.size = 11.5;
    t.ink = Hex(0xf2eee8);
    // The text box is 2 px in from the plate's sides and 1 px in from its top and bottom; Text
    // shrinks the face until the name fits.
    p.Text(b.x + 2, b.y + 1, b.w - 4, b.h - 2, name, t);
}

void DrawFactoryMark(Painter& p, const Cel& cel, bool ready) {
    cairo_t* cr = p.Cr();
    // The roundel uses the shorter side s: its centre is at s/2 - 1 and its radius is s/2 - 3, so
    // a 40 px cel gives centre 19 and radius 17.
    const double s = std::min(cel.w, cel.h), cx = s / 2 - 1, cy = s / 2 - 1, r = s / 2 - 3;
    LitDisc(p, cx, cy, r, ready ? kGoldLight : Hex(0xe0705c), ready ? kGoldDark : kRed, 1.5, true);
    p.Circle(cx, cy, r * 0.78);
    p.Gradient(cx - r, cy - r, kPorcelain, cx + r, cy + r, kPorcelainShade);
    p.Fill();
    // The factory: a saw-tooth roof over its wall and a chimney; smoke rises while it works.
    // Set low and to the left on the porcelain, so that its smoke has room above it.
    const double u = r / 11, x0 = cx - 7 * u, my = cy + 1.5 * u, base = my + 5 * u;
    const Colour wall = ready ? kCobalt : Hex(0x7a7470);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, base);
    cairo_line_to(cr, x0, my - 0.5 * u);
    // Three roof teeth each rise to my - 3u at x0 + 3u, 6u and 9u, then drop straight back to my -
    // 0.5u.
    for (int k = 0; k < 3; ++k) {
        cairo_line_to(cr, x0 + (k * 3 + 3) * u, my - 3 * u);
        cairo_line_to(cr, x0 + (k * 3 + 3) * u, my - 0.5 * u);
    }
    cairo_line_to(cr, x0 + 10 * u, my - 0.5 * u);
    // The chimney, 2u wide at the right end, goes up to my - 6u and then down the right wall to
    // the base.
    cairo_line_to(cr, x0 + 10 * u, my - 6 * u);
    cairo_line_to(cr, x0 + 12 * u, my - 6 * u);
    cairo_line_to(cr, x0 + 12 * u, base);
    cairo_close_path(cr);
    p.Source(wall);
    p.Fill();
    for (int k = 0; k < 3; ++k) {
        cairo_rectangle(cr, x0 + (k * 3 + 1) * u, my + 1.2 * u, 1.6 * u, 1.8 * u);
        p.Source(ready ? kGoldLight : Hex(0x4a4642));
        p.Fill();
    }
    if (ready) {
        // The smoke stays on the porcelain, inside the rim.
        cairo_save(cr);
        p.Circle(cx, cy, r * 0.74);
        cairo_clip(cr);
        for (int k = 0; k < 3; ++k) {
            // Three puffs rise from above the chimney's centre at x0 + 11u. Each is larger,
            // higher, further left and fainter than the one before, with alpha 0.85, 0.65 and
            // 0.45.
            p.Circle(x0 + 11 * u - k * 1.2 * u, my - 7 * u - k * 1.4 * u, (0.9 + k * 0.35) * u);
            p.Source(Hex(0x8a94a0, 0.85 - k * 0.2));
            p.Fill();
        }
        cairo_restore(cr);
        return;
    }
    // Short of what it needs: a red badge with a white "!" at the lower right.
    const double br = r * 0.42, bx = cx + r * 0.68, by = cy + r * 0.68;
    LitDisc(p, bx, by, br, Hex(0xd04a3a), kRed, 1.2, false);
    TextStyle t;
    t.family = kSans;
    t.bold = true;
    // The glyph is 1.6 times the badge's radius; Text shrinks it if it does not fit the badge's
    // square.
    t.size = br * 1.6;
    t.ink = Hex(0xffffff);
    p.Text(bx - br, by - br, br * 2, br * 2, "!", t);
}

void DrawBlankCard(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double cx = cel.w / 2, cy = cel.h * 0.52, r = std::min(cel.w, cel.h) * 0.42;
    // The plate on its shadow: rim, well, and the question mark painted in cobalt.
    p.Circle(cx + 3, cy + 4, r);
    // The shadow is the same disc moved 3 px right and 4 px down, at 22% black. It is drawn first,
    // so the plate covers most of it.
    p.Source(Hex(0x000000, 0.22));
    p.Fill();
    p.Circle(cx, cy, r);
    p.Gradient(cx - r, cy - r, kPorcelain, cx + r, cy + r, kPorcelainShade);
    p.Fill(true);
    p.Source(Darker(kPorcelainShade, 0.45));
    p.Stroke(2);
    p.Circle(cx, cy, r * 0.68);
    // The well's gradient runs the other way from the plate's, lightest at the lower right.
    p.Gradient(cx + r, cy + r, kPorcelain, cx - r, cy - r, Hex(0xe8ebee));
    p.Fill(true);
    p.Source(Hex(0xbfc6cc));
    p.Stroke(1.5);
    p.Circle(cx, cy, r * 0.86);
    // The ring at 0.86r is dashed 4 px on, 4 px off. The dash stays set on the context until the
    // next call clears it; without that, every later stroke would be dashed too.
    cairo_set_dash(cr, std::vector<double>{4, 4}.data(), 2, 0);
    p.Source(Mix(kCobalt, kPorcelain, 0.35));
    p.Stroke(1.5);
    cairo_set_dash(cr, nullptr, 0, 0);
    TextStyle t;
    t.family = kSerif;
    t.bold = true;
    t.size = r * 0.95;
    t.ink = kCobalt;
    p.Text(cx - r * 0.6, cy - r * 0.6, r * 1.2, r * 1.2, "?", t);
}

void DrawGlass(Painter& p, const Cel& cel, bool trophy) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h, cx = w / 2;
    const Colour edge = Hex(0x2c4a6c, 0.85), body = Hex(0xdcecf6, 0.42), rim = trophy ? kGold : Hex(0xffffff, 0.9);
    // The foot and the stem.
    Ellipse(cr, cx, h * 0.9, w * 0.24, h * 0.045);
    p.Source(body);
    p.Fill(true);
    p.Source(edge);
    p.Stroke(1.5);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w * 0.03, h * 0.88);
    // The stem narrows from 0.06w at its foot to 0.04w at 0.58h, where the bowl's bottom meets it.
    cairo_curve_to(cr, cx - w * 0.02, h * 0.75, cx - w * 0.035, h * 0.66, cx - w * 0.02, h * 0.58);
    cairo_line_to(cr, cx + w * 0.02, h * 0.58);
    cairo_curve_to(cr, cx + w * 0.035, h * 0.66, cx + w * 0.02, h * 0.75, cx + w * 0.03, h * 0.88);
    cairo_close_path(cr);
    p.Source(Hex(0xe8f2f8, 0.7));
    p.Fill(true);
    p.Source(edge);
    p.Stroke(1.5);
    // The bowl: a tulip for the goblet, a wide cup with two handles for the trophy.
    cairo_new_path(cr);
    const double top = h * 0.1, bw = trophy ? w * 0.3 : w * 0.24;
    // The handles are drawn before the bowl, so the bowl's fill goes over their inner ends.
    if (trophy) {
        // Each handle twice: a dark stroke, then a lighter, thinner one along it.
        for (int side : {-1, 1})
            for (const auto& [colour, width] : {std::pair{kGoldDark, 5.0}, std::pair{kGoldLight, 2.5}}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx + side * bw * 0.95, top + h * 0.1);
                cairo_curve_to(cr, cx + side * w * 0.47, top + h * 0.08, cx + side * w * 0.45, top + h * 0.33,
                               cx + side * bw * 0.55, top + h * 0.36);
                p.Source(colour);
                p.Stroke(width);
            }
        cairo_new_path(cr);
        cairo_move_to(cr, cx - bw, top);
        cairo_curve_to(cr, cx - bw, top + h * 0.3, cx - w * 0.1, top + h * 0.44, cx - w * 0.02, h * 0.58);
        cairo_line_to(cr, cx + w * 0.02, h * 0.58);
        cairo_curve_to(cr, cx + w * 0.1, top + h * 0.44, cx + bw, top + h * 0.3, cx + bw, top);
    } else {
        cairo_move_to(cr, cx - bw * 0.82, top);
        cairo_curve_to(cr, cx - bw * 1.1, top + h * 0.22, cx - bw * 0.9, top + h * 0.4, cx - w * 0.02, h * 0.58);
        cairo_line_to(cr, cx + w * 0.02, h * 0.58);
        cairo_curve_to(cr, cx + bw * 0.9, top + h * 0.4, cx + bw * 1.1, top + h * 0.22, cx + bw * 0.82, top);
    }
    cairo_close_path(cr);
    // The bowl's path is copied because it is used three times: filled here, used as the clip for
    // the contents, and stroked after them. The copy is freed once it has been stroked.
    cairo_path_t* bowl = cairo_copy_path(cr);
    p.Gradient(cx - bw, 0, Hex(0xf4fafe, 0.55), cx + bw, 0, Hex(0xa8c4d8, 0.5));
    p.Fill();
    // What the glass holds: red wine in the goblet, pale gold in the trophy.
    cairo_save(cr);
    cairo_append_path(cr, bowl);
    cairo_clip(cr);
    // The liquid is a rectangle from its surface to below the cel, cut to the bowl by the clip.
    // The trophy is filled higher (0.2h) than the goblet (0.24h).
    cairo_rectangle(cr, 0, top + h * (trophy ? 0.2 : 0.24), w, h);
    p.Gradient(0, top + h * 0.2, trophy ? Hex(0xf5dc8e, 0.8) : Hex(0xb03048, 0.7), 0, h * 0.58,
               trophy ? Hex(0xd9a441, 0.85) : Hex(0x6a1020, 0.85));
    p.Fill();
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, bowl);
    p.Source(edge);
    p.Stroke(2);
    cairo_path_destroy(bowl);
    // The mouth's half-width matches where the bowl's outline starts at top: bw for the trophy and
    // bw * 0.82 for the goblet.
    const double mouth = trophy ? bw : bw * 0.82;
    Ellipse(cr, cx, top, mouth, h * 0.03);
    p.Source(Hex(0xeef6fb, 0.6));
    p.Fill(true);
    p.Source(rim);
    p.Stroke(trophy ? 3 : 1.5);
    // The light from the top left: a long sheen down the bowl and a spark on the rim.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - mouth * 0.62, top + h * 0.05);
    cairo_curve_to(cr, cx - mouth * 0.8, top + h * 0.2, cx - mouth * 0.6, top + h * 0.3, cx - mouth * 0.3, top + h * 0.38);
    p.Source(Hex(0xffffff, 0.85));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.Stroke(w * 0.025);
    StarShape(cr, cx - mouth * 0.55, top, w * 0.05, w * 0.012, 4);
    p.Source(Hex(0xffffff));
    p.Fill();
}

void DrawGlint(Painter& p, const Cel& cel, int step, bool gold) {
    // The twinkle grows, turns a little and fades over the four steps.
    cairo_t* cr = p.Cr();
    // Each array has one entry per step, chosen by step held to 0..3: the star's size as a share
    // of the shorter side, its turn in radians, and the halo's opacity. A step out of range draws
    // the nearest end.
    const double sizes[4] = {0.22, 0.42, 0.48, 0.3}, turns[4] = {0.0, 0.2, 0.45, 0.7};
    const double halos[4] = {0.25, 0.45, 0.7, 0.35};
    const int k = std::clamp(step, 0, 3);
    const double cx = cel.w / 2, cy = cel.h / 2, s = std::min(cel.w, cel.h) * sizes[k];
    const Colour core = gold ? kGoldLight : Hex(0xffffff), glow = gold ? kGold : Hex(0xbfe0ff);
    // The radial halo runs from the step's opacity at the centre to nothing at radius s.
    // cairo_paint covers the whole cel, but the halo is transparent beyond s.
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, 0, cx, cy, s);
    cairo_pattern_add_color_stop_rgba(halo, 0, glow.r, glow.g, glow.b, halos[k]);
    cairo_pattern_add_color_stop_rgba(halo, 1, glow.r, glow.g, glow.b, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turns[k]);
    // A wide glow star (inner radius 0.16s) is drawn under a core star of 0.6 its size; both are
    // built around the origin of the turned frame, which restore undoes.
    StarShape(cr, 0, 0, s, s * 0.16, 4);
    p.Source(glow);
    p.Fill();
    StarShape(cr, 0, 0, s * 0.6, s * 0.1, 4);
    p.Source(core);
    p.Fill();
    cairo_restore(cr);
}

void DrawLevelStar(Painter& p, const Cel& cel, int level) {
    cairo_t* cr = p.Cr();
    const double s = std::min(cel.w, cel.h);
    const double cx = cel.w / 2, cy = cel.h / 2 + s * 0.03;
    // The size grows with the level. At s = 64 the outer radius is 25.6 for levels 0 and 1, 28.8
    // for level 2 and 31.36 for level 3; the inner radius is always 0.45 of it.
    const double outer = s * (level >= 3 ? 0.49 : level == 2 ? 0.45 : 0.4), inner = outer * 0.45;
    const double line = s < 30 ? 1.0 : 2.0;
    if (level >= 3) {
        // Rays behind the best level.
        for (int k = 0; k < 5; ++k) {
            // The rays point between the star's arms, half of a 72-degree step from each point,
            // and run from the inner radius out to 0.5s.
            const double a = -kPi / 2 + (k + 0.5) * 2 * kPi / 5;
            cairo_new_path(cr);
            cairo_move_to(cr, cx + std::cos(a) * inner, cy + std::sin(a) * inner);
            cairo_line_to(cr, cx + std::cos(a) * s * 0.5, cy + std::sin(a) * s * 0.5);
            p.Source(Hex(0xfff2b0, 0.9));
            p.Stroke(s < 30 ? 1.2 : 3);
        }
    }
    StarShape(cr, cx, cy, outer, inner);
    // Each branch fills and keeps the path, then sets the outline colour for the one stroke that
    // follows all three.
    if (level <= 0) {
        p.Source(Hex(0x6a6058, 0.55));
        p.Fill(true);
        p.Source(Hex(0x3b2110, 0.6));
    } else if (level == 1) {
        p.Gradient(cx - outer, cy - outer, Hex(0xf0b080), cx + outer * 0.5, cy + outer, Hex(0x8a4a1c));
        p.Fill(true);
        p.Source(Hex(0x4a2410));
    } else {
        p.Gradient(cx - outer, cy - outer, level >= 3 ? Hex(0xfff4c0) : kGoldLight, cx + outer * 0.5, cy + outer, kGoldDark);
        p.Fill(true);
        p.Source(Darker(kGoldDark, 0.3));
    }
    p.Stroke(line);
    if (level >= 3) {
        p.Circle(cx, cy, inner * 0.55);
        p.Gradient(cx - inner, cy - inner, Hex(0xf06060), cx + inner, cy + inner, Hex(0x8a1010));
        p.Fill(true);
        p.Source(Darker(kGoldDark, 0.3));
        p.Stroke(s < 30 ? 0.8 : 1.5);
    }
    // A smaller white star up and to the left is drawn as a highlight, only on coloured stars of
    // 30 px or more, and fainter on bronze.
    if (level > 0 && s >= 30) {
        StarShape(cr, cx - s * 0.04, cy - s * 0.05, outer * 0.45, inner * 0.45);
        cairo_set_source_rgba(cr, 1, 1, 1, level == 1 ? 0.3 : 0.45);
        cairo_fill(cr);
    }
}

void DrawRatingMark(Painter& p, const Cel& cel, bool colour) {
    cairo_t* cr = p.Cr();
    const double h = cel.h, cx = cel.w / 2;
    cairo_new_path(cr);
    if (!colour) {
        // A vase's outline.
        SymmetricOutline(cr, cx, -h * 0.12, h * 0.1,
                         {{-h * 0.1, h * 0.3, -h * 0.42, h * 0.4, -h * 0.36, h * 0.66},
                          {-h * 0.32, h * 0.86, -h * 0.18, h * 0.9, -h * 0.16, h * 0.9}});
        p.Gradient(cx - h * 0.4, 0, kPorcelain, cx + h * 0.4, 0, kPorcelainShade);
        p.Fill(true);
        p.Source(kWoodDark);
        p.Stroke(1.2);
        return;
    }
    // A drop of glaze.
    cairo_move_to(cr, cx, h * 0.06);
    cairo_curve_to(cr, cx + h * 0.1, h * 0.3, cx + h * 0.36, h * 0.48, cx + h * 0.36, h * 0.64);
    cairo_arc(cr, cx, h * 0.64, h * 0.36, 0, kPi);
    cairo_curve_to(cr, cx - h * 0.36, h * 0.48, cx - h * 0.1, h * 0.3, cx, h * 0.06);
    cairo_close_path(cr);
    p.Gradient(cx - h * 0.3, h * 0.3, Hex(0x5a8ac0), cx + h * 0.3, h, kCobalt);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.2);
}

} // namespace mkcontent
