// Drawing the small controls of the interface.
#include "tools/mkcontent/Widgets.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/WorldKit.h"

namespace mkcontent {

using namespace style;

namespace {

// Paints the interface's small controls onto a Painter, each function filling one picture (a Cel)
// measured from its origin: button faces with icons or captions, tabs, ticks and tick boxes,
// slider and scroll pieces, fields, bars, the tutorial's arrow and the mouse cursors. ButtonFace
// is the shared base. DrawButton, DrawIconButton and DrawScrollThumb paint the face first, then
// put their caption, icon or grip into the inner box it returns, inked with CaptionInk for the
// same Look. Shapes are built either with Painter's RoundRect or directly on the cairo context
// from Cr(). The direct cairo paths each open with cairo_new_path, so no earlier path is painted
// along with them.
struct FaceColours {
    Colour top, bottom, rim;
};

// Picks the face's gradient ends and rim colour for a look. Normal, and any value the switch does
// not name, falls through to the brown-and-gold default after it.
FaceColours FaceFor(Look look) {
    switch (look) {
    case Look::Hover: return {Hex(0xa8652f), Hex(0x74401a), kGoldLight};
    case Look::Pressed: return {Hex(0x4e2a10), Hex(0x6e3b17), kGoldDark};
    case Look::Disabled: return {Hex(0x85807a), Hex(0x67625d), Hex(0xaaa49c)};
    case Look::Normal: break;
    }
    return {Hex(0x8b4f24), Hex(0x5e3214), kGold};
}

// Only builds the closed three-point path; the caller sets the source and fills it. This lets
// DrawIcon's shadowed passes build the same triangle twice in two colours.
void Triangle(Painter& p, double x0, double y0, double x1, double y1, double x2, double y2) {
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
}

// The names KnownIcon accepts. Each one has a branch in DrawIcon, and a name outside the set makes
// DrawIcon paint nothing.
const std::set<std::string> kIcons = {"up", "down", "left", "right", "close", "help", "medal", "book",
                                      "produce", "next", "skip", "plus", "minus", "back"};

} // namespace

// Disabled captions take a pale grey in place of cream, matching the greyed face FaceFor gives
// that look.
Colour CaptionInk(Look look) {
    return look == Look::Disabled ? Hex(0xe6e2dc) : kCream;
}

Box ButtonFace(Painter& p, Box b, Look look, bool round) {
    const FaceColours c = FaceFor(look);
    const double side = std::min(b.w, b.h);
    const double line = Outline(side);
    // A round face takes half the shorter side as its corner radius, so a square box becomes a
    // circle.
    const double radius = round ? side / 2 : Corner(side);
    // Pressing moves the body down a pixel and leaves out the shadow, so the face seems pushed in.
    const double drop = look == Look::Pressed ? 1 : 0;
    // The shadow falls down and right: the light comes from the top left.
    if (look != Look::Pressed) {
        // The shadow starts 2 pixels in but keeps the box's right and bottom edges. The body below
        // stops 2 pixels short of those edges, so the shadow shows there.
        p.RoundRect(b.x + 2, b.y + 2, b.w - 2, b.h - 2, radius);
        p.Source(kShadow);
        p.Fill();
    }
    // Half the outline width comes off the left and top, so the stroke centred on the path stays
    // inside the box. If Outline gives 2 for a normal 100×40 box, the body is {1, 1, 97, 37} and
    // the inset below is 3.
    Box body{b.x + line / 2, b.y + line / 2 + drop, b.w - 2 - line / 2, b.h - 2 - line / 2};
    p.RoundRect(body.x, body.y, body.w, body.h, radius);
    // Both ends sit at x 0, so the gradient runs vertically over the body's own height.
    p.Gradient(0, body.y, c.top, 0, body.y + body.h, c.bottom);
    // Fill(true) is followed by a stroke of the same outline without the path being rebuilt.
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(line);
    // The rim, and a sheen on the upper half.
    const double inset = line + 1;
    // The rim and sheen are skipped when the body is too small to hold them inside the outline.
    // With inset 3, the body must be over 8 pixels each way.
    if (body.w > 2 * inset + 2 && body.h > 2 * inset + 2) {
        p.RoundRect(body.x + inset, body.y + inset, body.w - 2 * inset, body.h - 2 * inset, std::max(0.0, radius - inset));
        // Hover keeps the rim colour as it is and strokes it wider; the other looks pass it
        // through Mix with Hex(0, 0) at 0.2.
        p.Source(Mix(c.rim, Hex(0, 0), look == Look::Hover ? 0.0 : 0.2));
        p.Stroke(look == Look::Hover ? 1.5 : 1.0);
        if (look != Look::Pressed) {
            // The sheen covers the top half of the area inside the rim, fading from 22% white to
            // clear by the body's middle. A pressed face gets none.
            p.RoundRect(body.x + inset + 1, body.y + inset + 1, body.w - 2 * inset - 2, (body.h - 2 * inset) / 2,
                        std::max(0.0, radius - inset - 1));
            p.Gradient(0, body.y, Hex(0xffffff, 0.22), 0, body.y + body.h / 2, Hex(0xffffff, 0.0));
            p.Fill();
        }
    }
    // The content box is the area inside the rim, and it carries the pressed drop through body.y.
    // In the 100×40 example it is {4, 4, 91, 31}.
    return Box{body.x + inset, body.y + inset, body.w - 2 * inset, body.h - 2 * inset};
}

bool KnownIcon(const std::string& name) {
    return kIcons.count(name) != 0;
}

// Centres every icon in the box at 62% of its shorter side (s). Most shapes go through 'shadowed',
// but help, the medal and the book's writing lines are painted in a single pass.
void DrawIcon(Painter& p, const std::string& name, Box b, Colour ink) {
    cairo_t* cr = p.Cr();
    const double s = std::min(b.w, b.h) * 0.62;
    const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    // The stroke width grows with the icon but never drops below 1.5 pixels.
    const double line = std::max(1.5, s / 7);
    // Runs the drawing twice: first shifted one pixel down and right in translucent dark brown,
    // then in place in the ink. The save/restore undoes only the shift, so each call of draw must
    // build its own path.
    auto shadowed = [&](auto draw) {
        cairo_save(cr);
        cairo_translate(cr, 1, 1);
        draw(Hex(0x1e0f05, 0.6));
        cairo_restore(cr);
        draw(ink);
    };
    if (name == "up" || name == "down" || name == "left" || name == "right" || name == "next" || name == "back") {
        const double h = s / 2;
        shadowed([&](Colour c) {
            // The tip lies 0.8·h from the centre and the base 0.6·h on the other side. 'back'
            // shares the left triangle, and 'next' falls to the last else, the right one.
            if (name == "up") Triangle(p, cx, cy - h * 0.8, cx + h, cy + h * 0.6, cx - h, cy + h * 0.6);
            else if (name == "down") Triangle(p, cx, cy + h * 0.8, cx + h, cy - h * 0.6, cx - h, cy - h * 0.6);
            else if (name == "left" || name == "back") Triangle(p, cx - h * 0.8, cy, cx + h * 0.6, cy - h, cx + h * 0.6, cy + h);
            else Triangle(p, cx + h * 0.8, cy, cx - h * 0.6, cy - h, cx - h * 0.6, cy + h);
            p.Source(c);
            p.Fill();
        });
    } else if (name == "skip") {
        // Two triangles nose to tail: the first points at the centre, where the second's base
        // starts, so the pair spans 2.8·h.
        const double h = s / 2.4;
        shadowed([&](Colour c) {
            Triangle(p, cx - h * 1.4, cy - h, cx, cy, cx - h * 1.4, cy + h);
            p.Source(c);
            p.Fill();
            Triangle(p, cx, cy - h, cx + h * 1.4, cy, cx, cy + h);
            p.Source(c);
            p.Fill();
        });
    } else if (name == "close" || name == "plus" || name == "minus") {
        const double h = s / 2.6;
        shadowed([&](Colour c) {
            // Close is two diagonal strokes; minus is one horizontal stroke, and plus adds a
            // vertical one. The move_to calls between them keep the strokes apart.
            cairo_new_path(cr);
            if (name == "close") {
                cairo_move_to(cr, cx - h, cy - h);
                cairo_line_to(cr, cx + h, cy + h);
                cairo_move_to(cr, cx + h, cy - h);
                cairo_line_to(cr, cx - h, cy + h);
            } else {
                cairo_move_to(cr, cx - h, cy);
                cairo_line_to(cr, cx + h, cy);
                if (name == "plus") {
                    cairo_move_to(cr, cx, cy - h);
                    cairo_line_to(cr, cx, cy + h);
                }
            }
            p.Source(c);
            // The strokes are 1.3 times the icon's line width.
            p.Stroke(line * 1.3);
        });
    } else if (name == "help") {
        TextStyle t;
        t.family = kSerif;
        t.bold = true;
        t.size = s * 1.2;
        t.ink = ink;
        // The question mark is set as engraved text over the whole box, using its own dark shadow
        // colour in place of the shadowed passes.
        p.EngravedText(b.x, b.y, b.w, b.h, "?", t, Hex(0x1e0f05, 0.7));
    } else if (name == "medal") {
        const double r = s * 0.33;
        // The disc sits 0.12·s below the centre so the two ribbons above it fit inside the icon.
        const double my = cy + s * 0.12;
        // Ribbon, then the gold disc with a star.
        Triangle(p, cx - r * 0.9, cy - s * 0.5, cx - r * 0.1, cy - s * 0.5, cx + r * 0.3, my);
        p.Source(kRed);
        p.Fill();
        Triangle(p, cx + r * 0.9, cy - s * 0.5, cx + r * 0.1, cy - s * 0.5, cx - r * 0.3, my);
        p.Source(kCobalt);
        p.Fill();
        LitDisc(p, cx, my, r, kGoldLight, kGoldDark, 1, false);
        cairo_new_path(cr);
        // Ten points a fifth of π apart alternate between 0.65·r and 0.3·r, starting straight up,
        // which gives a five-pointed star. The first line_to on the new path acts as a move_to.
        for (int i = 0; i < 10; ++i) {
            double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.3 : r * 0.65;
            cairo_line_to(cr, cx + rr * std::cos(a), my + rr * std::sin(a));
        }
        cairo_close_path(cr);
        p.Source(kCream);
        p.Fill();
    } else if (name == "book") {
        const double w = s * 0.5, h = s * 0.62;
        shadowed([&](Colour c) {
            // The two pages mirror each other about the spine at cx; each one rises near the spine
            // at the top and dips at the bottom.
            for (int side : {-1, 1}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx, cy - h / 2 + 2);
                cairo_curve_to(cr, cx + side * w * 0.4, cy - h / 2 - 2, cx + side * w * 0.8, cy - h / 2, cx + side * w, cy - h / 2 + 1);
                cairo_line_to(cr, cx + side * w, cy + h / 2);
                cairo_curve_to(cr, cx + side * w * 0.8, cy + h / 2 - 1, cx + side * w * 0.4, cy + h / 2 - 3, cx, cy + h / 2 + 1);
                cairo_close_path(cr);
                p.Source(c);
                p.Fill();
            }
        });
        // Lines of writing on the pages.
        for (int side : {-1, 1})
            for (int i = 1; i <= 3; ++i) {
                // Three lines per page sit 2/9, 4/9 and 2/3 of the page height below its top edge,
                // plus 2 pixels.
                double y = cy - h / 2 + h * i / 4.5 + 2;
                cairo_new_path(cr);
                cairo_move_to(cr, cx + side * w * 0.2, y);
                cairo_line_to(cr, cx + side * w * 0.8, y);
                p.Source(kWoodLight);
                p.Stroke(std::max(1.0, s / 30));
            }
    } else if (name == "produce") {
        // A cog: production.
        const double r = s * 0.45;
        shadowed([&](Colour c) {
            cairo_new_path(cr);
            // 32 vertices are spaced π/16 apart. (i / 2) % 2 swaps the radius every second vertex,
            // so pairs on the rim alternate with pairs at 0.78·r, making eight square teeth.
            for (int i = 0; i < 32; ++i) {
                double a = i * M_PI / 16;
                double rr = (i / 2) % 2 ? r * 0.78 : r;
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            }
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            // The hub runs the opposite way round to the teeth, so it is left as a hole whichever
            // fill rule applies.
            cairo_arc_negative(cr, cx, cy, r * 0.32, 2 * M_PI, 0);
            cairo_close_path(cr);
            p.Source(c);
            p.Fill();
        });
    }
}

