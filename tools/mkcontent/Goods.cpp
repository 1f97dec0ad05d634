// Dinnerware and materials, drawn with cairo in the house light (top left).
#include "tools/mkcontent/Goods.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>

#include "tools/mkcontent/GameData.h"
#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/Table.h"

namespace mkcontent {

using namespace style;

namespace {

// The colours of the materials 1-36 (21 bodies, then the glazes 22-36).
const uint32_t kMaterialColours[36] = {
    // The body materials (1-21): each at least 15 apart (CIE76) from every other material, and 25
    // from those of the same outline (the sacks; the heaps of powder and of stone on their
    // boards), so that no two look alike.
    0xddccaa, 0x995555, 0xddffee, 0x998877, 0xee9988, 0xaaaa77, 0xbbaaaa, 0xcc7755, 0x555533,
    0x77aacc, 0xffcc99, 0xffeedd, 0x995533, 0xcceebb, 0x443333, 0xffbbdd, 0x667777, 0xddddff,
    0xaadddd, 0xbb9955, 0x994400,
    // The glazes (22-36), kept as far apart.
    0xdfe9ee, 0x1f4e9c, 0x9cc7a4, 0xb5432a, 0x2f8f5b, 0x5a3418, 0x887744, 0x2bb3b1, 0xe9b422,
    0xeeee99, 0xe58fa6, 0x771122, 0x447766, 0xaa8822, 0x1c1d2a,
};

// The outline a material is drawn with, as DrawMaterial chooses it: a cloth sack, a heap of powder
// or of broken stone on a board, or a jar of glaze.
enum class Heap { Sack, Powder, Stone, Jar };

// Every id of 22 or more is a glaze and gets a jar; body ids are split by the lists below, and any
// other id, 0 or negative ones included, falls to Powder: 6 gives Powder, 5 gives Stone, 9 gives
// Sack. DrawGlazePot relies on the Jar case to reject non-glazes.
Heap HeapOf(int id) {
    if (id >= 22) return Heap::Jar;
    switch (id) {
    case 1: case 2: case 3: case 4: case 8: case 9: case 20: case 21: return Heap::Sack;
    case 5: case 10: case 11: case 15: case 16: case 17: case 18: return Heap::Stone;
    default: return Heap::Powder;
    }
}

// The wares of one content folder keyed by recipe Id, built once by LoadCatalogue and kept by
// WareOf.
struct Catalogue {
    std::map<int, Ware> wares;
};

// Matches the name's last space-separated word, case and all, so "Blue Willow Teapot" gives
// Teapot; a name without a space has rfind return npos, and npos + 1 wraps to 0, so the whole name
// is compared. On no match *known is false and Plate is only a placeholder the caller must not
// use; known must not be null.
Shape ShapeOfName(const std::string& name, bool* known) {
    const std::pair<const char*, Shape> shapes[] = {{"Plate", Shape::Plate}, {"Bowl", Shape::Bowl},
                                                    {"Cup", Shape::Cup},     {"Teapot", Shape::Teapot},
                                                    {"Vase", Shape::Vase}};
    const std::string last = name.substr(name.rfind(' ') + 1);
    for (const auto& [word, shape] : shapes)
        if (last == word) {
            *known = true;
            return shape;
        }
    *known = false;
    return Shape::Plate;
}

// Two passes: the first gathers every recipe, hand-written and series alike, and each series'
// glazes; the second makes the wares, since a ware's glazes come from all five recipes of its
// series.
Catalogue LoadCatalogue(const std::string& contentDir) {
    const std::string name = "properties/DataBluePrint.xml";
    XmlFile file = ReadXmlFile(contentDir + "/" + name, name);
    // A file that opened but stopped early on a parser error is refused as well, so a half-read
    // catalogue never reaches WareOf's cache.
    if (!file.opened || !file.error.empty()) throw ContentError(contentDir + "/" + name + ": cannot be read: " + file.error);
    std::vector<Recipe> recipes;
    for (const XmlItem& e : file.items) {
        // Only start tags whose enclosing path is exactly DataBluePrint count, so a ColorSrc
        // belongs to the latest BluePrint before it, and one met before any BluePrint is dropped.
        if (e.isText || e.section != "DataBluePrint") continue;
        if (e.value == "BluePrint") {
            Recipe r;
            r.id = e.Int("Id");
            // An absent Name leaves the name empty, which ShapeOfName cannot match, so the recipe
            // throws below.
            r.name = e.Find("Name") ? *e.Find("Name") : "";
            recipes.push_back(r);
        } else if (e.value == "ColorSrc" && !recipes.empty()) {
            recipes.back().colours.push_back({e.Int("Id"), e.Int("IsColor")});
        }
    }
    // The series recipes come after the hand-written ones; SeriesRecipes throws ContentError on a
    // bad row, and that propagates out of WareOf.
    for (Recipe& r : SeriesRecipes(contentDir)) recipes.push_back(std::move(r));
    // One series, one set of glazes: the glazes its recipes take, in the order first met.
    std::map<int, std::vector<int>> palette;
    for (const Recipe& r : recipes) {
        // Five recipe Ids to a series by integer division: Ids 1-5 are series 0, 6-10 series 1,
        // 76-80 series 15.
        std::vector<int>& colours = palette[(r.id - 1) / 5];
        // Only IsColor 1-3 marks a glaze, so body materials (kBodyColour) are skipped, and a glaze
        // that all five recipes take is listed once.
        for (const auto& [glaze, stage] : r.colours)
            if (stage >= 1 && stage <= 3 && std::find(colours.begin(), colours.end(), glaze) == colours.end())
                colours.push_back(glaze);
    }
    Catalogue c;
    for (const Recipe& r : recipes) {
        bool known = false;
        Ware w;
        w.shape = ShapeOfName(r.name, &known);
        // The first recipe whose name ends in no known shape stops the whole catalogue.
        if (!known) throw ContentError(name + ": recipe " + std::to_string(r.id) + " (" + r.name + ") names no shape");
        w.series = (r.id - 1) / 5;
        w.glazes = palette[w.series];
        // A repeated Id overwrites the earlier ware, so a series recipe replaces a hand-written
        // one of the same Id.
        c.wares[r.id] = w;
    }
    return c;
}



// Light from the top left over whatever is clipped: a sheen above, a shade below and right.
void Shade(Painter& p, double x, double y, double w, double h) {
    // Paints the whole clip region, so callers clip to the body first; the gradient runs from (x,
    // y) towards (x + 0.6w, y + h), white at 45% opacity fading out by 0.45 of the way, then to
    // black at 35% at the far end.
    cairo_t* cr = p.Cr();
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + w * 0.6, y + h);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

// A soft grey shadow on the ground under a piece.
void GroundShadow(Painter& p, double cx, double cy, double rx, double ry) {
    // A unit circle scaled to rx by ry, so the radial fade reaches the ellipse's edge; it is
    // nudged right by 8% of rx, away from the top-left light, and save/restore keep the transform
    // from leaking to the caller.
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_translate(cr, cx + rx * 0.08, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// The colours a ware shows with 'stages' of its glazes on: the ground, the band and the painting.
struct Glazing {
    // The colours of the ground, the rim band and the painting.
    Colour ground, band, paint;
    // Whether the band and the painting are drawn at all.
    bool banded = false, painted = false;
};

// A negative stages means the finished ware with all its glazes on; otherwise only the first
// stages glazes count. For glazes {23, 25, 30}: stages 0 gives plain bisque, 1 the ground of 23
// alone, 2 adds the band of 25, 3 adds the painting of 30.
Glazing GlazingOf(const Ware& w, int stages) {
    const Colour bisque = Hex(0xe8d9c0);
    const size_t on = stages < 0 ? w.glazes.size() : std::min(w.glazes.size(), size_t(stages));
    Glazing g;
    g.ground = on >= 1 ? MaterialColour(w.glazes[0]) : bisque;
    // A series of one glaze still shows a rim and painting: gold and cobalt on its ground.
    const Colour second = w.glazes.size() >= 2 ? MaterialColour(w.glazes[1]) : kGold;
    // The band and paint colours come from the full glaze list whatever the stage; a missing third
    // glaze becomes light gold beside a second glaze, and cobalt when there is none.
    const Colour third = w.glazes.size() >= 3 ? MaterialColour(w.glazes[2]) : (w.glazes.size() >= 2 ? kGoldLight : kCobalt);
    g.band = second;
    g.paint = third;
    // A finished ware short of a second or third glaze still gets its band or painting in the
    // fallback colours, but a partial stage with too few glazes shows nothing extra: one glaze
    // with stages 5 gives on = 1, so neither band nor painting.
    g.banded = on >= 2 || (stages < 0 && w.glazes.size() < 2);
    g.painted = on >= 3 || (stages < 0 && w.glazes.size() < 3);
    // Paint that would vanish into its ground is drawn darker or lighter.
    if (Contrast(g.band, g.ground) < 1.6) g.band = Luminance(g.ground) > 0.4 ? Darker(g.band, 0.45) : Lighter(g.band, 0.5);
    // The paint is checked against the band after the band's own adjustment, which is why this
    // line comes second.
    if (Contrast(g.paint, g.band) < 1.4) g.paint = Luminance(g.band) > 0.4 ? Darker(g.paint, 0.5) : Lighter(g.paint, 0.55);
    return g;
}

// The painting of a series over the clipped body, around (cx, cy) within a width w.
void Painting(Painter& p, int series, double cx, double cy, double w, double h, Colour paint) {
    // series % 4 chooses the motif, so series 0, 4, 8 and 12 all get dots. Callers clip to the
    // body, so a motif wider than the body is cut at its edge.
    cairo_t* cr = p.Cr();
    p.Source(paint);
    switch (series % 4) {
    case 0: // a row of dots
        for (int i = -3; i <= 3; ++i) {
            // Seven dots 0.16w apart, from -0.48w to +0.48w, their radius the smaller of 0.22h and
            // 0.065w so wide low bands keep round, separate dots.
            p.Circle(cx + i * w * 0.16, cy, std::min(h * 0.22, w * 0.065));
            p.Fill();
        }
        break;
    case 1: { // a flower of five petals with leaves
        // Petal centres on a circle of radius 0.45h, the first straight above the centre (sin 0 =
        // 0, -cos 0 = -1), each 72 degrees on.
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * kPi / 5;
            Ellipse(cr, cx + std::sin(a) * h * 0.45, cy - std::cos(a) * h * 0.45, h * 0.32, h * 0.32);
            cairo_fill(cr);
        }
        p.Source(Hex(0xffffff, 0.8));
        p.Circle(cx, cy, h * 0.18);
        p.Fill();
        break;
    }
    case 2: // a wave
        // The sine runs from -5π to 5π across the 2w span, five full waves, sampled in w/24 steps;
        // the line is never thinner than 1.5 so small pieces still show it.
        cairo_move_to(cr, cx - w, cy);
        for (double x = -w; x <= w; x += w / 24)
            cairo_line_to(cr, cx + x, cy + std::sin(x / w * 5 * kPi) * h * 0.3);
        cairo_set_line_width(cr, std::max(1.5, h * 0.22));
        cairo_stroke(cr);
        break;
    default: // leaves along a stem
        cairo_set_line_width(cr, std::max(1.0, h * 0.08));
        cairo_move_to(cr, cx - w * 0.5, cy);
        cairo_line_to(cr, cx + w * 0.5, cy);
        cairo_stroke(cr);
        for (int i = -2; i <= 2; ++i) {
            const double lx = cx + i * w * 0.2;
            // (i & 1) alternates the leaves: i = -1 and 1 lie above the stem, -2, 0 and 2 below.
            Ellipse(cr, lx, cy - h * 0.25 * ((i & 1) ? 1 : -1), h * 0.32, h * 0.16);
            cairo_fill(cr);
        }
        break;
    }
}

// Strokes the current path in the ground darkened by 65%, 2 wide on pieces larger than 100,
// otherwise 1.5.
void Outline(Painter& p, const Glazing& g, double size) {
    p.Source(Darker(g.ground, 0.65));
    p.Stroke(size > 100 ? 2.0 : 1.5);
}

// A band with the series' painting across the clipped body at height cy.
void Decorate(Painter& p, const Ware& w, const Glazing& g, double cx, double cy, double width, double band) {
    // The band spans 2 * width around cx and relies on the body's clip to trim it to the outline;
    // the painting takes 75% of the band's height so it sits inside it.
    if (g.banded) {
        p.Source(g.band);
        cairo_rectangle(p.Cr(), cx - width, cy - band / 2, 2 * width, band);
        p.Fill();
    }
    if (g.painted) Painting(p, w.series, cx, cy, width, band * 0.75, g.paint);
}

// s is the cell's size; coordinates are relative to the origin DrawWare moved to.
void DrawPlate(Painter& p, const Ware& w, const Glazing& g, double s) {
    cairo_t* cr = p.Cr();
    const double cx = s * 0.5, cy = s * 0.53, rx = s * 0.46, ry = s * 0.33;
    GroundShadow(p, cx, cy + ry * 0.35, rx, ry * 0.9);
    Ellipse(cr, cx, cy, rx, ry);
    FillAndClip(p, g.ground);
    if (g.banded) {
        // The two ellipses filled even-odd leave only the ring between 0.66 and 0.9 of the radii,
        // the rim band; the rule goes back to winding so later fills are whole.
        Ellipse(cr, cx, cy, rx * 0.9, ry * 0.9);
        Ellipse(cr, cx, cy, rx * 0.66, ry * 0.66);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        p.Source(g.band);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    // The well, a shade lower than the rim.
    Ellipse(cr, cx, cy + ry * 0.04, rx * 0.6, ry * 0.6);
    p.Source(Darker(g.ground, 0.08));
    cairo_fill(cr);
    if (g.painted) {
        cairo_save(cr);
        // The painting is drawn round, then squashed by ry / rx so it lies flat in the well: with
        // s = 100, rx = 46 and ry = 33, a scale of about 0.72.
        cairo_translate(cr, cx, cy + ry * 0.04);
        cairo_scale(cr, 1.0, ry / rx);
        Painting(p, w.series, 0, 0, rx * 0.7, rx * 0.38, g.paint);
        cairo_restore(cr);
    }
    Shade(p, 0, 0, s, s);
    // The restore after Shade lifts the body clip, so the outline that follows is drawn whole; the
    // fills used up the path, hence the ellipse is traced again.
    cairo_restore(cr);
    Ellipse(cr, cx, cy, rx, ry);
    Outline(p, g, s);
    // A gleam on the rim.
    cairo_set_line_width(cr, s * 0.02);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx * 0.95, ry * 0.95);
    // In cairo's downward y, 1.1π to 1.45π is the upper-left arc, the side the light falls on.
    cairo_arc(cr, 0, 0, 1, kPi * 1.1, kPi * 1.45);
    // The scale is dropped before stroking so the pen width stays s * 0.02 and is not squashed
    // with the ellipse.
    cairo_restore(cr);
    cairo_stroke(cr);
}

// The bowl's side from the rim at top down to a flat base at top + 0.44s, mirrored about cx;
// traced once to fill and clip and once to outline.
void BowlPath(cairo_t* cr, double s) {
    const double cx = s * 0.5, top = s * 0.34, rx = s * 0.44;
    cairo_move_to(cr, cx - rx, top);
    cairo_curve_to(cr, cx - rx, top + s * 0.3, cx - rx * 0.5, top + s * 0.42, cx - rx * 0.3, top + s * 0.44);
    cairo_line_to(cr, cx + rx * 0.3, top + s * 0.44);
    cairo_curve_to(cr, cx + rx * 0.5, top + s * 0.42, cx + rx, top + s * 0.3, cx + rx, top);
    cairo_close_path(cr);
}

void DrawBowl(Painter& p, const Ware& w, const Glazing& g, double s) {
    cairo_t* cr = p.Cr();
    const double cx = s * 0.5, top = s * 0.34, rx = s * 0.44, ry = s * 0.12;
    GroundShadow(p, cx, top + s * 0.45, rx * 0.8, s * 0.06);
    // The foot ring.
    cairo_rectangle(cr, cx - rx * 0.3, top + s * 0.42, rx * 0.6, s * 0.06);
    p.Source(Darker(g.ground, 0.2));
    p.Fill(true);
    Outline(p, g, s);
    BowlPath(cr, s);
    FillAndClip(p, g.ground);
    Decorate(p, w, g, cx, top + s * 0.17, rx, s * 0.11);
    Shade(p, 0, top, s, s * 0.5);
    cairo_restore(cr);
    BowlPath(cr, s);
    Outline(p, g, s);
    // The opening: the inside, darker at the far wall.
    Ellipse(cr, cx, top, rx, ry);
    FillAndClip(p, g.banded ? g.band : Lighter(g.ground, 0.2));
    Ellipse(cr, cx, top + ry * 0.15, rx * 0.9, ry * 0.8);
    p.Gradient(0, top - ry, Darker(g.ground, 0.3), 0, top + ry, Lighter(g.ground, 0.25));
    cairo_fill(cr);
    cairo_restore(cr);
    Ellipse(cr, cx, top, rx, ry);
    Outline(p, g, s);
}

void DrawCup(Painter& p, const Ware& w, const Glazing& g, double s) {
    cairo_t* cr = p.Cr();
    // The cup sits left of centre at 0.45s to leave room for the handle on its right.
    const double cx = s * 0.45, top = s * 0.28, rx = s * 0.27, ry = s * 0.08, bottom = s * 0.76;
    // The saucer.
    GroundShadow(p, s * 0.5, s * 0.85, s * 0.44, s * 0.07);
    // The saucer comes first so the cup stands on it; it takes the band colour when the band is
    // on.
    Ellipse(cr, s * 0.5, s * 0.8, s * 0.45, s * 0.1);
    p.Source(g.banded ? g.band : g.ground);
    p.Fill(true);
    Outline(p, g, s);
    Ellipse(cr, s * 0.5, s * 0.79, s * 0.3, s * 0.06);
    p.Source(Darker(g.banded ? g.band : g.ground, 0.15));
    p.Fill();
    // The handle.
    cairo_new_path(cr);
    Ellipse(cr, cx + rx * 1.05, top + s * 0.2, s * 0.12, s * 0.13);
    cairo_set_line_width(cr, s * 0.06);
    p.Source(Darker(g.ground, 0.65));
    // A thick dark stroke kept under a thinner one in the ground colour leaves an outlined ring;
    // drawn before the body, its left part is hidden behind the cup.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.035);
    p.Source(g.ground);
    cairo_stroke(cr);
    // The body, narrowing to its foot.
    auto body = [&] {
        cairo_move_to(cr, cx - rx, top);
        cairo_curve_to(cr, cx - rx, top + s * 0.3, cx - rx * 0.7, bottom, cx - rx * 0.45, bottom);
        cairo_line_to(cr, cx + rx * 0.45, bottom);
        cairo_curve_to(cr, cx + rx * 0.7, bottom, cx + rx, top + s * 0.3, cx + rx, top);
        cairo_close_path(cr);
    };
    body();
    FillAndClip(p, g.ground);
    Decorate(p, w, g, cx, top + s * 0.18, rx, s * 0.12);
    Shade(p, cx - rx, top, rx * 2, bottom - top);
    cairo_restore(cr);
    body();
    Outline(p, g, s);
    // The rim is filled and outlined, then a smaller, slightly lower ellipse holds the tea.
    Ellipse(cr, cx, top, rx, ry);
    p.Source(Lighter(g.ground, 0.2));
    p.Fill(true);
    Outline(p, g, s);
    Ellipse(cr, cx, top + ry * 0.2, rx * 0.86, ry * 0.7);
    p.Source(Hex(0x5b3a1e)); // tea
    p.Fill();
}

void DrawTeapot(Painter& p, const Ware& w, const Glazing& g, double s) {
    cairo_t* cr = p.Cr();
    const double cx = s * 0.5, cy = s * 0.58, rx = s * 0.3, ry = s * 0.24;
    GroundShadow(p, cx, cy + ry, rx * 1.1, s * 0.06);
    const Colour edge = Darker(g.ground, 0.65);
    // The spout on the left and the handle on the right.
    cairo_move_to(cr, cx - rx * 0.8, cy + ry * 0.1);
    cairo_curve_to(cr, cx - rx * 1.2, cy + ry * 0.1, cx - rx * 1.3, cy - ry * 0.6, cx - rx * 1.55, cy - ry * 0.9);
    cairo_line_to(cr, cx - rx * 1.4, cy - ry * 1.0);
    cairo_curve_to(cr, cx - rx * 1.2, cy - ry * 0.7, cx - rx * 1.0, cy - ry * 0.4, cx - rx * 0.8, cy - ry * 0.45);
    cairo_close_path(cr);
    FillAndStroke(p, g.ground, edge, 1.5);
    Ellipse(cr, cx + rx * 1.05, cy - ry * 0.05, s * 0.12, s * 0.14);
    cairo_set_line_width(cr, s * 0.06);
    p.Source(edge);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.035);
    // The handle's inner stroke takes the band colour once the band is on.
    p.Source(g.banded ? g.band : g.ground);
    cairo_stroke(cr);
    // The body.
    Ellipse(cr, cx, cy, rx, ry);
    FillAndClip(p, g.ground);
    Decorate(p, w, g, cx, cy, rx, s * 0.13);
    Shade(p, cx - rx, cy - ry, rx * 2, ry * 2);
    cairo_restore(cr);
    Ellipse(cr, cx, cy, rx, ry);
    Outline(p, g, s);
    // The lid and its knob.
    Ellipse(cr, cx, cy - ry * 0.92, rx * 0.55, s * 0.05);
    p.Source(g.banded ? g.band : Lighter(g.ground, 0.1));
    p.Fill(true);
    Outline(p, g, s);
    p.Circle(cx, cy - ry * 0.92 - s * 0.06, s * 0.04);
    p.Source(g.banded ? g.band : g.ground);
    p.Fill(true);
    Outline(p, g, s);
}

void DrawVase(Painter& p, const Ware& w, const Glazing& g, double s) {
    cairo_t* cr = p.Cr();
    const double cx = s * 0.5;
    GroundShadow(p, cx, s * 0.9, s * 0.2, s * 0.04);
    auto body = [&] {
        SymmetricOutline(cr, cx, -s * 0.1, s * 0.08,
                         {{-s * 0.1, s * 0.22, -s * 0.06, s * 0.25, -s * 0.12, s * 0.34},
                          {-s * 0.34, s * 0.5, -s * 0.3, s * 0.78, -s * 0.14, s * 0.88}});
    };
    body();
    FillAndClip(p, g.ground);
    // Bands at the neck (0.08 to 0.18 of s) and at the foot (0.78 to 0.88); they span the cell and
    // the body's clip trims them.
    if (g.banded) {
        p.Source(g.band);
        cairo_rectangle(cr, 0, s * 0.08, s, s * 0.1);
        cairo_rectangle(cr, 0, s * 0.78, s, s * 0.1);
        cairo_fill(cr);
    }
    if (g.painted) Painting(p, w.series, cx, s * 0.58, s * 0.28, s * 0.2, g.paint);
    Shade(p, cx - s * 0.3, s * 0.08, s * 0.6, s * 0.8);
    cairo_restore(cr);
    body();
    Outline(p, g, s);
    // The mouth is a dark ellipse so the opening reads as hollow.
    Ellipse(cr, cx, s * 0.08, s * 0.1, s * 0.025);
    p.Source(Darker(g.ground, 0.5));
    p.Fill(true);
    Outline(p, g, s);
}

// A container bellying out between its mouth (y 0.3 of s) and its foot (y 0.9), the same on
// both sides: x of the mouth, of the two control points (the first at height y1) and of the foot.
void BellyPath(cairo_t* cr, double s, double mouth, double c1, double y1, double c2, double foot) {
    // The second control height depends on the first: the sack's y1 of 0.55 gives 0.86, the jar's
    // 0.45 gives 0.82. Every x is a fraction of s, mirrored as 1 - x for the right side.
    const double y2 = y1 < 0.5 ? 0.82 : 0.86;
    cairo_move_to(cr, s * mouth, s * 0.3);
    cairo_curve_to(cr, s * c1, s * y1, s * c2, s * y2, s * foot, s * 0.9);
    cairo_line_to(cr, s * (1 - foot), s * 0.9);
    cairo_curve_to(cr, s * (1 - c2), s * y2, s * (1 - c1), s * y1, s * (1 - mouth), s * 0.3);
    cairo_close_path(cr);
}

// A sack of clay, open at the top to show it.
void DrawSack(Painter& p, double s, Colour colour) {
    cairo_t* cr = p.Cr();
    const Colour cloth = Hex(0xc9a46a), edge = Hex(0x5e4320);
    GroundShadow(p, s * 0.5, s * 0.9, s * 0.36, s * 0.06);
    auto sack = [&] { BellyPath(cr, s, 0.2, 0.08, 0.55, 0.1, 0.22); };
    sack();
    FillAndClip(p, cloth);
    // The weave.
    cairo_set_source_rgba(cr, 0.35, 0.24, 0.1, 0.18);
    cairo_set_line_width(cr, 1);
    // The weave lines every 0.05s are gathered into one path and stroked once.
    for (double y = s * 0.3; y < s * 0.92; y += s * 0.05) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, s, y);
    }
    cairo_stroke(cr);
    Shade(p, 0, s * 0.3, s, s * 0.6);
    // A wide band painted in the clay's colour across the belly, so that sacks of different
    // clays tell apart at a glance.
    cairo_rectangle(cr, 0, s * 0.5, s, s * 0.24);
    p.Source(colour);
    cairo_fill(cr);
    cairo_move_to(cr, 0, s * 0.5);
    cairo_line_to(cr, s, s * 0.5);
    cairo_move_to(cr, 0, s * 0.74);
    cairo_line_to(cr, s, s * 0.74);
    p.Source(Darker(colour, 0.5));
    p.Stroke(1.2);
    cairo_restore(cr);
    sack();
    p.Source(edge);
    p.Stroke(1.5);
    // The open mouth with the clay heaped in it.
    Ellipse(cr, s * 0.5, s * 0.3, s * 0.31, s * 0.09);
    FillAndStroke(p, Mix(cloth, edge, 0.3), edge, 1.5);
    // The clay heaped in the mouth: an arch from 0.24 to 0.76 of s with its top near 0.17, lit
    // above and darker below.
    cairo_move_to(cr, s * 0.24, s * 0.31);
    cairo_curve_to(cr, s * 0.34, s * 0.12, s * 0.66, s * 0.12, s * 0.76, s * 0.31);
    cairo_close_path(cr);
    p.Gradient(0, s * 0.15, Lighter(colour, 0.25), 0, s * 0.32, Darker(colour, 0.2));
    p.Fill(true);
    p.Source(Darker(colour, 0.5));
    p.Stroke(1.2);
}

