// The people of the game, painted from a table: who they are decides their face, hair and dress.
#include "tools/mkcontent/Portraits.h"

#include <cairo.h>

#include <cmath>
#include <string>

#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/Table.h"

namespace mkcontent {

using namespace style;

namespace {

// Paints one of the game's characters into a w by h picture from a fixed table, where each Person
// row picks skin, hair, beard, glasses, age, hat, dress and colours. DrawPortrait lays an oval
// ground in the country's accent and clips to it. It then draws back hair, neck, dress, face,
// front hair and hat in that order, each layer covering the ones before, and restores the clip
// before stroking the rims. The helpers share only the Painter's cairo context and its current
// path. Each builds a path and fills or strokes it at once, so a path left unfinished by one step
// would be taken into the next fill.
enum class Hair { Short, Parted, Curly, Bob, Bun, Long, Braid, Bald };
enum class Beard { None, Moustache, Full, Goatee };
enum class Hat { None, Cap, Straw, Feathered };
enum class Dress { Suit, Bowtie, Blouse, Scarf, Kimono, Tunic, Kurta, Shawl, Waistcoat, Apron, Jacket };

// One row of kPeople. The colour fields are 0xRRGGBB values that the helpers pass to Hex when they
// draw.
struct Person {
    // A country of -1 makes DrawPortrait use kWood for the ground instead of an entry of
    // kCountryAccent.
    int country;      // 0-7, -1 for the trading house's own people
    // Raises the cheeks' alpha from 0.16 to 0.28, adds an outward lash stroke to each eye, thins
    // the brows from 3.5 to 2.2, and turns the smile into a filled mouth.
    bool woman;
    uint32_t skin;
    uint32_t hair;
    // Chooses the shapes in both BackHair and FrontHair. Bald also darkens the brows as age does.
    Hair style;
    Beard beard;
    bool glasses;
    // Drops the start of each brow by 1 px, darkens the brows further and adds the lines of age.
    bool old;
    // A Cap takes its colour, and a gold band, from whether the dress is a Jacket.
    Hat hat;
    Dress dress;
    // The dress's colour. A Feathered hat is also drawn in it.
    uint32_t cloth;
    // The iris colour, drawn as a 3.6 px disc in each eye.
    uint32_t eyes;
};

// The characters 1-25: the mission-house hosts of the eight countries, their shop keepers, the
// quest givers, the porter and the clerk.
const Person kPeople[kPortraitCount] = {
    {0, true, 0xf2d3bd, 0x8a6e58, Hair::Bun, Beard::None, false, true, Hat::None, Dress::Blouse, 0x9e2a1f, 0x4a6a8a},
    {1, false, 0xf0cfb4, 0xd8b35a, Hair::Short, Beard::Moustache, false, false, Hat::None, Dress::Suit, 0x2c4a7a, 0x3d6da0},
    {2, true, 0xf1d2b0, 0x1c1714, Hair::Bun, Beard::None, false, false, Hat::None, Dress::Kimono, 0x3f7a3a, 0x3a2a1c},
    {3, false, 0xa8714a, 0x17120f, Hair::Parted, Beard::Moustache, false, false, Hat::None, Dress::Kurta, 0xd08a1e, 0x2a1a10},
    {4, true, 0xf3d5bf, 0x5a3a22, Hair::Bob, Beard::None, false, false, Hat::None, Dress::Scarf, 0x7a3f8c, 0x4a3a2a},
    {5, false, 0xedcca6, 0x15120f, Hair::Short, Beard::None, false, false, Hat::None, Dress::Tunic, 0x1f7a78, 0x2a1c12},
    {6, true, 0xf4d8c4, 0xe3c878, Hair::Braid, Beard::None, false, false, Hat::None, Dress::Shawl, 0x5b6b7d, 0x4d7aa8},
    {7, false, 0xecc4a4, 0x6a4426, Hair::Short, Beard::Full, false, false, Hat::None, Dress::Waistcoat, 0xb04a6a, 0x4a6a3a},
    {0, false, 0xf1cdb2, 0xb5532a, Hair::Short, Beard::None, false, false, Hat::Cap, Dress::Apron, 0x5f6f4a, 0x3d6da0},
    {1, true, 0xf2d2bb, 0xe0bf6a, Hair::Long, Beard::None, false, false, Hat::None, Dress::Apron, 0x2c5a8c, 0x3d7ab0},
    {2, false, 0xeccda8, 0x1a1512, Hair::Short, Beard::None, true, false, Hat::None, Dress::Apron, 0x6a6a6a, 0x2a1c12},
    {3, false, 0x9a6440, 0x141110, Hair::Short, Beard::Full, false, false, Hat::None, Dress::Apron, 0xc07a1c, 0x2a1a10},
    {4, false, 0xf0cdb0, 0x4a2e1a, Hair::Curly, Beard::Moustache, false, false, Hat::None, Dress::Apron, 0x7a3f8c, 0x4a3a2a},
    {5, true, 0xeecfac, 0x15120f, Hair::Bob, Beard::None, false, false, Hat::None, Dress::Apron, 0x1f7a78, 0x2a1c12},
    {6, false, 0xf0cdb6, 0x7a5a3e, Hair::Bald, Beard::Full, false, true, Hat::None, Dress::Apron, 0x5b6b7d, 0x4d7aa8},
    {7, true, 0x7a4a2e, 0x17110d, Hair::Curly, Beard::None, false, false, Hat::None, Dress::Apron, 0xb04a6a, 0x2a1a10},
    {0, false, 0xf0cbb0, 0x9a9590, Hair::Parted, Beard::Moustache, false, true, Hat::None, Dress::Suit, 0x3a3a44, 0x4a6a8a},
    {1, true, 0xf2d0ba, 0xa8a39c, Hair::Bun, Beard::None, true, true, Hat::None, Dress::Shawl, 0x2c5a8c, 0x4a6a3a},
    {7, false, 0xdcae88, 0xeeeae2, Hair::Short, Beard::Full, false, true, Hat::Straw, Dress::Waistcoat, 0x8a4a2a, 0x4a6a8a},
    {1, false, 0xf0ccb2, 0x6a5444, Hair::Bald, Beard::Goatee, false, false, Hat::None, Dress::Waistcoat, 0x2c4a5a, 0x3d6da0},
    {2, true, 0xf1d3b4, 0x120f0d, Hair::Long, Beard::None, false, false, Hat::None, Dress::Suit, 0x2e3a4a, 0x2a1c12},
    {0, true, 0xf6dccb, 0x9a3e1c, Hair::Bun, Beard::None, false, false, Hat::Feathered, Dress::Blouse, 0x2f5f4a, 0x3a6a4a},
    {0, false, 0xf0cdb4, 0xf2f0ea, Hair::Curly, Beard::None, true, true, Hat::None, Dress::Bowtie, 0x5a4030, 0x4a6a8a},
    {-1, false, 0xeec6a2, 0x7a4a22, Hair::Short, Beard::None, false, false, Hat::Cap, Dress::Jacket, 0x6e3b17, 0x3a6a4a},
    {-1, true, 0xf2d4bf, 0xa0522d, Hair::Bun, Beard::None, true, false, Hat::None, Dress::Blouse, 0x3a5a7a, 0x4a6a3a},
};



// Fills the current path in 'fill' and strokes it with Darker(fill, 0.6), so every part of the
// portrait has an outline in its own hue.
void FillOutlined(Painter& p, Colour fill, double line = 1.5) { FillAndStroke(p, fill, Darker(fill, 0.6), line); }

// The hair behind the head (long hair, a bob, a braid).
void BackHair(Painter& p, const Person& m, double cx, double cy) {
    cairo_t* cr = p.Cr();
    const Colour hair = Hex(m.hair);
    // Only Long, Bob, Braid and Bun put hair behind the head. Every other style draws nothing
    // here.
    switch (m.style) {
    case Hair::Long:
    case Hair::Bob: {
        // Hanging down both sides of the head to the shoulders, or to the chin.
        const bool longHair = m.style == Hair::Long;
        // Long hair runs from (cx-50, cy-10) through (cx-60, cy+60) and (cx-56, cy+100) to (cx-44,
        // cy+110), past the shoulder line at cy+70. A bob ends at cy+52, just above the chin at
        // cy+54.
        const double out1 = longHair ? 60 : 58, y1 = longHair ? 60 : 30, out2 = longHair ? 56 : 54;
        const double y2 = longHair ? 100 : 50, end = longHair ? 44 : 46, y3 = longHair ? 110 : 52;
        cairo_move_to(cr, cx - 50, cy - 10);
        cairo_curve_to(cr, cx - out1, cy + y1, cx - out2, cy + y2, cx - end, cy + y3);
        cairo_line_to(cr, cx + end, cy + y3);
        cairo_curve_to(cr, cx + out2, cy + y2, cx + out1, cy + y1, cx + 50, cy - 10);
        cairo_close_path(cr);
        FillOutlined(p, hair);
        break;
    }
    case Hair::Braid:
        // Five circles of radius 10, 16 px apart from cy+20 down to cy+84, at the right ear. Odd i
        // shifts a circle 3 px right, so the braid zig-zags.
        for (int i = 0; i < 5; ++i) {
            Ellipse(cr, cx + 42 + (i & 1) * 3, cy + 20 + i * 16, 10, 10);
            FillOutlined(p, hair, 1.2);
        }
        break;
    case Hair::Bun:
        // The bun's centre is 4 px above the top of the head (cy-54). The head, drawn later,
        // covers its lower part.
        p.Circle(cx, cy - 58, 20);
        FillOutlined(p, hair);
        break;
    default:
        break;
    }
}

// The hair over the head and the forehead.
void FrontHair(Painter& p, const Person& m, double cx, double cy) {
    cairo_t* cr = p.Cr();
    const Colour hair = Hex(m.hair);
    // With no hair on top, only two tufts over the ears (cx ± 40) are drawn, and the function
    // returns before the cap path and the gleam.
    if (m.style == Hair::Bald) {
        // A fringe over the ears only.
        for (int side : {-1, 1}) {
            Ellipse(cr, cx + side * 40, cy - 4, 9, 20);
            FillOutlined(p, hair, 1.2);
        }
        return;
    }
    if (m.style == Hair::Curly) {
        // Nine circles on an arc from 1.05π to 1.95π, which is the upper half since the sine is
        // negative there. For example, i = 0 lands near (cx-43.5, cy-15.8), i = 4 at (cx, cy-58)
        // and i = 8 near (cx+43.5, cy-15.8).
        for (int i = 0; i < 9; ++i) {
            const double a = kPi * (1.05 + i * 0.9 / 8.0);
            p.Circle(cx + std::cos(a) * 44, cy - 8 + std::sin(a) * 50, 14);
            FillOutlined(p, hair, 1.2);
        }
        return;
    }
    // A cap of hair over the top of the head, its edge at the hairline.
    cairo_move_to(cr, cx - 46, cy + (m.style == Hair::Short || m.style == Hair::Parted ? -4 : 14));
    // The cap ends at cy-4 for Short and Parted and at cy+14 for the other styles. Each return
    // curve below has to end on that same starting point so the closed shape has no gap.
    cairo_curve_to(cr, cx - 52, cy - 64, cx + 52, cy - 64, cx + 46, cy + (m.style == Hair::Short || m.style == Hair::Parted ? -4 : 14));
    if (m.style == Hair::Parted) {
        // Parted hair comes back along an off-centre line that peaks at (cx-8, cy-46), giving a
        // side parting.
        cairo_curve_to(cr, cx + 40, cy - 30, cx + 10, cy - 40, cx - 8, cy - 46);
        cairo_curve_to(cr, cx - 20, cy - 30, cx - 38, cy - 30, cx - 46, cy - 4);
    } else if (m.style == Hair::Short) {
        // Short hair returns in a single curve whose control points sit at cy-36, leaving the
        // forehead clear.
        cairo_curve_to(cr, cx + 36, cy - 36, cx - 36, cy - 36, cx - 46, cy - 4);
    } else {
        // Long hair, bob, bun and braid: parted in the middle, down over the temples.
        cairo_curve_to(cr, cx + 40, cy - 20, cx + 20, cy - 42, cx, cy - 40);
        cairo_curve_to(cr, cx - 20, cy - 42, cx - 40, cy - 20, cx - 46, cy + 14);
    }
    cairo_close_path(cr);
    // Outlined like every other piece, so the hairline gets a dark edge.
    FillOutlined(p, hair);
    // A gleam.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    // Works on cairo directly. Source and width are set without the Painter, and the stroke clears
    // the path. The arc of radius 44 spans 1.25π to 1.45π, on the upper left of the head.
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, cx - 6, cy - 6, 44, kPi * 1.25, kPi * 1.45);
    cairo_stroke(cr);
}

// 'top' is the shoulder line (hy + 70 in DrawPortrait). 'h' is where the shoulder shape's sides
// end, the bottom of the picture, which the portrait's oval clip cuts off.
void Dress(Painter& p, const Person& m, double cx, double top, double w, double h) {
    cairo_t* cr = p.Cr();
    const Colour cloth = Hex(m.cloth);
    const Colour shirt = Hex(0xf4f0e6);
    // Shoulders.
    auto shoulders = [&] {
        // 200 px wide at the bottom, narrowing to a 60 px neckline at 'top'.
        cairo_move_to(cr, cx - 100, h);
        cairo_curve_to(cr, cx - 100, top + 30, cx - 70, top + 6, cx - 30, top);
        cairo_line_to(cr, cx + 30, top);
        cairo_curve_to(cr, cx + 70, top + 6, cx + 100, top + 30, cx + 100, h);
        cairo_close_path(cr);
    };
    shoulders();
    const bool apron = m.dress == Dress::Apron;
    // An apron's body is linen 0xe8dcc4 instead of the cloth colour, lighter at the top and darker
    // at the bottom. Its cloth then shows only in the sleeves drawn in the Apron case.
    p.Gradient(0, top, Lighter(apron ? Hex(0xe8dcc4) : cloth, 0.15), 0, h, Darker(apron ? Hex(0xe8dcc4) : cloth, 0.2));
    // The path is kept so that the outline can be stroked on the same shape.
    p.Fill(true);
    p.Source(Darker(cloth, 0.6));
    p.Stroke(2);
    (void)w;
    switch (m.dress) {
    case Dress::Suit:
    case Dress::Bowtie:
    case Dress::Jacket:
    case Dress::Waistcoat: {
        // Shirt in the opening, lapels, and a tie or bow.
        cairo_move_to(cr, cx - 26, top);
        cairo_line_to(cr, cx, top + 60);
        cairo_line_to(cr, cx + 26, top);
        cairo_close_path(cr);
        FillOutlined(p, shirt);
        for (int side : {-1, 1}) {
            cairo_move_to(cr, cx + side * 28, top);
            cairo_line_to(cr, cx + side * 4, top + 64);
            cairo_line_to(cr, cx + side * 40, top + 30);
            cairo_close_path(cr);
            FillOutlined(p, Darker(cloth, 0.2));
        }
        if (m.dress == Dress::Bowtie) {
            // Two triangles meet at (cx, top + 12) and are filled together in a single call.
            cairo_move_to(cr, cx, top + 12);
            cairo_line_to(cr, cx - 16, top + 4);
            cairo_line_to(cr, cx - 16, top + 20);
            cairo_close_path(cr);
            cairo_move_to(cr, cx, top + 12);
            cairo_line_to(cr, cx + 16, top + 4);
            cairo_line_to(cr, cx + 16, top + 20);
            cairo_close_path(cr);
            FillOutlined(p, kRed);
        } else if (m.dress == Dress::Suit || m.dress == Dress::Waistcoat) {
            // A tie from top + 6 to a point at top + 54, red on a suit and dark gold on a
            // waistcoat.
            cairo_move_to(cr, cx - 6, top + 6);
            cairo_line_to(cr, cx + 6, top + 6);
            cairo_line_to(cr, cx + 8, top + 44);
            cairo_line_to(cr, cx, top + 54);
            cairo_line_to(cr, cx - 8, top + 44);
            cairo_close_path(cr);
            FillOutlined(p, m.dress == Dress::Suit ? kRed : kGoldDark);
        }
        if (m.dress == Dress::Jacket) {
            // Brass buttons of a uniform.
            for (int i = 0; i < 2; ++i) {
                p.Circle(cx + 30, top + 44 + i * 18, 4);
                FillOutlined(p, kGold, 1);
            }
        }
        break;
    }
    case Dress::Blouse:
    case Dress::Scarf:
        // A round collar, and a brooch or a knotted scarf.
        for (int side : {-1, 1}) {
            // Two 20 by 10 ellipses side by side at top + 8 form the collar.
            Ellipse(cr, cx + side * 16, top + 8, 20, 10);
            FillOutlined(p, shirt);
        }
        if (m.dress == Dress::Scarf) {
            cairo_move_to(cr, cx - 30, top + 2);
            cairo_curve_to(cr, cx - 10, top + 24, cx + 10, top + 24, cx + 30, top + 2);
            cairo_line_to(cr, cx + 12, top + 50);
            cairo_line_to(cr, cx, top + 26);
            cairo_close_path(cr);
            FillOutlined(p, kGold);
        } else {
            p.Circle(cx, top + 20, 6);
            FillOutlined(p, kGold, 1.2);
        }
        break;
    case Dress::Kimono:
        // Crossed collars and a wide sash.
        for (int side : {-1, 1}) {
            // The left collar is white and the right is red 0xd94f4f, each running across to the
            // opposite side, so they cross over the chest.
            cairo_move_to(cr, cx + side * 28, top);
            cairo_line_to(cr, cx - side * 10, top + 60);
            cairo_line_to(cr, cx - side * 2, top + 64);
            cairo_line_to(cr, cx + side * 40, top + 4);
            cairo_close_path(cr);
            FillOutlined(p, side < 0 ? shirt : Hex(0xd94f4f));
        }
        // The sash is 200 wide, the full width of the shoulders.
        cairo_rectangle(cr, cx - 100, top + 62, 200, 16);
        FillOutlined(p, kGold);
        break;
    case Dress::Tunic:
    case Dress::Kurta:
        // A standing collar and a row of buttons.
        cairo_rectangle(cr, cx - 24, top - 4, 48, 12);
        FillOutlined(p, Darker(cloth, 0.15));
        for (int i = 0; i < 3; ++i) {
            p.Circle(cx, top + 22 + i * 16, 3.5);
            FillOutlined(p, m.dress == Dress::Kurta ? kGoldLight : Hex(0xe8e0c8), 1);
        }
        if (m.dress == Dress::Kurta) {
            // The kurta's gold trim across the collar at top + 8 sets cairo's line width directly
            // and is stroked there.
            cairo_set_line_width(cr, 3);
            p.Source(kGold);
            cairo_move_to(cr, cx - 24, top + 8);
            cairo_line_to(cr, cx + 24, top + 8);
            cairo_stroke(cr);
        }
        break;
    case Dress::Shawl:
        // A shawl over both shoulders, fringed.
        cairo_move_to(cr, cx - 100, top + 40);
        cairo_curve_to(cr, cx - 60, top - 6, cx + 60, top - 6, cx + 100, top + 40);
        cairo_line_to(cr, cx + 100, top + 70);
        cairo_curve_to(cr, cx + 40, top + 30, cx - 40, top + 30, cx - 100, top + 70);
        cairo_close_path(cr);
        FillOutlined(p, Lighter(cloth, 0.25));
        for (int i = 0; i < 6; ++i) {
            // Six red dots, 20 px apart from cx-50 to cx+50, along the shawl.
            p.Circle(cx - 50 + i * 20, top + 28, 4);
            FillOutlined(p, kRed, 1);
        }
        break;
    case Dress::Apron: {
        // A shirt in the country's colour under a linen apron with its strap.
        cairo_move_to(cr, cx - 100, h);
        cairo_curve_to(cr, cx - 100, top + 30, cx - 70, top + 6, cx - 38, top + 2);
        cairo_line_to(cr, cx - 38, h);
        cairo_close_path(cr);
        cairo_move_to(cr, cx + 100, h);
        cairo_curve_to(cr, cx + 100, top + 30, cx + 70, top + 6, cx + 38, top + 2);
        cairo_line_to(cr, cx + 38, h);
        cairo_close_path(cr);
        FillOutlined(p, cloth);
        cairo_move_to(cr, cx - 20, top);
        cairo_line_to(cr, cx, top + 22);
        cairo_line_to(cr, cx + 20, top);
        cairo_close_path(cr);
        FillOutlined(p, Hex(0xf4f0e6));
        // A translucent black square shades the pocket, from top + 50 to top + 80.
        cairo_rectangle(cr, cx - 22, top + 50, 44, 30);
        p.Source(Hex(0x000000, 0.12));
        p.Fill();
        // A small plate in the pocket, the mark of the trade.
        Ellipse(cr, cx, top + 50, 14, 5);
        FillOutlined(p, kPorcelain, 1);
        break;
    }
    }
}

void Face(Painter& p, const Person& m, double cx, double cy) {
    cairo_t* cr = p.Cr();
    const Colour skin = Hex(m.skin);
    const Colour line = Darker(skin, 0.55);
    // Ears and head.
    for (int side : {-1, 1}) {
        // The ears come before the head, so the head covers their inner halves.
        Ellipse(cr, cx + side * 44, cy + 6, 8, 12);
        FillOutlined(p, skin);
    }
    Ellipse(cr, cx, cy, 44, 54);
    FillAndClip(p, skin);
    // The light runs from a 4 px circle at (cx-14, cy-18) to radius 60 at the centre. It is white
    // at alpha 0.22, clear from stop 0.6, and black at alpha 0.2 at the edge, which lights the
    // upper left and shades the rim.
    cairo_pattern_t* light = cairo_pattern_create_radial(cx - 14, cy - 18, 4, cx, cy, 60);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.22);
    cairo_pattern_add_color_stop_rgba(light, 0.6, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, 0.2);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    // cairo_set_source holds its own reference to the pattern, so it can be destroyed here.
    cairo_pattern_destroy(light);
    // Ends the clip to the head, so the cheeks, features and beard below are not cut to the face's
    // outline.
    cairo_restore(cr);
    // The outline is stroked after the restore, so the full 1.8 px width shows and is not half
    // clipped away.
    Ellipse(cr, cx, cy, 44, 54);
    p.Source(line);
    p.Stroke(1.8);
    // Cheeks.
    for (int side : {-1, 1}) {
        Ellipse(cr, cx + side * 24, cy + 18, 9, 6);
        cairo_set_source_rgba(cr, 0.9, 0.4, 0.4, m.woman ? 0.28 : 0.16);
        cairo_fill(cr);
    }
    // Eyes and brows.
    for (int side : {-1, 1}) {
        // The eyes sit 17 px either side of the centre and 2 px below it. Each is a white 8 by 5
        // ellipse, then the iris, the pupil and a 1 px glint up and to the left.
        const double ex = cx + side * 17, ey = cy + 2;
        Ellipse(cr, ex, ey, 8, 5);
        FillAndStroke(p, Hex(0xffffff), line, 1.2);
        p.Circle(ex + 1, ey, 3.6);
        p.Source(Hex(m.eyes));
        p.Fill();
        p.Circle(ex + 1, ey, 1.6);
        p.Source(Hex(0x000000));
        p.Fill();
        p.Circle(ex, ey - 1.5, 1);
        p.Source(Hex(0xffffff));
        p.Fill();
        if (m.woman) {
            cairo_move_to(cr, ex + side * 8, ey - 1);
            cairo_line_to(cr, ex + side * 11, ey - 4);
            p.Source(Hex(0x1a1410));
            p.Stroke(1.5);
        }
        // Only the brow's start point drops for the old. The end stays at ey - 11.
        cairo_move_to(cr, ex - 9, ey - 10 + (m.old ? 1 : 0));
        cairo_curve_to(cr, ex - 4, ey - 15, ex + 4, ey - 15, ex + 9, ey - 11);
        // The brows are the hair colour darkened by 0.2 for the bald or old, and by 0.1 otherwise.
        p.Source(m.style == Hair::Bald || m.old ? Darker(Hex(m.hair), 0.2) : Darker(Hex(m.hair), 0.1));
        p.Stroke(m.woman ? 2.2 : 3.5);
    }
    // Nose.
    cairo_move_to(cr, cx + 1, cy + 6);
    // The nose is a single stroke in the skin's line colour, ending 3 px right of the centre.
    cairo_curve_to(cr, cx - 4, cy + 16, cx - 6, cy + 20, cx + 3, cy + 21);
    p.Source(line);
    p.Stroke(1.6);
    // Lines of age.
    if (m.old) {
        // Two forehead curves 6 px apart (from cy-26) and two lines beside the mouth make up one
        // path, stroked once.
        cairo_set_source_rgba(cr, 0.3, 0.15, 0.1, 0.35);
        cairo_set_line_width(cr, 1.2);
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(cr, cx - 14, cy - 26 + i * 6);
            cairo_curve_to(cr, cx - 5, cy - 29 + i * 6, cx + 5, cy - 29 + i * 6, cx + 14, cy - 26 + i * 6);
        }
        for (int side : {-1, 1}) {
            cairo_move_to(cr, cx + side * 22, cy + 22);
            cairo_curve_to(cr, cx + side * 20, cy + 30, cx + side * 18, cy + 34, cx + side * 14, cy + 36);
        }
        cairo_stroke(cr);
    }
    // A smile.
    cairo_move_to(cr, cx - 13, cy + 30);
    // For women the curve comes back along a shallower upper lip at cy + 34 and closes into a
    // filled mouth. For men it is a single stroke.
    cairo_curve_to(cr, cx - 6, cy + 38, cx + 6, cy + 38, cx + 13, cy + 30);
    if (m.woman) {
        cairo_curve_to(cr, cx + 6, cy + 34, cx - 6, cy + 34, cx - 13, cy + 30);
        cairo_close_path(cr);
        FillAndStroke(p, Hex(0xb8484f), Hex(0x7a2a30), 1.2);
    } else {
        p.Source(Darker(skin, 0.6));
        p.Stroke(2);
    }
    // Beard.
    const Colour hair = Hex(m.hair);
    // Beards come after the mouth, so a moustache covers its top and a full beard covers the chin.
    switch (m.beard) {
    case Beard::Moustache:
        cairo_move_to(cr, cx, cy + 25);
        cairo_curve_to(cr, cx - 10, cy + 20, cx - 20, cy + 24, cx - 22, cy + 32);
        cairo_curve_to(cr, cx - 14, cy + 28, cx - 6, cy + 30, cx, cy + 28);
        cairo_curve_to(cr, cx + 6, cy + 30, cx + 14, cy + 28, cx + 22, cy + 32);
        cairo_curve_to(cr, cx + 20, cy + 24, cx + 10, cy + 20, cx, cy + 25);
        cairo_close_path(cr);
        FillOutlined(p, hair, 1.2);
        break;
    case Beard::Full:
        cairo_move_to(cr, cx - 44, cy + 4);
        cairo_curve_to(cr, cx - 44, cy + 60, cx - 20, cy + 72, cx, cy + 72);
        cairo_curve_to(cr, cx + 20, cy + 72, cx + 44, cy + 60, cx + 44, cy + 4);
        // The full beard's inner edge rises to cy + 24 in the middle, leaving the cheeks bare
        // above it.
        cairo_curve_to(cr, cx + 36, cy + 30, cx + 20, cy + 26, cx, cy + 24);
        cairo_curve_to(cr, cx - 20, cy + 26, cx - 36, cy + 30, cx - 44, cy + 4);
        cairo_close_path(cr);
        FillOutlined(p, hair, 1.4);
        // The mouth shows through.
        cairo_move_to(cr, cx - 10, cy + 36);
        cairo_curve_to(cr, cx - 4, cy + 41, cx + 4, cy + 41, cx + 10, cy + 36);
        p.Source(Darker(hair, 0.6));
        p.Stroke(2);
        break;
    case Beard::Goatee:
        // A tuft below the chin from cy + 42, plus a 3 px moustache stroke at cy + 22 to 27.
        cairo_move_to(cr, cx - 10, cy + 42);
        cairo_curve_to(cr, cx - 8, cy + 58, cx + 8, cy + 58, cx + 10, cy + 42);
        cairo_close_path(cr);
        FillOutlined(p, hair, 1.2);
        cairo_move_to(cr, cx - 14, cy + 27);
        cairo_curve_to(cr, cx - 6, cy + 22, cx + 6, cy + 22, cx + 14, cy + 27);
        p.Source(hair);
        p.Stroke(3);
        break;
    case Beard::None:
        break;
    }
    // Spectacles.
    if (m.glasses) {
        // The lenses are centred on the eyes, radius 11. cairo_fill_preserve keeps each circle so
        // that the frame can be stroked on it.
        for (int side : {-1, 1}) {
            p.Circle(cx + side * 17, cy + 2, 11);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
            cairo_fill_preserve(cr);
            p.Source(Hex(0x2a2018));
            p.Stroke(2);
        }
        // The bridge has no Source call of its own. It uses the frame colour left set by the last
        // lens.
        cairo_move_to(cr, cx - 6, cy + 1);
        cairo_curve_to(cr, cx - 3, cy - 3, cx + 3, cy - 3, cx + 6, cy + 1);
        p.Stroke(2);
    }
}