void DrawButton(Painter& p, const Cel& cel, const std::string& caption, Look look) {
    Box inside = ButtonFace(p, Box{0, 0, cel.w, cel.h}, look, false);
    TextStyle t;
    t.bold = true;
    // The caption size follows the picture height, held between 9 and 18: a 30-pixel button gets
    // 12.6 and a 50-pixel one gets 18.
    t.size = std::min(18.0, std::max(9.0, cel.h * 0.42));
    // From 80 pixels up, the size is fixed at 24 whatever the height.
    if (cel.h >= 80) {
        // The large buttons of menus and places: the serif of the titles.
        t.family = kSerif;
        t.size = 24;
    }
    t.ink = CaptionInk(look);
    // Three pixels of margin on each side keep the caption off the rim.
    p.EngravedText(inside.x + 3, inside.y, inside.w - 6, inside.h, caption, t, Hex(0x1e0f05, 0.8));
}

void DrawIconButton(Painter& p, const Cel& cel, const std::string& icon, const std::string& caption, Look look, bool round) {
    const double side = std::min(cel.w, cel.h);
    Box face{0, 0, cel.w, cel.h};
    // A round face in a picture taller than wide stands at its bottom, clear above, where the
    // program places the picture higher than the face may go.
    if (round) face = Box{(cel.w - side) / 2, cel.h > cel.w ? cel.h - side : (cel.h - side) / 2, side, side};
    Box inside = ButtonFace(p, face, look, round);
    // Without a caption, the icon takes the whole inner box.
    if (caption.empty()) {
        DrawIcon(p, icon, inside, CaptionInk(look));
        return;
    }
    // Icon on the left, caption beside it.
    const double iconSide = std::min(inside.h, inside.w * 0.4);
    DrawIcon(p, icon, Box{inside.x, inside.y, iconSide, inside.h}, CaptionInk(look));
    TextStyle t;
    t.bold = true;
    t.size = std::min(18.0, std::max(9.0, cel.h * 0.4));
    t.ink = CaptionInk(look);
    // The caption starts right after the icon and keeps 3 pixels clear of the right rim.
    p.EngravedText(inside.x + iconSide, inside.y, inside.w - iconSide - 3, inside.h, caption, t, Hex(0x1e0f05, 0.8));
}

