// Shades of a colour and an ellipse path.
#include "tools/mkcontent/Shading.h"

#include <cairo.h>

namespace mkcontent {

Colour Darker(Colour c, double t) { return Mix(c, Hex(0x000000), t); }

Colour Lighter(Colour c, double t) { return Mix(c, Hex(0xffffff), t); }

void FillAndStroke(Painter& p, Colour fill, Colour line, double width) {
    p.Source(fill);
    p.Fill(true);
    p.Source(line);
    p.Stroke(width);
}

void FillAndClip(Painter& p, Colour fill) {
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    cairo_clip_preserve(cr);
    p.Source(fill);
    cairo_fill(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

} // namespace mkcontent
