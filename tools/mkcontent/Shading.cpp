// Shades of a colour, an ellipse path, a lit disc and symmetric outlines.
#include "tools/mkcontent/Shading.h"

#include <cairo.h>

#include <vector>

#include "tools/mkcontent/Style.h"

namespace mkcontent {

Colour Darker(Colour c, double t) { return Mix(c, Hex(0x000000), t); }

Colour Lighter(Colour c, double t) { return Mix(c, Hex(0xffffff), t); }

void FillAndStroke(Painter& p, Colour fill, Colour line, double width) {
    p.Source(fill);
    p.Fill(true);
    p.Source(line);
    p.Stroke(width);
}

// Saves without restoring, so the clip stays in force until the caller restores; clip_preserve
// keeps the path so cairo_fill can still paint it, and that fill then uses the path up.
void FillAndClip(Painter& p, Colour fill) {
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_clip_preserve(cr);
    p.Source(fill);
    cairo_fill(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // The unit circle drawn under scale(rx, ry) becomes the ellipse, and the restore keeps that
    // scale out of later drawing.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without a new sub-path, the arc would be joined by a line from the current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void LitDisc(Painter& p, double cx, double cy, double r, Colour light, Colour dark, double line, bool shadow) {
    if (shadow) {
        p.Circle(cx + 2, cy + 2, r);
        p.Source(style::kShadow);
        p.Fill();
    }
    p.Circle(cx, cy, r);
    // The gradient runs corner to corner of the disc's square, so the face is lit from the top
    // left.
    p.Gradient(cx - r, cy - r, light, cx + r, cy + r, dark);
    p.Fill(true);
    p.Source(style::kWoodDark);
    p.Stroke(line);
}

void SymmetricOutline(cairo_t* cr, double cx, double startX, double startY, std::initializer_list<Curve> side) {
    const std::vector<Curve> curves(side);
    cairo_move_to(cr, cx + startX, startY);
    for (const Curve& c : curves) cairo_curve_to(cr, cx + c.x1, c.y1, cx + c.x2, c.y2, cx + c.x, c.y);
    // With no curves, only the move is left: nothing is closed.
    if (curves.empty()) return;
    cairo_line_to(cr, cx - curves.back().x, curves.back().y);
    // Back up the other side: each curve reversed and mirrored, ending where the one before it ended.
    for (size_t i = curves.size(); i-- > 0;) {
        const Curve& c = curves[i];
        // With two curves, the mirrored second ends at -curves[0].x and the mirrored first ends
        // back at -startX.
        const double endX = i > 0 ? curves[i - 1].x : startX, endY = i > 0 ? curves[i - 1].y : startY;
        cairo_curve_to(cr, cx - c.x2, c.y2, cx - c.x1, c.y1, cx - endX, endY);
    }
    cairo_close_path(cr);
}

} // namespace mkcontent