void DrawTab(Painter& p, const Cel& cel, const std::string& caption, Look look) {
    // A tab of the head-up display: rounded at the top, open at the bottom where it meets the bar.
    const FaceColours c = FaceFor(look);
    cairo_t* cr = p.Cr();
    const double r = 10, w = cel.w, h = cel.h;
    // The path is left open. Filling closes it along the bottom, but the stroke has no bottom
    // edge, so the tab stays open onto the bar. Its corners are quarter arcs of radius 10 set 1
    // pixel in.
    cairo_new_path(cr);
    cairo_move_to(cr, 1, h);
    cairo_line_to(cr, 1, r + 1);
    cairo_arc(cr, r + 1, r + 1, r, M_PI, 3 * M_PI / 2);
    cairo_line_to(cr, w - r - 1, 1);
    cairo_arc(cr, w - r - 1, r + 1, r, 3 * M_PI / 2, 2 * M_PI);
    cairo_line_to(cr, w - 1, h);
    // The current tab (disabled: already chosen) is parchment like its panel.
    if (look == Look::Disabled) p.Gradient(0, 0, kParchment, 0, h, kParchmentShade);
    else p.Gradient(0, 0, c.top, 0, h, c.bottom);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(2);
    // A second outline 3 pixels inside the first, with corners of radius 8, gives the rim line.
    cairo_new_path(cr);
    cairo_move_to(cr, 4, h);
    cairo_line_to(cr, 4, r + 2);
    cairo_arc(cr, r + 2, r + 2, r - 2, M_PI, 3 * M_PI / 2);
    cairo_line_to(cr, w - r - 2, 4);
    cairo_arc(cr, w - r - 2, r + 2, r - 2, 3 * M_PI / 2, 2 * M_PI);
    cairo_line_to(cr, w - 4, h);
    p.Source(look == Look::Disabled ? kParchmentEdge : c.rim);
    p.Stroke(1);
    TextStyle t;
    t.bold = true;
    // The caption size is 48% of the height, at most 17.
    t.size = std::min(17.0, h * 0.48);
    // The current tab's caption is plain ink on parchment, not engraved.
    if (look == Look::Disabled) {
        t.ink = kInk;
        p.Text(8, 3, w - 16, h - 3, caption, t);
    } else {
        t.ink = CaptionInk(look);
        p.EngravedText(8, 3, w - 16, h - 3, caption, t, Hex(0x1e0f05, 0.8));
    }
}