void HatOn(Painter& p, const Person& m, double cx, double cy) {
    cairo_t* cr = p.Cr();
    switch (m.hat) {
    // The dome spans cy-18 up to about cy-57. The brim is drawn 14 px left of centre, so the cap
    // points to one side.
    case Hat::Cap:
        cairo_move_to(cr, cx - 46, cy - 18);
        cairo_curve_to(cr, cx - 46, cy - 70, cx + 46, cy - 70, cx + 46, cy - 18);
        cairo_close_path(cr);
        FillOutlined(p, m.dress == Dress::Jacket ? Hex(0x6e3b17) : Hex(0x5a5a4a));
        Ellipse(cr, cx - 14, cy - 16, 38, 8);
        FillOutlined(p, Hex(0x3a2a1a));
        if (m.dress == Dress::Jacket) {
            cairo_rectangle(cr, cx - 40, cy - 32, 80, 8);
            FillOutlined(p, kGold, 1);
        }
        break;
    case Hat::Straw:
        // The brim (78 by 16 at cy-36) comes first, then the crown over it, then a band from cy-48
        // to cy-38.
        Ellipse(cr, cx, cy - 36, 78, 16);
        FillOutlined(p, Hex(0xe2c477));
        cairo_move_to(cr, cx - 38, cy - 36);
        cairo_curve_to(cr, cx - 40, cy - 84, cx + 40, cy - 84, cx + 38, cy - 36);
        cairo_close_path(cr);
        FillOutlined(p, Hex(0xe9cf88));
        cairo_rectangle(cr, cx - 38, cy - 48, 76, 10);
        FillOutlined(p, Hex(0x7a3a22), 1);
        break;
    case Hat::Feathered:
        // A feather first, so that the hat's crown sits on its quill.
        cairo_move_to(cr, cx + 20, cy - 60);
        cairo_curve_to(cr, cx + 60, cy - 120, cx + 90, cy - 90, cx + 84, cy - 80);
        cairo_curve_to(cr, cx + 70, cy - 86, cx + 40, cy - 70, cx + 24, cy - 54);
        cairo_close_path(cr);
        FillOutlined(p, Hex(0xf2efe6));
        Ellipse(cr, cx + 4, cy - 48, 70, 13);
        FillOutlined(p, Hex(m.cloth));
        cairo_move_to(cr, cx - 32, cy - 48);
        cairo_curve_to(cr, cx - 32, cy - 86, cx + 40, cy - 86, cx + 40, cy - 48);
        cairo_close_path(cr);
        FillOutlined(p, Hex(m.cloth));
        cairo_rectangle(cr, cx - 32, cy - 58, 72, 8);
        FillOutlined(p, kGoldLight, 1);
        break;
    case Hat::None:
        break;
    }
}

} // namespace