// A heap of powder or of broken stone on a wooden board.
void DrawHeap(Painter& p, double s, Colour colour, bool stones, uint32_t seed) {
    cairo_t* cr = p.Cr();
    GroundShadow(p, s * 0.5, s * 0.84, s * 0.44, s * 0.07);
    Ellipse(cr, s * 0.5, s * 0.8, s * 0.44, s * 0.1);
    p.Gradient(0, s * 0.7, kWoodLight, 0, s * 0.9, kWood);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    const Colour edge = Darker(colour, 0.55);
    if (!stones) {
        auto heap = [&] {
            cairo_move_to(cr, s * 0.12, s * 0.8);
            cairo_curve_to(cr, s * 0.3, s * 0.74, s * 0.36, s * 0.3, s * 0.5, s * 0.28);
            cairo_curve_to(cr, s * 0.64, s * 0.3, s * 0.7, s * 0.74, s * 0.88, s * 0.8);
            cairo_curve_to(cr, s * 0.6, s * 0.86, s * 0.4, s * 0.86, s * 0.12, s * 0.8);
            cairo_close_path(cr);
        };
        heap();
        FillAndClip(p, colour);
        // Grains.
        uint32_t r = seed | 1;
        for (int i = 0; i < 60; ++i) {
            r = r * 1664525u + 1013904223u;
            // Grain x falls within 0.15 to 0.849 of s and y within 0.3 to 0.859; grains outside
            // the heap are clipped away.
            const double gx = s * (0.15 + (r >> 8) % 700 / 1000.0);
            r = r * 1664525u + 1013904223u;
            const double gy = s * (0.3 + (r >> 8) % 560 / 1000.0);
            p.Circle(gx, gy, std::max(0.6, s * 0.008));
            p.Source(i & 1 ? Darker(colour, 0.25) : Lighter(colour, 0.4));
            p.Fill();
        }
        Shade(p, s * 0.1, s * 0.28, s * 0.8, s * 0.58);
        cairo_restore(cr);
        heap();
        p.Source(edge);
        p.Stroke(1.5);
        return;
    }
    // Broken stone: angular lumps, the lit face up and left.
    const double lumps[][3] = {{0.32, 0.66, 0.17}, {0.66, 0.67, 0.16}, {0.5, 0.5, 0.18}, {0.42, 0.72, 0.12},
                               {0.6, 0.74, 0.12}};
    uint32_t r = seed | 1;
    for (const auto& l : lumps) {
        const double lx = s * l[0], ly = s * l[1], lr = s * l[2];
        cairo_new_path(cr);
        for (int k = 0; k < 6; ++k) {
            r = r * 1664525u + 1013904223u;
            // Each lump is a hexagon whose corners are turned by up to 0.33 radians and set at
            // 0.75 to 0.9975 of the radius, flattened to 0.8 vertically, so no two lumps match.
            const double a = k * kPi / 3 + ((r >> 10) % 100) / 300.0;
            const double d = lr * (0.75 + ((r >> 20) % 100) / 400.0);
            cairo_line_to(cr, lx + std::cos(a) * d, ly + std::sin(a) * d * 0.8);
        }
        cairo_close_path(cr);
        p.Gradient(lx - lr, ly - lr, Lighter(colour, 0.35), lx + lr, ly + lr, Darker(colour, 0.3));
        p.Fill(true);
        p.Source(edge);
        p.Stroke(1.2);
        // A facet.
        cairo_move_to(cr, lx - lr * 0.3, ly - lr * 0.5);
        cairo_line_to(cr, lx + lr * 0.1, ly);
        cairo_line_to(cr, lx + lr * 0.6, ly - lr * 0.1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

// A stoneware jar of glaze, open, the glaze running down its side.
void DrawJar(Painter& p, double s, Colour glaze) {
    cairo_t* cr = p.Cr();
    const Colour pot = Hex(0xd9cbb0), edge = Hex(0x4e3a22);
    GroundShadow(p, s * 0.5, s * 0.9, s * 0.3, s * 0.05);
    auto jar = [&] { BellyPath(cr, s, 0.26, 0.14, 0.45, 0.16, 0.28); };
    jar();
    FillAndClip(p, pot);
    // A wide label band in the glaze's colour, and drips from the mouth.
    p.Source(glaze);
    cairo_rectangle(cr, 0, s * 0.5, s, s * 0.22);
    cairo_fill(cr);
    cairo_move_to(cr, s * 0.3, s * 0.28);
    cairo_line_to(cr, s * 0.3, s * 0.4);
    cairo_arc_negative(cr, s * 0.34, s * 0.4, s * 0.04, kPi, 0);
    cairo_line_to(cr, s * 0.38, s * 0.34);
    cairo_arc_negative(cr, s * 0.42, s * 0.34, s * 0.04, kPi, 0);
    cairo_line_to(cr, s * 0.46, s * 0.44);
    cairo_arc_negative(cr, s * 0.5, s * 0.44, s * 0.04, kPi, 0);
    cairo_line_to(cr, s * 0.54, s * 0.28);
    cairo_close_path(cr);
    cairo_fill(cr);
    Shade(p, s * 0.15, s * 0.3, s * 0.7, s * 0.6);
    cairo_restore(cr);
    jar();
    p.Source(edge);
    p.Stroke(1.5);
    // The mouth, full of glaze with a gleam on it.
    Ellipse(cr, s * 0.5, s * 0.29, s * 0.25, s * 0.07);
    FillAndStroke(p, pot, edge, 1.5);
    Ellipse(cr, s * 0.5, s * 0.295, s * 0.2, s * 0.05);
    FillAndStroke(p, glaze, Darker(glaze, 0.5), 1);
    Ellipse(cr, s * 0.44, s * 0.28, s * 0.07, s * 0.015);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
}

} // namespace

// Catalogues are cached per content folder. The lock is held through loading, so callers racing on
// one folder load it once; when LoadCatalogue throws nothing is cached and the next call tries
// again. An unknown recipe throws.
Ware WareOf(const std::string& contentDir, int recipeId) {
    static std::mutex mutex;
    static std::map<std::string, Catalogue> catalogues;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = catalogues.find(contentDir);
    if (it == catalogues.end()) it = catalogues.emplace(contentDir, LoadCatalogue(contentDir)).first;
    auto ware = it->second.wares.find(recipeId);
    if (ware == it->second.wares.end())
        throw ContentError("the game data has no recipe " + std::to_string(recipeId));
    return ware->second;
}

Colour MaterialColour(int id) {
    // Ids 1-36 index kMaterialColours from 0; anything else throws before any drawing.
    if (id < 1 || id > 36) throw ContentError("no material " + std::to_string(id) + " (1-36)");
    return Hex(kMaterialColours[id - 1]);
}

// Moves the origin to (x, y) so each shape draws within a size by size cell from 0, and restores
// the state afterwards; stages goes to GlazingOf.
void DrawWare(Painter& p, double x, double y, double size, const Ware& ware, int stages) {
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    const Glazing g = GlazingOf(ware, stages);
    switch (ware.shape) {
    case Shape::Plate: DrawPlate(p, ware, g, size); break;
    case Shape::Bowl: DrawBowl(p, ware, g, size); break;
    case Shape::Cup: DrawCup(p, ware, g, size); break;
    case Shape::Teapot: DrawTeapot(p, ware, g, size); break;
    case Shape::Vase: DrawVase(p, ware, g, size); break;
    }
    cairo_restore(cr);
}

void DrawMaterial(Painter& p, double x, double y, double size, int id) {
    const Colour colour = MaterialColour(id);
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    switch (HeapOf(id)) {
    case Heap::Sack: DrawSack(p, size, colour); break;
    // The seed comes from the id, so each powder or stone material keeps its own grains and lumps.
    case Heap::Powder: DrawHeap(p, size, colour, false, uint32_t(id) * 2654435761u); break;
    case Heap::Stone: DrawHeap(p, size, colour, true, uint32_t(id) * 2654435761u); break;
    case Heap::Jar: DrawJar(p, size, colour); break;
    }
    cairo_restore(cr);
}

void DrawGlazePot(Painter& p, double x, double y, double width, double height, int id) {
    // Ids above 36 pass this check as Jar and are then rejected by MaterialColour.
    if (HeapOf(id) != Heap::Jar)
        throw ContentError("material " + std::to_string(id) + " is no glaze");
    // A low, wide pot seen from a little above, brim-full: the glaze's colour fills its mouth and
    // runs down the belly in a band, so that the colour reads at this small size.
    const Colour glaze = MaterialColour(id), pot = Hex(0xd9cbb0), edge = Hex(0x4e3a22);
    cairo_t* cr = p.Cr();
    // Unlike DrawWare, this draws at absolute coordinates. The pot is at most 2.6 times as wide as
    // it is high and leaves at least a unit on each side: width 40 and height 12 give min(38,
    // 31.2) = 31.2.
    const double w = std::min(width - 2, height * 2.6), cx = x + width / 2, rx = w / 2;
    // The foot sits 0.75 above the box's bottom so half of the 1.2 outline stays inside it.
    const double mouthY = y + height * 0.3, ry = height * 0.28, foot = y + height - 0.75;
    const auto belly = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - rx, mouthY);
        cairo_curve_to(cr, cx - rx, foot - height * 0.15, cx - rx * 0.75, foot, cx - rx * 0.55, foot);
        cairo_line_to(cr, cx + rx * 0.55, foot);
        cairo_curve_to(cr, cx + rx * 0.75, foot, cx + rx, foot - height * 0.15, cx + rx, mouthY);
        cairo_close_path(cr);
    };
    belly();
    p.Source(pot);
    cairo_fill_preserve(cr);
    // The clip is saved and restored around the band alone, so the outline and mouth after it are
    // not cut by the belly.
    cairo_save(cr);
    cairo_clip(cr);
    p.Source(glaze);
    cairo_rectangle(cr, cx - rx, mouthY + height * 0.22, w, height * 0.3);
    cairo_fill(cr);
    cairo_restore(cr);
    belly();
    p.Source(edge);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The mouth, full of glaze, with a gleam on it.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, mouthY);
    // The mouth's x radius is 0.6 short of the belly's, keeping its outline inside the pot's edge.
    cairo_scale(cr, rx - 0.6, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    p.Source(glaze);
    cairo_fill_preserve(cr);
    p.Source(edge);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - rx * 0.3, mouthY - ry * 0.2);
    cairo_scale(cr, rx * 0.3, ry * 0.35);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
}

// Collects every run of digits after the last '/', in order: "pic_12_3.png" gives {12, 3}; with no
// '/', npos + 1 wraps to 0 and the whole path is scanned.
std::vector<int> NumbersInName(const std::string& path) {
    std::vector<int> numbers;
    const std::string stem = path.substr(path.rfind('/') + 1);
    for (size_t i = 0; i < stem.size();) {
        if (!std::isdigit(static_cast<unsigned char>(stem[i]))) {
            ++i;
            continue;
        }
        int n = 0;
        // A run stops once the number reaches 100000, keeping it within int; the digits left start
        // a new number, so "1234567" gives {123456, 7}.
        for (; i < stem.size() && std::isdigit(static_cast<unsigned char>(stem[i])) && n < 100000; ++i) n = n * 10 + (stem[i] - '0');
        numbers.push_back(n);
    }
    return numbers;
}

} // namespace mkcontent