void DrawTick(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    // Pictures of 20 pixels or less each way take the small form.
    if (w <= 20 && h <= 20) {
        // The small tick sits in the small box (see DrawTickBox), its stroke rising past its top.
        const double box = std::round(std::min(w, h) * 0.65);
        const double top = h - box - 2;
        p.RoundRect(1.5, top + 0.5, box - 1, box - 1, 2);
        p.Source(kPorcelain);
        p.Fill(true);
        p.Source(kWoodDark);
        p.Stroke(1.5);
        // Two passes run over one path: a wide translucent white stroke as a halo, then a narrower
        // green one on top. The last point goes to the picture's top-right corner, above the box.
        for (int pass = 0; pass < 2; ++pass) {
            cairo_new_path(cr);
            cairo_move_to(cr, 3.5, top + box * 0.5);
            cairo_line_to(cr, 1.5 + box * 0.42, top + box - 2.5);
            cairo_line_to(cr, w - 2.5, 2.5);
            p.Source(pass == 0 ? Hex(0xffffff, 0.8) : Hex(0x2f7a2a));
            p.Stroke(pass == 0 ? 3.5 : 2.2);
        }
        return;
    }
    // The large form is the tick alone, in proportion to the picture. Its stroke widths are w/5
    // and w/7.5 with a 2-pixel floor, e.g. 8 and about 5.3 at width 40.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        cairo_move_to(cr, w * 0.18 + pass * 0, h * 0.52);
        cairo_line_to(cr, w * 0.42, h * 0.78);
        cairo_line_to(cr, w * 0.85, h * 0.2);
        p.Source(pass == 0 ? Hex(0xffffff, 0.8) : Hex(0x2f6b2a));
        p.Stroke(std::max(2.0, w / (pass == 0 ? 5.0 : 7.5)));
    }
}