void DrawPortrait(Painter& p, double w, double h, int id) {
    // Ids are 1-based. Anything outside 1 to kPortraitCount throws ContentError naming the valid
    // range.
    if (id < 1 || id > kPortraitCount)
        throw ContentError("no character " + std::to_string(id) + " (1-" + std::to_string(kPortraitCount) + ")");
    const Person& m = kPeople[id - 1];
    cairo_t* cr = p.Cr();
    // The 4 px inset leaves room for the shadow, which is offset by 2, and for the rims. For
    // example, on a 200 wide picture the shadow reaches x = 198.
    const double cx = w / 2, cy = h / 2, rx = w / 2 - 4, ry = h / 2 - 4;
    const Colour accent = m.country >= 0 ? kCountryAccent[m.country] : kWood;
    // The ground: the country's accent lit from the top left, in a gold oval.
    Ellipse(cr, cx + 2, cy + 2, rx, ry);
    p.Source(kShadow);
    p.Fill();
    Ellipse(cr, cx, cy, rx, ry);
    cairo_save(cr);
    // clip_preserve keeps the oval as the path for the gradient fill. Everything drawn from here
    // until the restore, including shoulders that reach cx ± 100 and h, is cut to the oval.
    cairo_clip_preserve(cr);
    // The gradient runs from (0, 0) to (0.4 w, h), so the top left is lighter.
    p.Gradient(0, 0, Lighter(accent, 0.45), w * 0.4, h, Darker(accent, 0.25));
    cairo_fill(cr);
    // For a 200 by 240 picture the head centre is at (100, 103.2), the neck runs from 133.2 to
    // 183.2, and the shoulders start at 173.2.
    const double hx = cx, hy = h * 0.43;
    BackHair(p, m, hx, hy);
    // Neck.
    cairo_rectangle(cr, hx - 16, hy + 30, 32, 50);
    p.Source(Darker(Hex(m.skin), 0.12));
    p.Fill();
    Dress(p, m, hx, hy + 70, w, h);
    Face(p, m, hx, hy);
    FrontHair(p, m, hx, hy);
    HatOn(p, m, hx, hy);
    cairo_restore(cr);
    // The gold band, 5 wide, spans from rx - 5 to rx. The wood line is stroked on its outer edge
    // and the dark gold line on its inner edge.
    Ellipse(cr, cx, cy, rx - 2.5, ry - 2.5);
    p.Source(kGold);
    p.Stroke(5);
    Ellipse(cr, cx, cy, rx, ry);
    p.Source(kWoodDark);
    p.Stroke(2);
    Ellipse(cr, cx, cy, rx - 5, ry - 5);
    p.Source(kGoldDark);
    p.Stroke(1);
}

} // namespace mkcontent
