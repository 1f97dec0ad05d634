// Drawing the Production Machine, its housing, the factory's stations and work bench.
#include "tools/mkcontent/Machinery.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"

namespace mkcontent {

using namespace style;

namespace {

const Colour kSteel = Hex(0x8a949c), kSteelDark = Hex(0x4a525a), kSteelLight = Hex(0xc8d0d6);

void Slab(Painter& p, double x, double y, double w, double h, double r, Colour top, Colour bottom, Colour line,
         double width) {
    p.RoundRect(x, y, w, h, r);
    p.Gradient(0, y, top, 0, y + h, bottom);
    p.Fill(true);
    p.Source(line);
    p.Stroke(width);
}

// A board in a wooden frame with a gold rim: parchment inside, or a dark well.
void FramedBoard(Painter& p, double x, double y, double w, double h, bool dark) {
    p.RoundRect(x + 3, y + 3, w, h, 8);
    p.Source(kShadow);
    p.Fill();
    Slab(p, x, y, w, h, 8, kWoodLight, kWood, kWoodDark, 2);
    const double f = 9;
    if (dark) Slab(p, x + f, y + f, w - 2 * f, h - 2 * f, 4, Hex(0x2a2420), Hex(0x3e3630), kWoodDark, 1.5);
    else Slab(p, x + f, y + f, w - 2 * f, h - 2 * f, 4, kParchment, kParchmentShade, kWoodDark, 1.5);
    p.RoundRect(x + f - 2.5, y + f - 2.5, w - 2 * f + 5, h - 2 * f + 5, 5);
    p.Source(kGold);
    p.Stroke(1);
}

void Rivet(Painter& p, double x, double y, double r) {
    p.Circle(x, y, r);
    p.Gradient(x - r, y - r, kSteelLight, x + r, y + r, kSteelDark);
    p.Fill(true);
    p.Source(Hex(0x2a2e32));
    p.Stroke(0.8);
}

// The top of the belt at x: down the slope the products come along, then level.
double BeltTop(double x) { return x < 460 ? 575 + (x - 40) * 0.1524 : 639; }

void Belt(Painter& p, double w) {
    cairo_t* cr = p.Cr();
    const double thick = 18;
    // Legs and struts from the belt down to the floor, behind it.
    for (double x = 60; x < w; x += 150) {
        const double top = BeltTop(x) + thick;
        Slab(p, x - 7, top, 14, 768 - top, 2, kSteel, kSteelDark, Hex(0x2a2e32), 1.5);
    }
    // The rubber and its steel side, one band following the top line.
    cairo_new_path(cr);
    cairo_move_to(cr, -10, BeltTop(-10));
    cairo_line_to(cr, 460, BeltTop(460));
    cairo_line_to(cr, w + 10, BeltTop(w));
    cairo_line_to(cr, w + 10, BeltTop(w) + thick);
    cairo_line_to(cr, 460, BeltTop(460) + thick);
    cairo_line_to(cr, -10, BeltTop(-10) + thick);
    cairo_close_path(cr);
    p.Gradient(0, 560, kSteelLight, 0, 660, kSteelDark);
    p.Fill(true);
    p.Source(Hex(0x2a2e32));
    p.Stroke(2);
    cairo_new_path(cr);
    cairo_move_to(cr, -10, BeltTop(-10) - 3);
    cairo_line_to(cr, 460, BeltTop(460) - 3);
    cairo_line_to(cr, w + 10, BeltTop(w) - 3);
    p.Source(Hex(0x2e2a26));
    p.Stroke(6);
    // Bolts along the side.
    for (double x = 20; x < w; x += 40) Rivet(p, x, BeltTop(x) + thick / 2 + 1, 2.5);
}

} // namespace

void DrawMachineFrame(Painter& p, const Cel& cel) {
    const double w = cel.w;
    Belt(p, w);
    // The board behind the recipe's picture, name and ratings (right of the clock).
    FramedBoard(p, 176, 112, 372, 156, false);
    // The rack of the recipe's materials and the hopper the pieces fall in.
    FramedBoard(p, 548, 22, 308, 94, false);
    FramedBoard(p, 548, 96, 308, 460, true);
    for (double y = 130; y < 550; y += 54) {
        cairo_new_path(p.Cr());
        cairo_move_to(p.Cr(), 558, y + 50);
        cairo_line_to(p.Cr(), 846, y + 50);
        p.Source(Hex(0xffffff, 0.06));
        p.Stroke(1);
    }
    for (double y : {110.0, 540.0})
        for (double x : {560.0, 844.0}) Rivet(p, x, y, 3.5);
    // The counter's plate: the small product (from x 850, its ware from about 854) and the count
    // the program writes beside it; its face starts left of the ware, with room.
    FramedBoard(p, 838, 168, 180, 84, false);
}

void DrawHousing(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    // A riveted steel cabinet in a wooden frame.
    Slab(p, 1, 1, w - 2, h - 2, 10, kWoodLight, kWood, kWoodDark, 2);
    Slab(p, 10, 10, w - 20, h - 20, 6, kSteelLight, kSteel, Hex(0x2a2e32), 1.5);
    for (double x : {18.0, w - 18})
        for (double y = 18; y < h - 10; y += (h - 36) / 4) Rivet(p, x, y, 3);
    // The hatch the belt runs into, on the left at the belt's height.
    const double hy = std::min(h * 0.28, h - 60);
    Slab(p, 10, hy, w * 0.2, h * 0.3, 4, Hex(0x1e1a18), Hex(0x3a3430), Hex(0x2a2e32), 1.5);
    for (int k = 0; k < 5; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, 12 + k * w * 0.04, hy + 2);
        cairo_line_to(cr, 12 + k * w * 0.04, hy + h * 0.12);
        p.Source(Hex(0x6a4a2a));
        p.Stroke(3);
    }
    // A pressure gauge and vents.
    const double gx = w * 0.62, gy = h * 0.36, gr = std::min(w, h) * 0.16;
    p.Circle(gx, gy, gr + 4);
    p.Gradient(gx - gr, gy - gr, kGoldLight, gx + gr, gy + gr, kGoldDark);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    p.Circle(gx, gy, gr);
    p.Source(kPorcelain);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1);
    for (int k = 0; k <= 6; ++k) {
        const double a = kPi * (0.75 + k * 0.25);
        cairo_new_path(cr);
        cairo_move_to(cr, gx + std::cos(a) * gr * 0.75, gy + std::sin(a) * gr * 0.75);
        cairo_line_to(cr, gx + std::cos(a) * gr * 0.9, gy + std::sin(a) * gr * 0.9);
        p.Source(k >= 5 ? kRed : kInk);
        p.Stroke(1.5);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, gx, gy);
    cairo_line_to(cr, gx + std::cos(kPi * 1.6) * gr * 0.8, gy + std::sin(kPi * 1.6) * gr * 0.8);
    p.Source(kRed);
    p.Stroke(2);
    for (int k = 0; k < 4; ++k) {
        const double vy = h * 0.66 + k * 10;
        if (vy > h - 18) break;
        Slab(p, w * 0.42, vy, w * 0.44, 5, 2.5, Hex(0x3a3430), Hex(0x5a524a), Hex(0x2a2e32), 1);
    }
}

