// Drawing the award medals and their motifs.
#include "tools/mkcontent/Awards.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"

namespace mkcontent {

using namespace style;

namespace {

// The enamel of each motif, in award order.
const uint32_t kEnamel[kAwardMotifs] = {0xd8602a, 0x2c5a8c, 0xe08aa8, 0x3f8a5a, 0x7a5aa8, 0xb0281c,
                                        0xf4f1e8, 0x2c4a8c, 0x5b7a96, 0x8a5428, 0x3a6aa8, 0x1f8a8a,
                                        0xe0b030, 0x3f9a6a, 0x5a7aa0, 0xc09a3a, 0x9e2a1f};

// Drawing state shared by every step of one motif: the cairo context, the enamel and outline
// colours, the stroke scale, and whether the award is greyed.
struct Ink {
    cairo_t* cr;
    Colour enamel, line;
    // Motif units are scaled by m in DrawMedal, so px is s/120 device pixels divided by m. With s
    // = 120, Line(p, 2) strokes 2 device pixels; with s = 240 it strokes 4.
    double px;  // one pixel in the motif's units
    bool grey;  // not yet won: every colour greyed
    // Greys any colour of a motif not yet won. The line colour is not passed through here because
    // DrawMedal tones it before building the Ink.
    Colour Tone(Colour c) const { return grey ? Greyed(c) : c; }
    // Fills the current path in the toned colour, then outlines the same path 1.3 px wide in the
    // line colour.
    void Fill(Painter& p, Colour c) const {
        p.Source(Tone(c));
        p.Fill(true);
        p.Source(line);
        p.Stroke(1.3 * px);
    }
    // Strokes the current path in the line colour, with the width given in device pixels through
    // px.
    void Line(Painter& p, double width) const {
        p.Source(line);
        p.Stroke(width * px);
    }
};

// Adds a closed leaf shape from the current origin to a tip length away, pointing up before the
// rotation by angle. Cairo keeps path points in device space, so the shape survives cairo_restore,
// and the caller fills it.
void Petal(cairo_t* cr, double angle, double length, double width) {
    cairo_save(cr);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, width, -length * 0.35, width * 0.7, -length * 0.9, 0, -length);
    cairo_curve_to(cr, -width * 0.7, -length * 0.9, -width, -length * 0.35, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Appends a wavy line of humps curves from x0 to x1 at height y, with control points height above
// at each quarter and below at each three-quarter. With x0 = -0.6, x1 = 0.6 and 3 humps, step is
// 0.4. It opens a new subpath, so it can share a stroke with other lines.
void Waves(cairo_t* cr, double y, double x0, double x1, int humps, double height) {
    const double step = (x1 - x0) / humps;
    cairo_move_to(cr, x0, y);
    for (int k = 0; k < humps; ++k)
        cairo_curve_to(cr, x0 + step * (k + 0.25), y - height, x0 + step * (k + 0.75), y + height, x0 + step * (k + 1), y);
}

// The motif of an award in a box from -1 to 1 round the medal's centre.
void Motif(Painter& p, const Ink& ink, int award) {
    // Each case builds paths and fills or strokes them in order, so later shapes are painted over
    // earlier ones.
    cairo_t* cr = ink.cr;
    const Colour e = ink.enamel;
    // Starts from an empty path so that nothing left by DrawMedal joins the first shape.
    cairo_new_path(cr);
    switch (award) {
    case 0:  // the sun rising over the workshop's horizon
        // Angles run from pi + pi/14 to pi + 13pi/14, the upper half in cairo's downward y. The
        // rays therefore sit above the horizon at y = 0.25, starting at radius 0.52, just outside
        // the 0.42 sun.
        for (int k = 0; k < 7; ++k) {
            const double a = kPi + kPi * (k + 0.5) / 7;
            cairo_move_to(cr, std::cos(a) * 0.52, 0.25 + std::sin(a) * 0.52);
            cairo_line_to(cr, std::cos(a) * 0.85, 0.25 + std::sin(a) * 0.85);
        }
        ink.Line(p, 2.4);
        cairo_arc(cr, 0, 0.25, 0.42, kPi, 2 * kPi);
        cairo_close_path(cr);
        ink.Fill(p, e);
        // The horizon and the waves are stroked together by the single Line call.
        cairo_move_to(cr, -0.85, 0.25);
        cairo_line_to(cr, 0.85, 0.25);
        Waves(cr, 0.5, -0.6, 0.6, 3, 0.08);
        ink.Line(p, 2);
        break;
    case 1:  // a castle tower over the river
        cairo_rectangle(cr, -0.2, -0.7, 0.4, 0.75);
        ink.Fill(p, Lighter(e, 0.55));
        // Battlements 0.08 wide at x = -0.2, -0.04 and 0.12, so the last one ends at 0.2, flush
        // with the tower's right side.
        for (int k = 0; k < 3; ++k) cairo_rectangle(cr, -0.2 + k * 0.16, -0.82, 0.08, 0.12);
        ink.Fill(p, Lighter(e, 0.55));
        for (int k = 0; k < 3; ++k) Waves(cr, 0.22 + k * 0.22, -0.8, 0.8, 4, 0.09);
        // The waves are stroked in the toned enamel rather than the outline colour; the new path
        // after it keeps them out of the final clear.
        p.Source(ink.Tone(e));
        p.Stroke(3.2 * ink.px, true);
        cairo_new_path(cr);
        break;
    case 2:  // a five-petal blossom
        // Each petal is filled and outlined before the next one, 2pi/5 apart, so each outline is
        // partly covered by the following petal.
        for (int k = 0; k < 5; ++k) {
            Petal(cr, k * 2 * kPi / 5, 0.8, 0.42);
            ink.Fill(p, e);
        }
        cairo_arc(cr, 0, 0, 0.16, 0, 2 * kPi);
        ink.Fill(p, kGoldLight);
        break;
    case 3:  // a lotus on its pond
        cairo_save(cr);
        cairo_translate(cr, 0, 0.25);
        for (double a : {-0.9, 0.9, -0.45, 0.45, 0.0}) {
            // The upright petal comes last and is longer (0.95) and lighter, so it lies on top of
            // the four side petals.
            Petal(cr, a, a == 0.0 ? 0.95 : 0.8, 0.3);
            ink.Fill(p, a == 0.0 ? Lighter(e, 0.3) : e);
        }
        // Restored before the waves, so the pond at y = 0.3 is not shifted by the 0.25
        // translation.
        cairo_restore(cr);
        Waves(cr, 0.3, -0.8, 0.8, 3, 0.07);
        ink.Line(p, 2.2);
        break;
    case 4:  // a sprig of lavender
        cairo_move_to(cr, 0.1, 0.85);
        cairo_curve_to(cr, 0.05, 0.3, -0.05, -0.2, -0.05, -0.8);
        ink.Line(p, 2.2);
        for (int k = 0; k < 6; ++k) {
            const double y = -0.75 + k * 0.16;
            for (int side : {-1, 1}) {
                cairo_save(cr);
                cairo_translate(cr, -0.04 + side * 0.1, y);
                // A unit circle scaled to 0.09 by 0.13 gives each bud; six rows from y = -0.75
                // down to 0.05 on both sides of the stem.
                cairo_scale(cr, 0.09, 0.13);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr);
                ink.Fill(p, e);
            }
        }
        break;
    case 5:  // the dragon's flaming pearl
        for (int k = 0; k < 3; ++k) {
            cairo_save(cr);
            // Three flames turned -0.9, 0 and 0.9 radians about the centre, filled in gold before
            // the pearl covers their bases.
            cairo_rotate(cr, -0.9 + k * 0.9);
            cairo_move_to(cr, -0.2, -0.2);
            cairo_curve_to(cr, -0.3, -0.6, 0.1, -0.7, 0.0, -0.95);
            cairo_curve_to(cr, 0.35, -0.7, 0.3, -0.4, 0.2, -0.2);
            cairo_close_path(cr);
            cairo_restore(cr);
            ink.Fill(p, kGold);
        }
        cairo_arc(cr, 0, 0.1, 0.42, 0, 2 * kPi);
        ink.Fill(p, e);
        cairo_arc(cr, -0.12, -0.04, 0.12, 0, 2 * kPi);
        // Highlight at 55 % opacity, filled without an outline.
        p.Source(ink.Tone(Hex(0xffffff, 0.55)));
        p.Fill();
        break;
    case 6:  // a birch trunk with its leaves
        cairo_rectangle(cr, -0.16, -0.85, 0.32, 1.7);
        ink.Fill(p, e);
        for (int k = 0; k < 5; ++k) {
            const double y = -0.7 + k * 0.33;
            // k % 2 alternates the bark marks between the right and left edges of the trunk.
            cairo_move_to(cr, k % 2 ? -0.16 : 0.16, y);
            cairo_line_to(cr, k % 2 ? 0.02 : -0.04, y + 0.03);
        }
        ink.Line(p, 2.6);
        for (int side : {-1, 1}) {
            cairo_save(cr);
            cairo_translate(cr, side * 0.16, -0.3 + side * 0.2);
            Petal(cr, side * 1.2, 0.5, 0.22);
            cairo_restore(cr);
            // The leaves use a fixed green rather than the award's enamel; Fill still greys it for
            // a motif not yet won.
            ink.Fill(p, Hex(0x5a9a3a));
        }
        break;
    case 7:  // a star of the new world
        for (int k = 0; k < 10; ++k) {
            // Ten points alternating between radius 0.88 and 0.36, starting straight up, give a
            // five-pointed star. With no current point, the first line_to acts as a move_to.
            const double a = -kPi / 2 + k * kPi / 5, r = k % 2 ? 0.36 : 0.88;
            cairo_line_to(cr, std::cos(a) * r, std::sin(a) * r + 0.05);
        }
        cairo_close_path(cr);
        ink.Fill(p, e);
        break;
    case 8:  // a bridge of two arches over the river
        cairo_move_to(cr, -0.85, -0.15);
        cairo_line_to(cr, 0.85, -0.15);
        cairo_line_to(cr, 0.85, 0.35);
        // Arcs drawn negatively from right to left cut the two arches out of the deck's lower
        // edge.
        cairo_arc_negative(cr, 0.42, 0.35, 0.3, 0, kPi);
        cairo_arc_negative(cr, -0.42, 0.35, 0.3, 0, kPi);
        cairo_line_to(cr, -0.85, 0.35);
        cairo_close_path(cr);
        ink.Fill(p, Lighter(e, 0.4));
        cairo_rectangle(cr, -0.12, -0.7, 0.24, 0.55);
        ink.Fill(p, Lighter(e, 0.4));
        Waves(cr, 0.6, -0.8, 0.8, 4, 0.07);
        ink.Line(p, 2.2);
        break;
    case 9:  // a lidded stein
        cairo_rectangle(cr, -0.4, -0.45, 0.62, 1.05);
        ink.Fill(p, e);
        cairo_move_to(cr, 0.22, -0.25);
        cairo_curve_to(cr, 0.65, -0.25, 0.65, 0.35, 0.22, 0.35);
        ink.Line(p, 4);
        cairo_move_to(cr, -0.45, -0.45);
        cairo_curve_to(cr, -0.4, -0.75, 0.2, -0.75, 0.27, -0.45);
        cairo_close_path(cr);
        ink.Fill(p, kGoldLight);
        for (double y : {-0.2, 0.35}) {
            cairo_move_to(cr, -0.4, y);
            cairo_line_to(cr, 0.22, y);
        }
        ink.Line(p, 1.5);
        break;
    case 10:  // the snow-capped mountain
        cairo_move_to(cr, -0.9, 0.55);
        cairo_line_to(cr, -0.2, -0.6);
        cairo_line_to(cr, 0.2, -0.6);
        cairo_line_to(cr, 0.9, 0.55);
        cairo_close_path(cr);
        ink.Fill(p, e);
        cairo_move_to(cr, -0.45, -0.18);
        cairo_line_to(cr, -0.2, -0.6);
        cairo_line_to(cr, 0.2, -0.6);
        cairo_line_to(cr, 0.45, -0.18);
        cairo_line_to(cr, 0.2, -0.28);
        cairo_line_to(cr, 0.0, -0.14);
        cairo_line_to(cr, -0.2, -0.28);
        cairo_close_path(cr);
        ink.Fill(p, Hex(0xffffff));
        break;
    case 11:  // a rain cloud
        for (int k = 0; k < 4; ++k) {
            const double x = -0.45 + k * 0.3;
            cairo_move_to(cr, x, 0.25);
            // Rain streaks are stroked first, so the cloud filled afterwards covers their tops at
            // y = 0.25.
            cairo_line_to(cr, x - 0.12, 0.75);
        }
        p.Source(ink.Tone(e));
        p.Stroke(3 * ink.px);
        cairo_new_path(cr);
        cairo_arc(cr, -0.35, -0.05, 0.3, kPi * 0.5, kPi * 1.5);
        cairo_arc(cr, 0.0, -0.3, 0.38, kPi, 2 * kPi);
        cairo_arc(cr, 0.4, -0.05, 0.3, kPi * 1.5, kPi * 0.5);
        cairo_close_path(cr);
        ink.Fill(p, Hex(0xdfe3e6));
        break;
    case 12:  // a sail on the summer sea under the sun
        cairo_arc(cr, 0.45, -0.5, 0.26, 0, 2 * kPi);
        ink.Fill(p, e);
        cairo_move_to(cr, -0.1, -0.75);
        cairo_line_to(cr, -0.1, 0.3);
        cairo_line_to(cr, -0.65, 0.3);
        cairo_close_path(cr);
        ink.Fill(p, Hex(0xffffff));
        cairo_move_to(cr, -0.75, 0.3);
        cairo_line_to(cr, 0.45, 0.3);
        cairo_line_to(cr, 0.3, 0.5);
        cairo_line_to(cr, -0.6, 0.5);
        cairo_close_path(cr);
        ink.Fill(p, kCobalt);
        Waves(cr, 0.68, -0.85, 0.85, 4, 0.07);
        p.Source(ink.Tone(kCobalt));
        p.Stroke(2.4 * ink.px);
        cairo_new_path(cr);
        break;
    case 13:  // a palace roof of two tiers
        for (int tier = 0; tier < 2; ++tier) {
            // Tiers at y = -0.45 and 0.15 with half-widths 0.55 and 0.85, so the lower roof is
            // wider.
            const double y = -0.45 + tier * 0.6, half = 0.55 + tier * 0.3;
            cairo_move_to(cr, -half - 0.1, y - 0.1);
            cairo_curve_to(cr, -half * 0.5, y, -0.2, y - 0.3, 0, y - 0.35);
            cairo_curve_to(cr, 0.2, y - 0.3, half * 0.5, y, half + 0.1, y - 0.1);
            cairo_line_to(cr, half * 0.8, y + 0.06);
            cairo_line_to(cr, -half * 0.8, y + 0.06);
            cairo_close_path(cr);
            ink.Fill(p, e);
            cairo_rectangle(cr, -half * 0.6, y + 0.06, half * 1.2, 0.22);
            ink.Fill(p, kRed);
        }
        break;
    case 14:  // an onion dome with its cross
        cairo_move_to(cr, 0, -0.62);
        cairo_curve_to(cr, 0.2, -0.4, 0.55, -0.2, 0.5, 0.1);
        cairo_line_to(cr, -0.5, 0.1);
        cairo_curve_to(cr, -0.55, -0.2, -0.2, -0.4, 0, -0.62);
        cairo_close_path(cr);
        ink.Fill(p, e);
        cairo_rectangle(cr, -0.38, 0.1, 0.76, 0.65);
        ink.Fill(p, Hex(0xf4f1e8));
        cairo_rectangle(cr, -0.1, 0.35, 0.2, 0.4);
        ink.Fill(p, kWood);
        cairo_move_to(cr, 0, -0.62);
        cairo_line_to(cr, 0, -0.92);
        cairo_move_to(cr, -0.1, -0.82);
        cairo_line_to(cr, 0.1, -0.82);
        ink.Line(p, 2);
        break;
    case 15:  // an ear of wheat
        cairo_move_to(cr, 0.15, 0.9);
        cairo_curve_to(cr, 0.05, 0.4, 0.0, 0.0, 0.0, -0.2);
        ink.Line(p, 2.2);
        for (int k = 0; k < 4; ++k) {
            for (int side : {-1, 1}) {
                cairo_save(cr);
                cairo_translate(cr, 0, 0.1 - k * 0.26);
                Petal(cr, side * 0.5, 0.32, 0.14);
                cairo_restore(cr);
                ink.Fill(p, e);
            }
        }
        cairo_save(cr);
        cairo_translate(cr, 0, -0.85);
        // With length -0.3 turned by pi, the tip ends 0.3 above (0, -0.85), at the top of the ear.
        Petal(cr, kPi, -0.3, 0.12);
        cairo_restore(cr);
        ink.Fill(p, e);
        break;
    // Taken by every index the cases above do not name.
    default:  // the master's vase on the wheel, under a laurel
        cairo_move_to(cr, -0.12, -0.55);
        cairo_curve_to(cr, -0.1, -0.3, -0.5, -0.2, -0.45, 0.15);
        cairo_curve_to(cr, -0.4, 0.45, -0.2, 0.5, -0.2, 0.5);
        cairo_line_to(cr, 0.2, 0.5);
        cairo_curve_to(cr, 0.2, 0.5, 0.4, 0.45, 0.45, 0.15);
        cairo_curve_to(cr, 0.5, -0.2, 0.1, -0.3, 0.12, -0.55);
        cairo_close_path(cr);
        ink.Fill(p, e);
        cairo_rectangle(cr, -0.6, 0.5, 1.2, 0.14);
        ink.Fill(p, kWood);
        for (int side : {-1, 1})
            for (int k = 0; k < 4; ++k) {
                cairo_save(cr);
                // Leaves on an arc of radius 0.78 from 0.15pi to 0.66pi, mirrored by side, with
                // each one turned to follow the arc.
                const double a = kPi * (0.15 + k * 0.17);
                cairo_translate(cr, side * std::cos(a) * 0.78, -std::sin(a) * 0.78 + 0.2);
                Petal(cr, side * (kPi / 2 - a) - side * 0.6, 0.22, 0.1);
                cairo_restore(cr);
                ink.Fill(p, Hex(0x5a8a3a));
            }
        break;
    }
    // Drops whatever path the last case left, so the caller's next drawing starts empty.
    cairo_new_path(cr);
}

} // namespace

void DrawMedal(Painter& p, const Cel& cel, int award, const std::string& name, Look look) {
    // A gold (or, not yet won, grey) medal on its ribbon with the award's motif, the name on a
    // banner below it.
    cairo_t* cr = p.Cr();
    // s is the cel's smaller side. For a 120 by 160 cel: s = 120, cx = 60, cy = 70.4, r = 36.
    const double s = std::min(cel.w, cel.h), cx = cel.w / 2, cy = cel.h * 0.44, r = s * 0.3;
    const bool grey = look == Look::Disabled;
    const auto tone = [&](Colour c) { return grey ? Greyed(c) : c; };
    const Colour light = tone(kGoldLight), dark = tone(kGoldDark), ribbonA = tone(kRed), ribbonB = tone(kCobalt);
    // Two strips from the top edge to the medal's centre, red on the left and cobalt on the right.
    // Each crosses to the other side, and the disc drawn later covers their lower ends.
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + side * r * 0.9, cel.h * 0.02);
        cairo_line_to(cr, cx + side * r * 0.1, cel.h * 0.02);
        cairo_line_to(cr, cx - side * r * 0.5, cy);
        cairo_line_to(cr, cx + side * r * 0.2, cy);
        cairo_close_path(cr);
        p.Source(side < 0 ? ribbonA : ribbonB);
        p.Fill(true);
        p.Source(kWoodDark);
        p.Stroke(1);
    }
    // A glow between radius r and 1.22r that fades from 0.8 alpha to none.
    if (look == Look::Hover) {
        p.Circle(cx, cy, r * 1.22);
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r, cx, cy, r * 1.22);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.9, 0.5, 0.8);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.9, 0.5, 0);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    // The stroke width grows with the cel but never drops below one pixel.
    LitDisc(p, cx, cy, r, light, dark, std::max(1.0, s / 60), true);
    p.Circle(cx, cy, r * 0.86);
    p.Source(Mix(dark, light, 0.4));
    p.Stroke(std::max(1.0, s / 80));

    // The motif's -1 to 1 box is scaled to 0.7r, which keeps it mostly inside the inner ring at
    // 0.86r.
    const double m = r * 0.7;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, m, m);
    // award % kAwardMotifs wraps larger indices around, so award kAwardMotifs + 1 draws motif 1
    // with its enamel. The enamel is left untoned here because Ink.Fill tones it.
    const Ink ink{cr, Hex(kEnamel[award % kAwardMotifs]), tone(Darker(kGoldDark, 0.45)), 1.0 / m * (s / 120), grey};
    Motif(p, ink, award % kAwardMotifs);
    cairo_restore(cr);

    // The banner with the name, its ends folded back.
    const double bw = cel.w * 0.94, bh = cel.h * 0.17, bx = (cel.w - bw) / 2, by = cel.h * 0.8;
    const Colour band = tone(Hex(0x7a2418)), fold = tone(Hex(0x561810));
    // The folded ends are drawn first so the band covers them. Each runs from 0.1 bw inside the
    // band's end to 0.02 bw beyond it, and reaches lower than the band (1.2 bh).
    for (int side : {-1, 1}) {
        const double ex = side < 0 ? bx : bx + bw;
        cairo_new_path(cr);
        cairo_move_to(cr, ex - side * bw * 0.1, by + bh * 0.25);
        cairo_line_to(cr, ex + side * bw * 0.02, by + bh * 0.25);
        cairo_line_to(cr, ex - side * bw * 0.02, by + bh * 0.75);
        cairo_line_to(cr, ex + side * bw * 0.02, by + bh * 1.2);
        cairo_line_to(cr, ex - side * bw * 0.1, by + bh * 1.2);
        cairo_close_path(cr);
        p.Source(fold);
        p.Fill(true);
        p.Source(kWoodDark);
        p.Stroke(1);
    }
    // The band is inset 0.06 bw on each side, with a corner radius of a quarter of its height but
    // at most 4.
    p.RoundRect(bx + bw * 0.06, by, bw * 0.88, bh, std::min(4.0, bh / 4));
    // A vertical gradient from a lighter top to the band colour at the bottom.
    p.Gradient(0, by, Mix(band, Hex(0xffffff), 0.15), 0, by + bh, band);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1);
    TextStyle t;
    t.family = kSans;
    t.bold = true;
    // Text height is 62 % of the banner's height.
    t.size = bh * 0.62;
    t.ink = grey ? Hex(0xf0eeea) : kCream;
    // The name is fitted into 0.82 bw starting at 0.09 bw, engraved with half-transparent black.
    p.EngravedText(bx + bw * 0.09, by, bw * 0.82, bh, name, t, Hex(0x000000, 0.5));
}

} // namespace mkcontent