void DrawTickBox(Painter& p, const Cel& cel) {
    const double side = std::min(cel.w, cel.h);
    if (cel.w <= 20 && cel.h <= 20) {
        // A small box for a line of text: it takes the height of the capitals, standing at the
        // foot of its picture where the line's baseline lies, so lines of text set tight stay clear
        // of each other's boxes.
        const double box = std::round(side * 0.65);
        const double top = cel.h - box - 2;
        p.RoundRect(1.5, top + 0.5, box - 1, box - 1, 2);
        p.Source(kPorcelain);
        p.Fill(true);
        p.Source(kWoodDark);
        p.Stroke(1.5);
        return;
    }
    // The large form shades from kPorcelainShade at the top to porcelain below, then adds a faint
    // dark strip 3 pixels tall under the top edge, so the box looks sunken.
    p.RoundRect(1, 1, cel.w - 2, cel.h - 2, Corner(side) * 0.8);
    p.Gradient(0, 0, kPorcelainShade, 0, cel.h, kPorcelain);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(Outline(side));
    p.RoundRect(3, 3, cel.w - 6, 3, 1);
    p.Source(Hex(0x000000, 0.12));
    p.Fill();
}

namespace {

// A pill the height of the cel, shaded from top to bottom, outlined in dark wood.
void DrawPill(Painter& p, const Cel& cel, Colour top, Colour bottom) {
    // The half-pixel offsets let the 1-pixel outline cover whole pixel rows, and a radius of half
    // the height makes the ends semicircles.
    p.RoundRect(0.5, 0.5, cel.w - 1, cel.h - 1, cel.h / 2);
    p.Gradient(0, 0, top, 0, cel.h, bottom);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1);
}

} // namespace

void DrawSliderFill(Painter& p, const Cel& cel) {
    DrawPill(p, cel, kGoldLight, kGoldDark);
}

void DrawScrollGroove(Painter& p, const Cel& cel) {
    DrawPill(p, cel, Hex(0x3a2210), Hex(0x7a4a24));
    // The arrows fill the squares at the two ends.
    cairo_t* cr = p.Cr();
    // Each end square is as wide as the groove is tall. The arrow's tip lies 0.22·h outward from
    // the square's centre, and its base lies the same distance inward with a half-height of 1.3
    // times that. For h 20, the left tip is at x 5.6 and its base at x 14.4, from y 4.28 to 15.72.
    const double side = cel.h, mid = cel.h / 2, reach = side * 0.22;
    for (int end = 0; end < 2; ++end) {
        const double cx = end == 0 ? side / 2 : cel.w - side / 2;
        const double tip = end == 0 ? -reach : reach;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + tip, mid);
        cairo_line_to(cr, cx - tip, mid - reach * 1.3);
        cairo_line_to(cr, cx - tip, mid + reach * 1.3);
        cairo_close_path(cr);
        p.Source(kPorcelain);
        cairo_fill(cr);
    }
}

void DrawSliderTrough(Painter& p, const Cel& cel) {
    DrawPill(p, cel, Hex(0x2a170a), Hex(0x5e3214));
}