void DrawStation(Painter& p, const Cel& cel, bool glazing) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    const int step = cel.index % 4;
    if (!glazing) {
        // The potter's wheel on its bench: the pot rises a little higher at every step.
        const double cx = w / 2, base = h * 0.92;
        Slab(p, cx - w * 0.3, base - 14, w * 0.6, 14, 3, kWoodLight, kWood, kWoodDark, 1.5);
        Ellipse(cr, cx, base - 18, w * 0.36, 7);
        p.Gradient(0, base - 25, kSteelLight, 0, base - 11, kSteelDark);
        p.Fill(true);
        p.Source(Hex(0x2a2e32));
        p.Stroke(1.5);
        const double potH = h * (0.22 + step * 0.1), potW = w * (0.26 - step * 0.02), top = base - 20 - potH;
        const Colour clay = Hex(0xb06a44);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - potW * 0.8, base - 20);
        cairo_curve_to(cr, cx - potW * 1.1, base - 20 - potH * 0.5, cx - potW * 0.4, top + potH * 0.2, cx - potW * 0.45, top);
        cairo_line_to(cr, cx + potW * 0.45, top);
        cairo_curve_to(cr, cx + potW * 0.4, top + potH * 0.2, cx + potW * 1.1, base - 20 - potH * 0.5, cx + potW * 0.8, base - 20);
        cairo_close_path(cr);
        p.Gradient(cx - potW, 0, Lighter(clay, 0.25), cx + potW, 0, Darker(clay, 0.25));
        p.Fill(true);
        p.Source(Darker(clay, 0.5));
        p.Stroke(1.5);
        // The turning shows as lines moving round the pot.
        for (int k = 0; k < 3; ++k) {
            const double y = top + potH * (0.25 + k * 0.25);
            const double x = cx + potW * (std::fmod(step * 0.35 + k * 0.3, 1.0) - 0.5);
            cairo_new_path(cr);
            cairo_move_to(cr, x - 4, y);
            cairo_line_to(cr, x + 4, y);
            p.Source(Darker(clay, 0.35));
            p.Stroke(1.2);
        }
        return;
    }
    // The glaze vat on the bench, a bowl held in tongs going down into it and up again.
    const double vx = w * 0.62, base = h - 2, vw = w * 0.5, vh = h * 0.34;
    Slab(p, vx - vw / 2, base - vh, vw, vh, 6, Hex(0x8a6a4a), Hex(0x5a4028), kWoodDark, 2);
    for (double y : {base - vh * 0.7, base - vh * 0.25}) Slab(p, vx - vw / 2, y, vw, 4, 1, kSteel, kSteelDark, Hex(0x2a2e32), 0.8);
    Ellipse(cr, vx, base - vh, vw / 2, 6);
    p.Gradient(vx - vw / 2, 0, Hex(0x4a8ac0), vx + vw / 2, 0, kCobalt);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    const double depths[4] = {0.0, 0.45, 0.85, 0.35};
    const double bowlY = base - vh - h * 0.42 + h * 0.42 * depths[step];
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, base - vh);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_arc(cr, vx, bowlY, w * 0.11, 0, kPi);
    cairo_close_path(cr);
    const bool glazed = step >= 3;
    p.Source(glazed ? Hex(0x3a7ab8) : Hex(0xe8dcc0));
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    if (glazed)
        for (double dx : {-0.06, 0.02, 0.07}) {
            cairo_new_path(cr);
            cairo_arc(cr, vx + w * dx, bowlY + w * 0.1 + 5, 2, 0, 2 * kPi);
            p.Source(Hex(0x3a7ab8));
            p.Fill();
        }
    cairo_restore(cr);
    // The bowl hangs from the hoist's hook above the vat.
    cairo_new_path(cr);
    cairo_move_to(cr, vx, 0);
    cairo_line_to(cr, vx, bowlY - w * 0.08);
    p.Source(kSteelDark);
    p.Stroke(2);
    cairo_new_path(cr);
    cairo_arc(cr, vx, bowlY - w * 0.04, w * 0.04, kPi * 1.2, kPi * 0.8);
    p.Stroke(2.5);
}