void DrawSliderKnob(Painter& p, const Cel& cel) {
    // The shadow is the body's shape moved 1 pixel right and half a pixel down.
    p.RoundRect(2, 1, cel.w - 4, cel.h - 3, 5);
    p.Source(kShadow);
    p.Fill();
    p.RoundRect(1, 0.5, cel.w - 4, cel.h - 3, 5);
    // The porcelain shading runs diagonally from the top-left corner to the bottom-right.
    p.Gradient(0, 0, kPorcelain, cel.w, cel.h, kPorcelainShade);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    // Three cobalt grip lines sit 4 pixels apart about w/2 - 1, the middle of the body, which
    // starts 1 pixel in and stops 3 short of the right edge. They cover the middle 35% of the
    // height.
    for (int i = -1; i <= 1; ++i) {
        cairo_new_path(p.Cr());
        cairo_move_to(p.Cr(), cel.w / 2 - 1 + i * 4, cel.h * 0.3);
        cairo_line_to(p.Cr(), cel.w / 2 - 1 + i * 4, cel.h * 0.65);
        p.Source(kCobalt);
        p.Stroke(1.2);
    }
}

void DrawScrollThumb(Painter& p, const Cel& cel, Look look) {
    Box inside = ButtonFace(p, Box{0, 0, cel.w, cel.h}, look, false);
    for (int i = -1; i <= 1; ++i) {
        cairo_new_path(p.Cr());
        double y = inside.y + inside.h / 2 + i * 3;
        cairo_move_to(p.Cr(), inside.x + 2, y);
        cairo_line_to(p.Cr(), inside.x + inside.w - 2, y);
        p.Source(CaptionInk(look));
        p.Stroke(1);
    }
}

void DrawField(Painter& p, const Cel& cel) {
    const double side = std::min(cel.w, cel.h);
    p.RoundRect(1, 1, cel.w - 2, cel.h - 2, Corner(side) / 2);
    // The shade fills only the top 40% of the height before reaching porcelain, and the corner is
    // half that of a button of the same size.
    p.Gradient(0, 0, kPorcelainShade, 0, cel.h * 0.4, kPorcelain);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(Outline(side));
}

void DrawBar(Painter& p, const Cel& cel, bool fill) {
    // The filled part has no outline and a 35% white highlight over its top third. The empty track
    // is dark with a gold-dark outline. Both use a radius of half the height, at most 6.
    if (fill) {
        p.RoundRect(0, 0, cel.w, cel.h, std::min(6.0, cel.h / 2));
        p.Gradient(0, 0, kGoldLight, 0, cel.h, kGoldDark);
        p.Fill();
        p.RoundRect(2, 2, cel.w - 4, cel.h / 3, 3);
        p.Source(Hex(0xffffff, 0.35));
        p.Fill();
    } else {
        p.RoundRect(0.5, 0.5, cel.w - 1, cel.h - 1, std::min(6.0, cel.h / 2));
        p.Gradient(0, 0, Hex(0x2a170a), 0, cel.h, Hex(0x5e3214));
        p.Fill(true);
        p.Source(kGoldDark);
        p.Stroke(1);
    }
}

void DrawPointer(Painter& p, const Cel& cel, const std::string& direction) {
    // A fat gold arrow pointing at something; its second cel moves a few pixels towards it.
    cairo_t* cr = p.Cr();
    cairo_save(cr);
    const bool vertical = direction == "up" || direction == "down";
    // Length runs along the arrow and thickness across it, with 10 and 8 pixels of margin taken
    // off. A right-pointing 60×40 cel gives length 50 and thickness 32.
    const double length = (vertical ? cel.h : cel.w) - 10, thick = (vertical ? cel.w : cel.h) - 8;
    // Odd cel indexes move the arrow 5 pixels forward. With the -2.5 below, the two positions sit
    // symmetrically about the centre.
    const double bob = cel.index % 2 ? 5 : 0;
    cairo_translate(cr, cel.w / 2, cel.h / 2);
    // Any direction other than right, down or left points up.
    const double angle = direction == "right" ? 0 : direction == "down" ? M_PI / 2 : direction == "left" ? M_PI : -M_PI / 2;
    cairo_rotate(cr, angle);
    // This translate comes after the rotation, so the shift follows the arrow's own direction.
    cairo_translate(cr, bob - 2.5, 0);
    // In the 60×40 example: half is 25, the head is min(22.5, 28.8) = 22.5 and the shaft's
    // half-width is about 7.
    const double half = length / 2, head = std::min(length * 0.45, thick * 0.9), shaft = thick * 0.22;
    auto path = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, half, 0);
        cairo_line_to(cr, half - head, -thick / 2);
        cairo_line_to(cr, half - head, -shaft);
        cairo_line_to(cr, -half, -shaft);
        cairo_line_to(cr, -half, shaft);
        cairo_line_to(cr, half - head, shaft);
        cairo_line_to(cr, half - head, thick / 2);
        cairo_close_path(cr);
    };
    cairo_save(cr);
    // The shadow's 2-pixel offset is in the rotated frame, so it turns with the arrow.
    cairo_translate(cr, 2, 2);
    path();
    p.Source(kShadow);
    p.Fill();
    cairo_restore(cr);
    path();
    p.Gradient(0, -thick / 2, kGoldLight, 0, thick / 2, Hex(0xc0781c));
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(2);
    // Restores the transform saved at the start, so later drawing on the painter is not rotated or
    // shifted.
    cairo_restore(cr);
}

namespace {

// A hand of the cursors in units of 'u' about the hot spot: the pointing hand has its index
// finger up with the fingertip on the hot spot; the grabbing hand is a closed fist round it.
void HandPath(cairo_t* cr, double u, bool grab) {
    cairo_new_path(cr);
    if (!grab) {
        // Index finger, then the three folded fingers as knuckles to the right, the palm's
        // heel and the thumb laid against the palm on the left.
        cairo_move_to(cr, -1.6 * u, 1.6 * u);
        // The fingertip's arc runs from the left over the top, since angles grow clockwise with y
        // pointing down. Its top is at y 0, the hot spot.
        cairo_arc(cr, 0, 1.6 * u, 1.6 * u, M_PI, 2 * M_PI);
        cairo_line_to(cr, 1.6 * u, 6.5 * u);
        // Each knuckle is 2.6·u wide and half a unit lower than the last. The lines cairo_arc adds
        // to each arc's start form the sides between them, and the third knuckle ends at x 9.4·u,
        // where the hand's right side begins.
        for (int k = 0; k < 3; ++k) {
            const double x = 1.6 * u + k * 2.6 * u;
            cairo_arc(cr, x + 1.3 * u, 7.6 * u + k * 0.5 * u, 1.3 * u, M_PI, 2 * M_PI);
        }
        cairo_line_to(cr, 9.4 * u, 12.5 * u);
        cairo_curve_to(cr, 9.4 * u, 15.5 * u, 7.5 * u, 17.5 * u, 4.5 * u, 17.5 * u);
        cairo_line_to(cr, 0.5 * u, 17.5 * u);
        cairo_curve_to(cr, -1.2 * u, 17.5 * u, -2.0 * u, 16.5 * u, -2.4 * u, 15 * u);
        cairo_line_to(cr, -3.0 * u, 11.2 * u);
        // The thumb's tip is a short arc on the left side before the path returns to the index
        // finger's base.
        cairo_arc(cr, -2.2 * u, 10.6 * u, 0.9 * u, M_PI * 0.85, M_PI * 1.9);
        cairo_line_to(cr, -1.6 * u, 11.4 * u);
        cairo_close_path(cr);
        return;
    }
    // The fist seen from the back: four curled fingers across the top, the thumb folded under.
    cairo_move_to(cr, -6.6 * u, -1.2 * u);
    // Four fingers, each 3.3·u wide, span -6.6·u to 6.6·u, their tops at -2.85·u, just above the
    // hot spot.
    for (int k = 0; k < 4; ++k) {
        const double x = -6.6 * u + k * 3.3 * u;
        cairo_arc(cr, x + 1.65 * u, -1.2 * u, 1.65 * u, M_PI, 2 * M_PI);
    }
    cairo_line_to(cr, 6.6 * u, 4.5 * u);
    cairo_curve_to(cr, 6.6 * u, 8.5 * u, 4 * u, 10 * u, 1 * u, 10 * u);
    cairo_line_to(cr, -3 * u, 10 * u);
    cairo_curve_to(cr, -6 * u, 10 * u, -7.5 * u, 7.5 * u, -7.6 * u, 4.5 * u);
    cairo_line_to(cr, -8 * u, 2.4 * u);
    cairo_curve_to(cr, -8.2 * u, 0.6 * u, -7.4 * u, -0.6 * u, -6.6 * u, -1.2 * u);
    cairo_close_path(cr);
}

// The creases inside a hand: between the folded fingers, or the curled fingers' tips.
void HandLines(cairo_t* cr, double u, bool grab) {
    cairo_new_path(cr);
    if (!grab) {
        // Creases mark the joins between the three knuckles, plus one at the index finger's edge
        // from 7.2·u down. This only builds the path; DrawCursor strokes it.
        for (int k = 1; k < 3; ++k) {
            const double x = 1.6 * u + k * 2.6 * u;
            cairo_move_to(cr, x, 7.6 * u + k * 0.5 * u);
            cairo_line_to(cr, x, 10 * u + k * 0.5 * u);
        }
        cairo_move_to(cr, 1.6 * u, 7.2 * u);
        cairo_line_to(cr, 1.6 * u, 10 * u);
        return;
    }
    // Three short lines separate the four curled fingers, then one curve runs across the fist.
    for (int k = 1; k < 4; ++k) {
        const double x = -6.6 * u + k * 3.3 * u;
        cairo_move_to(cr, x, -1.2 * u);
        cairo_line_to(cr, x, 2.2 * u);
    }
    cairo_move_to(cr, -6.2 * u, 3.4 * u);
    cairo_curve_to(cr, -3 * u, 2.6 * u, 0, 4.4 * u, 2.6 * u, 4.2 * u);
}

} // namespace