void DrawWorkbench(Painter& p, const Cel& cel) {
    // The bench top's back edge lies 85 px down the picture, its legs reach the floor at the
    // bottom; what stands on the bench is drawn by the stations above it.
    const double w = cel.w - 10, top = 85, floor = cel.h - 17;
    for (double x : {6.0, w - 14}) {
        Slab(p, x, top + 18, 10, floor - top - 18, 2, kWoodLight, kWood, kWoodDark, 1.5);
        p.RoundRect(x + 4, floor - 1, 10, 3, 1);
        p.Source(kShadow);
        p.Fill();
    }
    Slab(p, 12, floor - 14, w - 22, 6, 2, kWoodLight, kWood, kWoodDark, 1.2);
    // The top, seen a little from above, and its front board.
    cairo_t* cr = p.Cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 6, top);
    cairo_line_to(cr, w - 2, top);
    cairo_line_to(cr, w, top + 10);
    cairo_line_to(cr, 0, top + 10);
    cairo_close_path(cr);
    p.Gradient(0, top, Hex(0xb8864e), 0, top + 10, kWoodLight);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    Slab(p, 0, top + 10, w, 10, 2, kWoodLight, kWood, kWoodDark, 1.5);
    // Clay spilt on the top.
    for (double x : {40.0, 112.0}) {
        Ellipse(cr, x, top + 5, 7, 2);
        p.Source(Hex(0x9a5a3a, 0.6));
        p.Fill();
    }
}

void DrawCrates(Painter& p, const Cel& cel) {
    cairo_t* cr = p.Cr();
    const double floor = cel.h;
    // A wooden bucket of slip.
    const double bx = 28, bw = 34, bh = 24;
    cairo_new_path(cr);
    cairo_move_to(cr, bx, floor - bh);
    cairo_line_to(cr, bx + bw, floor - bh);
    cairo_line_to(cr, bx + bw - 4, floor);
    cairo_line_to(cr, bx + 4, floor);
    cairo_close_path(cr);
    p.Gradient(bx, 0, kWoodLight, bx + bw, 0, kWood);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    Ellipse(cr, bx + bw / 2, floor - bh, bw / 2, 4);
    p.Source(Hex(0xc89a78));
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.2);
    Slab(p, bx + 1, floor - bh * 0.6, bw - 2, 3, 1, kSteel, kSteelDark, Hex(0x2a2e32), 0.6);
    // A stack of fired plates, seen edge on.
    for (int k = 0; k < 5; ++k) {
        const double y = floor - 5 - k * 5;
        Ellipse(cr, 112, y, 24, 4);
        p.Gradient(88, 0, kPorcelain, 136, 0, kPorcelainShade);
        p.Fill(true);
        p.Source(Hex(0x8a8478));
        p.Stroke(1);
    }
}

} // namespace mkcontent