void DrawCursor(Painter& p, const Cel& cel, const std::string& kind) {
    // The program draws the picture centred on the mouse: the hot spot (the arrow's tip, the
    // fingertip, the middle of the fist or of the text bar) is the picture's centre, and the
    // whole figure lies inside the picture with room to spare.
    cairo_t* cr = p.Cr();
    // Flooring keeps the hot spot on a whole pixel: a 33-pixel picture gives 16.
    const double cx = std::floor(cel.w / 2), cy = std::floor(cel.h / 2);
    // The figure keeps to the usual size of a pointer, about 20 pixels; the larger picture is
    // what lets it lie whole round a hot spot in the middle.
    const double u = std::min(cel.w, cel.h) / 64;
    // Paints the shadow 2 pixels down and right, then the figure. The figure gets a vertical
    // gradient from the fill at -4·u to Mix(fill, kPorcelainShade, 0.9) at 18·u, about the
    // pointing hand's height, and then the dark outline. Each pass translates to the hot spot
    // inside its own save/restore.
    const auto shadowed = [&](auto path, Colour fill, double line) {
        cairo_save(cr);
        cairo_translate(cr, cx + 2, cy + 2);
        path();
        p.Source(kShadow);
        p.Fill();
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        path();
        p.Gradient(0, -4 * u, fill, 0, 18 * u, Mix(fill, kPorcelainShade, 0.9));
        p.Fill(true);
        p.Source(kWoodDark);
        p.Stroke(line);
        cairo_restore(cr);
    };
    if (kind == "text") {
        const double h = 7 * u;
        // An I-beam: at each end, two curves meet at the stem h - 1.6·u from the centre to form a
        // serif. The stem and a short cross at the middle follow.
        const auto bar = [&] {
            cairo_new_path(cr);
            for (double side : {-1.0, 1.0}) {
                cairo_move_to(cr, -2.2 * u, side * h);
                cairo_curve_to(cr, -0.8 * u, side * h, 0, side * (h - 0.6 * u), 0, side * (h - 1.6 * u));
                cairo_curve_to(cr, 0, side * (h - 0.6 * u), 0.8 * u, side * h, 2.2 * u, side * h);
            }
            cairo_move_to(cr, 0, -h + 1.6 * u);
            cairo_line_to(cr, 0, h - 1.6 * u);
            cairo_move_to(cr, -1.4 * u, 0);
            cairo_line_to(cr, 1.4 * u, 0);
        };
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        bar();
        p.Source(Hex(0xffffff));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The same path is stroked wide in white, then narrow in dark, so the bar has a white edge
        // round it. cairo_restore undoes the round cap.
        p.Stroke(4.5);
        bar();
        p.Source(kWoodDark);
        p.Stroke(2);
        cairo_restore(cr);
        return;
    }
    if (kind == "hand" || kind == "drag") {
        const bool grab = kind == "drag";
        // The creases are stroked in a Mix of dark wood and porcelain, inside the same translate
        // as the figure so they line up with it.
        shadowed([&] { HandPath(cr, u, grab); }, kPorcelain, 1.6);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        HandLines(cr, u, grab);
        p.Source(Mix(kWoodDark, kPorcelain, 0.35));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        p.Stroke(1.2);
        cairo_restore(cr);
        return;
    }
    // The arrow, its tip on the hot spot.
    const double s = 15 * u;
    // Any other kind gets the arrow; its vertices are multiples of s, with the tip at the origin.
    shadowed(
        [&] {
            world::Poly(p, {{0, 0}, {0, s}, {s * 0.27, s * 0.76}, {s * 0.45, s * 1.08}, {s * 0.6, s * 1.0},
                            {s * 0.43, s * 0.69}, {s * 0.74, s * 0.69}});
        },
        Hex(0xffffff), 1.6);
}

} // namespace mkcontent
