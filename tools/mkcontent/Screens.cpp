// Drawing panels, pages, backgrounds and the other large pictures.
#include "tools/mkcontent/Screens.h"

#include "game/world/CalendarLabels.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/mkcontent/Style.h"
#include "tools/mkcontent/Table.h"
#include "tools/mkcontent/Widgets.h"

namespace mkcontent {

using namespace style;

namespace {

// A small fixed random sequence for grain and scatter.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : mState(seed | 1) {}
    double Next() {  // 0-1
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return (mState & 0xffffff) / double(0x1000000);
    }

private:
    uint32_t mState;
};

// Wood planks filling the box, lit from the top left.
void Wood(Painter& p, Box b, uint32_t seed, bool vertical) {
    cairo_t* cr = p.Cr();
    Scatter s(seed);
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
    p.Source(kWood);
    cairo_paint(cr);
    const double plank = 64;
    const double across = vertical ? b.w : b.h, along = vertical ? b.h : b.w;
    for (double at = 0; at < across; at += plank) {
        const double tone = s.Next();
        Colour c = Mix(Hex(0x7a4420), Hex(0x5c3114), tone);
        if (vertical) {
            cairo_rectangle(cr, b.x + at, b.y, plank, b.h);
            p.Gradient(b.x + at, b.y, Mix(c, kWoodLight, 0.25), b.x + at + plank, b.y + b.h, Mix(c, kWoodDark, 0.2));
        } else {
            cairo_rectangle(cr, b.x, b.y + at, b.w, plank);
            p.Gradient(b.x, b.y + at, Mix(c, kWoodLight, 0.25), b.x + b.w, b.y + at + plank, Mix(c, kWoodDark, 0.2));
        }
        p.Fill();
        // Grain: a few long, gently waving lines.
        for (int i = 0; i < 7; ++i) {
            const double offset = at + 4 + s.Next() * (plank - 8), wave = 2 + s.Next() * 4, phase = s.Next() * 6;
            cairo_new_path(cr);
            for (double t = 0; t <= along; t += 16) {
                double d = offset + wave * std::sin(t / 90 + phase);
                if (vertical) cairo_line_to(cr, b.x + d, b.y + t);
                else cairo_line_to(cr, b.x + t, b.y + d);
            }
            p.Source(Hex(0x2a1408, 0.18 + 0.12 * s.Next()));
            p.Stroke(1);
        }
        // The joint between two planks.
        cairo_new_path(cr);
        if (vertical) {
            cairo_move_to(cr, b.x + at + 0.5, b.y);
            cairo_line_to(cr, b.x + at + 0.5, b.y + b.h);
        } else {
            cairo_move_to(cr, b.x, b.y + at + 0.5);
            cairo_line_to(cr, b.x + b.w, b.y + at + 0.5);
        }
        p.Source(Hex(0x1e0f05, 0.6));
        p.Stroke(1.5);
    }
    // Light from the top left, darker towards the bottom right.
    cairo_pattern_t* light = cairo_pattern_create_radial(b.x + b.w * 0.2, b.y + b.h * 0.1, 0, b.x + b.w * 0.2,
                                                         b.y + b.h * 0.1, std::hypot(b.w, b.h));
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 0.9, 0.7, 0.18);
    cairo_pattern_add_color_stop_rgba(light, 0.6, 0, 0, 0, 0.05);
    cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, 0.45);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    cairo_restore(cr);
}

void Parchment(Painter& p, Box b, double radius) {
    p.RoundRect(b.x, b.y, b.w, b.h, radius);
    p.Gradient(b.x, b.y, kParchment, b.x + b.w * 0.3, b.y + b.h, kParchmentShade);
    p.Fill();
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string Hex6(Colour c) {
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                  int(std::lround(c.b * 255)));
    return text;
}

// A title in the serif face, gold on dark with an engraved shadow.
void Title(Painter& p, Box b, const std::string& text, double size, Colour ink) {
    TextStyle t;
    t.family = kSerif;
    t.bold = true;
    t.size = size;
    t.ink = ink;
    p.EngravedText(b.x, b.y, b.w, b.h, text, t, Hex(0x120800, 0.85));
}

} // namespace

uint32_t SeedOf(const std::string& path) {
    uint32_t h = 2166136261u;
    for (char c : path) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

void DrawPanel(Painter& p, const Cel& cel, const std::string& title, bool dark, const std::vector<Box>& insets,
               double frameWidth) {
    const double w = cel.w, h = cel.h, side = std::min(w, h);
    const double frame = frameWidth > 0 ? frameWidth : side < 60 ? 3 : side < 200 ? 6 : 10, r = Corner(side);
    // Shadow, the wooden frame, then the parchment (or dark wood) inside it.
    p.RoundRect(3, 3, w - 3, h - 3, r);
    p.Source(kShadow);
    p.Fill();
    p.RoundRect(1, 1, w - 4, h - 4, r);
    p.Gradient(0, 0, kWoodLight, w, h, kWood);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(2);
    Box inside{1 + frame, 1 + frame, w - 4 - 2 * frame, h - 4 - 2 * frame};
    if (dark) {
        p.RoundRect(inside.x, inside.y, inside.w, inside.h, std::max(2.0, r - frame / 2));
        p.Gradient(0, inside.y, Hex(0x4a2812), 0, inside.y + inside.h, Hex(0x2e190b));
        p.Fill();
    } else {
        Parchment(p, inside, std::max(2.0, r - frame / 2));
    }
    p.RoundRect(inside.x, inside.y, inside.w, inside.h, std::max(2.0, r - frame / 2));
    p.Source(kGold);
    p.Stroke(1.2);
    // The caption's first line is the title; the lines after it, if any, are the body below it.
    const size_t bar = title.find('\n');
    const std::string heading = title.substr(0, bar);
    if (!heading.empty()) {
        const double band = std::min(44.0, std::max(18.0, h * 0.12));
        TextStyle t;
        t.family = kSerif;
        t.bold = true;
        t.size = band * 0.7;
        t.ink = dark ? kGoldLight : kInk;
        p.Text(inside.x + 10, inside.y + 4, inside.w - 20, band, heading, t);
        if (bar != std::string::npos) {
            TextStyle body;
            body.family = kSerif;
            body.size = std::max(12.0, band * 0.5);
            body.ink = t.ink;
            body.wrap = true;
            body.top = true;
            p.Text(inside.x + 30, inside.y + band + 20, inside.w - 60, inside.h - band - 30, title.substr(bar + 1), body);
        }
        cairo_new_path(p.Cr());
        cairo_move_to(p.Cr(), inside.x + inside.w * 0.15, inside.y + band + 6);
        cairo_line_to(p.Cr(), inside.x + inside.w * 0.85, inside.y + band + 6);
        p.Source(dark ? kGold : kParchmentEdge);
        p.Stroke(1.5);
    }
    for (const Box& b : insets) {
        const double r = Corner(std::min(b.w, b.h)) / 2;
        p.RoundRect(b.x, b.y, b.w, b.h, r);
        if (dark)
            p.Gradient(0, b.y, kPorcelainShade, 0, b.y + b.h * 0.4, kPorcelain);
        else
            p.Gradient(0, b.y, kNight, 0, b.y + b.h, Hex(0x2e190b));
        p.Fill(true);
        p.Source(dark ? kWoodDark : kGoldDark);
        p.Stroke(Outline(std::min(b.w, b.h)));
    }
}

void DrawPaper(Painter& p, const Cel& cel, const std::string& text) {
    const double r = Corner(std::min(cel.w, cel.h));
    Parchment(p, Box{0.5, 0.5, cel.w - 1, cel.h - 1}, r);
    p.RoundRect(0.5, 0.5, cel.w - 1, cel.h - 1, r);
    p.Source(kParchmentEdge);
    p.Stroke(1);
    if (!text.empty()) {
        TextStyle t;
        t.bold = true;
        t.size = std::min(22.0, cel.h * 0.5);
        t.ink = kInk;
        p.Text(4, 2, cel.w - 8, cel.h - 4, text, t);
    }
}

void DrawSlot(Painter& p, const Cel& cel, const std::string& caption, bool dark) {
    // A well sunk into the surface: dark at the top edge, lit at the bottom.
    const double r = Corner(std::min(cel.w, cel.h));
    p.RoundRect(0.5, 0.5, cel.w - 1, cel.h - 1, r);
    if (dark)
        p.Gradient(0, 0, Hex(0x2e190b), 0, cel.h, Hex(0x4a2812));
    else
        p.Gradient(0, 0, Hex(0xcfc8bb), 0, cel.h, kPorcelain);
    p.Fill(true);
    p.Source(dark ? kGoldDark : kParchmentEdge);
    p.Stroke(1);
    p.RoundRect(2, 2, cel.w - 4, std::min(6.0, cel.h / 4), r / 2);
    p.Source(Hex(0x000000, 0.10));
    p.Fill();
    if (!caption.empty()) {
        TextStyle t;
        t.size = std::min(16.0, cel.h * 0.4);
        t.ink = Hex(0x8a7a60);
        t.italic = true;
        p.Text(6, 2, cel.w - 12, cel.h - 4, caption, t);
    }
}

namespace {

// A rounded box whose sides that reach the picture's edges run on past them: only its corners
// inside the picture are round.
void OpenRoundRect(Painter& p, const Cel& cel, const Box& b, double r) {
    const double x0 = b.x <= 0 ? -2 * r : b.x, y0 = b.y <= 0 ? -2 * r : b.y;
    const double x1 = b.x + b.w >= cel.w ? cel.w + 2 * r : b.x + b.w;
    const double y1 = b.y + b.h >= cel.h ? cel.h + 2 * r : b.y + b.h;
    p.RoundRect(x0, y0, x1 - x0, y1 - y0, r);
}

} // namespace

void DrawSeatedPanel(Painter& p, const Cel& cel, const std::vector<Box>& seats) {
    DrawPanel(p, cel, "", false);
    cairo_t* cr = p.Cr();
    for (const Box& b : seats) {
        // The plinth replaces the parchment and the frame alike, in one flat colour, so that what
        // stands on it crosses no line of the panel.
        OpenRoundRect(p, cel, b, 10);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        p.Source(Hex(0x4a2812));
        p.Fill(true);
        cairo_restore(cr);
        p.Source(kGold);
        p.Stroke(1.5);
    }
}

void DrawCutSlot(Painter& p, const Cel& cel, const std::vector<Box>& cuts) {
    DrawSlot(p, cel, "", false);
    cairo_t* cr = p.Cr();
    for (const Box& b : cuts) {
        // Clear, then the well's rim along the cut, only where it borders the well.
        OpenRoundRect(p, cel, b, 12);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill_preserve(cr);
        cairo_restore(cr);
        cairo_save(cr);
        const double r = Corner(std::min(cel.w, cel.h));
        cairo_new_path(cr);
        p.RoundRect(0.5, 0.5, cel.w - 1, cel.h - 1, r);
        cairo_clip(cr);
        OpenRoundRect(p, cel, b, 12);
        p.Source(kParchmentEdge);
        p.Stroke(1);
        cairo_restore(cr);
    }
}

void DrawLetter(Painter& p, const Cel& cel, const std::string& body) {
    // A letter on parchment: the program writes the player's name after "Dear" at 285, 131.
    DrawPaper(p, cel, "");
    TextStyle t;
    // "Dear" in the face, weight, size and ink of the name the program writes after it.
    t.family = kSans;
    t.bold = true;
    t.size = 18;
    t.ink = Hex(0x472d13);
    t.align = 1;
    p.Text(150, 108, 130, 30, "Dear", t);
    t.family = kSerif;
    t.bold = false;
    t.italic = true;
    t.size = 20;
    t.ink = kInk;
    t.align = -1;
    t.wrap = true;
    t.top = true;
    p.Text(100, 170, cel.w - 200, cel.h - 300, body, t);
}

void DrawHighlight(Painter& p, const Cel& cel, Look look) {
    // A gold frame laid over a slot or a picture to mark it chosen; clear inside, so that what
    // the program drew there shows through.
    const double r = Corner(std::min(cel.w, cel.h));
    p.RoundRect(1.5, 1.5, cel.w - 3, cel.h - 3, r);
    // A faint gold inside: what the program writes there keeps the ground it needs.
    p.Source(Hex(0xf5dc8e, look == Look::Hover ? 0.06 : 0.12));
    p.Fill(true);
    p.Source(look == Look::Disabled ? Greyed(kGold) : look == Look::Hover ? kGoldLight : kGold);
    p.Stroke(look == Look::Hover ? 2 : 3);
}

void DrawNote(Painter& p, const Cel& cel) {
    // A small parchment card with a pin: the tooltip.
    p.RoundRect(2, 2, cel.w - 3, cel.h - 3, 4);
    p.Source(kShadow);
    p.Fill();
    Parchment(p, Box{0.5, 0.5, cel.w - 3, cel.h - 3}, 4);
    p.RoundRect(0.5, 0.5, cel.w - 3, cel.h - 3, 4);
    p.Source(kParchmentEdge);
    p.Stroke(1);
}

void DrawPlaque(Painter& p, const Cel& cel, const std::string& caption) {
    // A wooden sign with a gold edge and the caption carved in cream.
    Box inside = ButtonFace(p, Box{0, 0, cel.w, cel.h}, Look::Normal, false);
    TextStyle t;
    t.family = kSerif;
    t.bold = true;
    t.size = std::min(34.0, inside.h * 0.62);
    t.ink = kGoldLight;
    p.EngravedText(inside.x + 6, inside.y, inside.w - 12, inside.h, caption, t, Hex(0x120800, 0.9));
}

void DrawHud(Painter& p, const Cel& cel) {
    // Clear above, the wooden bar along the bottom: the calendar on the left, the tab panels in
    // the middle (they draw their own parchment), the menu corner on the right.
    cairo_t* cr = p.Cr();
    const double bar = std::min(cel.h, double(Quor::kCalendarBarHeight)), top = cel.h - bar, w = cel.w;
    Wood(p, Box{0, top, w, bar}, 0x5eed, false);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, top + 1);
    cairo_line_to(cr, w, top + 1);
    p.Source(kGold);
    p.Stroke(2);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, top + 3.5);
    cairo_line_to(cr, w, top + 3.5);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    // The calendar: the game writes the day of the week at 83, 625 and the week's number at
    // about 140, 673 (in the bar: 30 and 126 below its top); the words stand before them, "Day"
    // a little smaller and lower, clear of the book's medallion that reaches down to 631.
    TextStyle label;
    label.family = kSerif;
    label.bold = true;
    label.size = 15;
    label.ink = kGoldLight;
    label.align = 1;
    for (const Quor::CalendarLabel& word : Quor::kCalendarLabels) {
        label.size = word.text == std::string_view("Day") ? 14 : 15;
        p.Text(word.x, top + word.y, word.width, word.height, word.text, label);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 176.5, top + 8);
    cairo_line_to(cr, 176.5, cel.h - 4);
    cairo_move_to(cr, 887.5, top + 8);
    cairo_line_to(cr, 887.5, cel.h - 4);
    p.Source(Hex(0x1e0f05, 0.6));
    p.Stroke(2);
}

void DrawDateStrip(Painter& p, const Cel& cel) {
    // The passing of a day under the calendar: a gold sun moving over a wooden strip.
    Wood(p, Box{0, 0, cel.w, cel.h}, 0xda7e, false);
    const double x = 12 + (cel.w - 24) * (cel.index + 0.5) / cel.count;
    p.Circle(x, cel.h / 2, cel.h * 0.3);
    p.Gradient(x - 6, 0, kGoldLight, x + 6, cel.h, kGold);
    p.Fill();
}

void DrawBackdrop(Painter& p, const Cel& cel, const std::string& title, uint32_t seed, bool veiled) {
    Wood(p, Box{0, 0, cel.w, cel.h}, seed, true);
    if (title.empty()) return;
    // The heading on a dark board of its own, so that its gold reads on any grain of the wood.
    p.RoundRect(cel.w / 2 - 240, 12, 480, 76, 10);
    p.Source(veiled ? kNight : Hex(0x2a160a, 0.85));
    p.Fill(true);
    p.Source(kGoldDark);
    p.Stroke(2);
    Title(p, Box{0, 18, cel.w, 64}, title, 44, veiled ? Hex(0xfff8e6) : kGoldLight);
}

void DrawCompany(Painter& p, const Cel& cel, const std::string& title, uint32_t seed) {
    // The company screen: a parchment board behind the program's choosers, a label over each, a
    // porcelain field where the name is typed (583, 213, 206 x 34) and a near-black plate under
    // the lettering sample, which the program writes in the company's own colour.
    DrawBackdrop(p, cel, title, seed);
    cairo_save(p.Cr());
    cairo_translate(p.Cr(), 170, 150);
    DrawPanel(p, Cel{684, 450, 0, 1}, "", false);
    cairo_restore(p.Cr());
    TextStyle t;
    t.bold = true;
    t.size = 15;
    t.ink = kInk;
    const struct {
        double x, y, w;
        const char* words;
    } labels[] = {{200, 184, 187, "Logo"}, {410, 184, 155, "Icon"}, {583, 184, 206, "Company name"},
                  {585, 253, 140, "Lettering"}, {583, 366, 230, "Colour"}, {405, 380, 180, "Your card"}};
    for (const auto& l : labels) p.Text(l.x, l.y, l.w, 24, l.words, t);
    p.RoundRect(581, 211, 210, 38, 4);
    p.Gradient(0, 211, kPorcelainShade, 0, 226, kPorcelain);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(2);
    p.RoundRect(598, 282, 94, 32, 4);
    p.Source(kNight);
    p.Fill(true);
    p.Source(kGoldDark);
    p.Stroke(1.5);
    // The card's ribbon under the name (the card is drawn at 405, 406; its emblem carries the
    // ribbon across its roundel, this board the two ends beyond it, 165 px in all).
    p.RoundRect(406, 463, 168, 28, 6);
    p.Source(kNight);
    p.Fill(true);
    p.Source(kGold);
    p.Stroke(1.5);
}

void DrawSplash(Painter& p, const Cel& cel, const std::string& lines, uint32_t seed) {
    Wood(p, Box{0, 0, cel.w, cel.h}, seed, true);
    const size_t bar = lines.find('\n');
    const std::string title = lines.substr(0, bar), rest = bar == std::string::npos ? "" : lines.substr(bar + 1);
    // A parchment card in the middle with the title and a line under it.
    cairo_save(p.Cr());
    cairo_translate(p.Cr(), cel.w / 2 - 330, cel.h / 2 - 150);
    DrawPanel(p, Cel{660, 300, 0, 1}, "", false);
    cairo_restore(p.Cr());
    TextStyle t;
    t.family = kSerif;
    t.bold = true;
    t.size = 64;
    t.ink = kInk;
    p.Text(cel.w / 2 - 300, cel.h / 2 - 120, 600, 120, title, t);
    if (!rest.empty()) {
        const std::string& text = rest;
        t.family = kSans;
        t.bold = false;
        t.size = 24;
        p.Text(cel.w / 2 - 300, cel.h / 2 + 10, 600, 100, text, t);
    }
    DrawWare(p, cel.w / 2, cel.h / 2 + 235, 90, int(seed % 4), kCobalt);
}

void DrawLoading(Painter& p, const Cel& cel, uint32_t seed) {
    DrawBackdrop(p, cel, "", seed);
    cairo_save(p.Cr());
    cairo_translate(p.Cr(), 212, 300);
    DrawPanel(p, Cel{600, 280, 0, 1}, "", false);
    cairo_restore(p.Cr());
    Title(p, Box{212, 170, 600, 90}, "Tallowmere", 72, kGoldLight);
    TextStyle t;
    t.family = kSerif;
    t.size = 26;
    t.ink = kInk;
    p.Text(232, 330, 560, 50, "The trading house opens its doors", t);
    t.family = kSans;
    t.size = 20;
    p.Text(232, 440, 560, 40, "Loading\u2026", t);
    // The trough the loading bar fills: the bar is drawn at 263, 501 and is 498 x 20.
    cairo_save(p.Cr());
    cairo_translate(p.Cr(), 261, 499);
    DrawBar(p, Cel{502, 24, 0, 1}, false);
    cairo_restore(p.Cr());
}

void DrawWare(Painter& p, double cx, double baseY, double size, int kind, Colour glaze) {
    // A piece of porcelain standing on a shelf: plate, bowl, cup or teapot, painted with a band.
    cairo_t* cr = p.Cr();
    const double s = size;
    kind %= 4;
    auto body = [&]() {
        cairo_new_path(cr);
        switch (kind) {
        case 0:  // plate, standing on its rim
            cairo_arc(cr, cx, baseY - s * 0.5, s * 0.5, 0, 2 * M_PI);
            break;
        case 1:  // bowl
            cairo_move_to(cr, cx - s * 0.55, baseY - s * 0.45);
            cairo_curve_to(cr, cx - s * 0.5, baseY - s * 0.05, cx - s * 0.2, baseY, cx, baseY);
            cairo_curve_to(cr, cx + s * 0.2, baseY, cx + s * 0.5, baseY - s * 0.05, cx + s * 0.55, baseY - s * 0.45);
            break;
        case 2:  // cup
            cairo_move_to(cr, cx - s * 0.3, baseY - s * 0.55);
            cairo_line_to(cr, cx + s * 0.3, baseY - s * 0.55);
            cairo_curve_to(cr, cx + s * 0.3, baseY - s * 0.1, cx + s * 0.2, baseY, cx, baseY);
            cairo_curve_to(cr, cx - s * 0.2, baseY, cx - s * 0.3, baseY - s * 0.1, cx - s * 0.3, baseY - s * 0.55);
            break;
        default:  // teapot
            cairo_move_to(cr, cx - s * 0.32, baseY);
            cairo_curve_to(cr, cx - s * 0.5, baseY - s * 0.2, cx - s * 0.42, baseY - s * 0.52, cx, baseY - s * 0.52);
            cairo_curve_to(cr, cx + s * 0.42, baseY - s * 0.52, cx + s * 0.5, baseY - s * 0.2, cx + s * 0.32, baseY);
            break;
        }
        cairo_close_path(cr);
    };
    auto porcelain = [&]() {
        p.Gradient(cx - s * 0.5, baseY - s, kPorcelain, cx + s * 0.5, baseY, kPorcelainShade);
        p.Fill(true);
        p.Source(Hex(0x5a5048));
        p.Stroke(std::max(1.0, s / 60));
    };
    // Handles, spout and lid behind and around the body.
    if (kind == 2) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + s * 0.3, baseY - s * 0.33, s * 0.12, -M_PI / 2, M_PI / 2);
        p.Source(Hex(0x5a5048));
        p.Stroke(std::max(2.0, s / 14));
        cairo_new_path(cr);
        cairo_arc(cr, cx + s * 0.3, baseY - s * 0.33, s * 0.12, -M_PI / 2, M_PI / 2);
        p.Source(kPorcelain);
        p.Stroke(std::max(1.0, s / 24));
    } else if (kind == 3) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + s * 0.36, baseY - s * 0.3);
        cairo_curve_to(cr, cx + s * 0.5, baseY - s * 0.32, cx + s * 0.56, baseY - s * 0.45, cx + s * 0.66, baseY - s * 0.52);
        cairo_line_to(cr, cx + s * 0.6, baseY - s * 0.4);
        cairo_curve_to(cr, cx + s * 0.52, baseY - s * 0.22, cx + s * 0.45, baseY - s * 0.12, cx + s * 0.3, baseY - s * 0.1);
        cairo_close_path(cr);
        porcelain();
        cairo_new_path(cr);
        cairo_arc(cr, cx - s * 0.42, baseY - s * 0.28, s * 0.14, M_PI / 2, 3 * M_PI / 2);
        p.Source(Hex(0x5a5048));
        p.Stroke(std::max(2.0, s / 14));
        cairo_new_path(cr);
        cairo_arc(cr, cx, baseY - s * 0.52, s * 0.2, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        porcelain();
        p.Circle(cx, baseY - s * 0.74, s * 0.05);
        porcelain();
    }
    body();
    porcelain();
    // The painted band, inside the body.
    cairo_save(cr);
    body();
    cairo_clip(cr);
    if (kind == 0) {
        p.Circle(cx, baseY - s * 0.5, s * 0.36);
        p.Source(glaze);
        p.Stroke(std::max(1.5, s / 18));
        p.Circle(cx, baseY - s * 0.5, s * 0.12);
        p.Source(Mix(glaze, kPorcelain, 0.4));
        p.Fill();
    } else {
        const double y = baseY - s * (kind == 3 ? 0.3 : 0.4);
        cairo_rectangle(cr, cx - s, y, 2 * s, s * 0.07);
        p.Source(glaze);
        p.Fill();
    }
    cairo_restore(cr);
}

void DrawMenuBackground(Painter& p, const Cel& cel, uint32_t seed, const std::string& welcome) {
    cairo_t* cr = p.Cr();
    const double w = cel.w, h = cel.h;
    Wood(p, Box{0, 0, w, h}, seed, true);
    // The house's name on a parchment banner.
    cairo_save(cr);
    cairo_translate(cr, 212, 40);
    DrawPanel(p, Cel{600, 170, 0, 1}, "", false);
    cairo_restore(cr);
    TextStyle t;
    t.family = kSerif;
    t.bold = true;
    t.size = 70;
    t.ink = kInk;
    p.Text(232, 58, 560, 96, "Tallowmere", t);
    t.size = 22;
    t.bold = false;
    t.italic = true;
    p.Text(232, 150, 560, 36, "A Tableware Trading House", t);
    // Two shelves of porcelain in the house colours.
    for (int shelf = 0; shelf < 2; ++shelf) {
        const double y = 330 + shelf * 150;
        cairo_rectangle(cr, 60, y, w - 120, 14);
        p.Gradient(0, y, kWoodLight, 0, y + 14, kWoodDark);
        p.Fill();
        cairo_rectangle(cr, 60, y + 14, w - 120, 6);
        p.Source(Hex(0x000000, 0.3));
        p.Fill();
        for (int i = 0; i < 8; ++i) {
            const double x = 120 + i * (w - 240) / 7.0;
            DrawWare(p, x, y, 70 + (i % 3) * 8, i + shelf * 3 + 1, kCountryAccent[(i + shelf * 5) % 8]);
        }
    }
    // The counter the buttons stand on, and the ribbon the greeting is written on.
    cairo_rectangle(cr, 0, 628, w, h - 628);
    p.Gradient(0, 628, Hex(0x4a2812), 0, h, Hex(0x24120a));
    p.Fill();
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 628);
    cairo_line_to(cr, w, 628);
    p.Source(kGold);
    p.Stroke(3);
    cairo_save(cr);
    // It ends a few pixels above the buttons' tops (646), so the Profiles button under it stands
    // clear.
    cairo_translate(cr, 498, 598);
    Parchment(p, Box{0, 0, 176, 46}, 6);
    p.RoundRect(0, 0, 176, 46, 6);
    p.Source(kGold);
    p.Stroke(1.5);
    cairo_restore(cr);
    if (welcome.empty()) return;
    // In the face, weight and red of the player's name the program writes under it (left at
    // 506), so that the two lines read as one greeting; as large as the main menu's first line.
    t.family = "DejaVu Sans";
    t.size = 16;
    t.italic = false;
    t.bold = true;
    t.ink = Hex(0xaa0500);
    t.align = -1;
    p.Text(506, 600, 162, 20, welcome, t);
}

void DrawSheet(Painter& p, const Cel& cel, const std::string& file) {
    std::ifstream in(file);
    if (!in) throw ContentError(file + ": cannot be read");
    std::string title, line;
    std::getline(in, title);
    std::vector<std::string> columns(1);
    bool inParagraph = false;
    while (std::getline(in, line)) {
        if (line == "|") {
            columns.emplace_back();
            inParagraph = false;
            continue;
        }
        std::string& out = columns.back();
        if (line.empty()) {
            if (inParagraph) out += "\n\n";
            inParagraph = false;
        } else if (line.compare(0, 3, "## ") == 0) {
            if (inParagraph) out += "\n\n";
            out += "<span font_family='DejaVu Serif' weight='bold' size='larger' foreground='" + Hex6(kRed) + "'>" +
                   Escape(line.substr(3)) + "</span>\n";
            inParagraph = false;
        } else {
            out += (inParagraph ? " " : "") + Escape(line);
            inParagraph = true;
        }
    }
    DrawPanel(p, cel, title, false);
    const double top = 72, margin = 40, gap = 36;
    const double columnW = (cel.w - 2 * margin - gap * double(columns.size() - 1)) / double(columns.size());
    TextStyle t;
    t.size = 17;
    t.ink = kInk;
    t.wrap = true;
    t.markup = true;
    t.align = -1;
    t.top = true;
    // The text keeps to the upper part; a shelf of wares stands along the bottom of the page.
    const double shelfY = cel.h - 60, textH = shelfY - 100 - top;
    for (size_t i = 0; i < columns.size(); ++i)
        if (!p.Text(margin + double(i) * (columnW + gap), top, columnW, textH, columns[i], t))
            throw ContentError(file + ": the text does not fit the page");
    cairo_rectangle(p.Cr(), margin, shelfY, cel.w - 2 * margin, 8);
    p.Gradient(0, shelfY, kWoodLight, 0, shelfY + 8, kWoodDark);
    p.Fill();
    const int wares = static_cast<int>((cel.w - 2 * margin) / 120);
    for (int i = 0; i < wares; ++i)
        DrawWare(p, margin + 60 + i * (cel.w - 2 * margin - 120) / std::max(1, wares - 1), shelfY, 70, i + 1,
                 kCountryAccent[(i * 3) % 8]);
}

void DrawHalo(Painter& p, const Cel& cel) {
    // Rays of soft light around a clear middle: the program turns it about the middle of the
    // screen over a picture up to 400 x 400 px, which stays as it is drawn (no ray or glow
    // nearer the middle than the picture's corners, 283 px).
    cairo_t* cr = p.Cr();
    const double cx = cel.w / 2, cy = cel.h / 2, inner = 290, outer = std::min(cel.w, cel.h) / 2;
    const auto ring = [&](double from, double to, std::initializer_list<std::pair<double, double>> stops) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, from, cx, cy, to);
        cairo_pattern_set_extend(glow, CAIRO_EXTEND_NONE);
        for (const auto& [at, alpha] : stops) cairo_pattern_add_color_stop_rgba(glow, at, 1, 1, 1, alpha);
        cairo_set_source(cr, glow);
        cairo_pattern_destroy(glow);
    };
    // A glow hugging the picture's rim.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
    ring(inner, outer, {{0, 0}, {0.08, 0.30}, {0.45, 0.08}, {1, 0}});
    cairo_fill(cr);
    // Sixteen rays, wide and narrow by turns.
    const int rays = 16;
    for (int i = 0; i < rays; ++i) {
        const double a = i * 2 * M_PI / rays, half = (i % 2 == 0 ? 0.075 : 0.04);
        cairo_new_path(cr);
        cairo_move_to(cr, cx + inner * std::cos(a - half * 0.4), cy + inner * std::sin(a - half * 0.4));
        cairo_line_to(cr, cx + outer * 1.3 * std::cos(a - half), cy + outer * 1.3 * std::sin(a - half));
        cairo_line_to(cr, cx + outer * 1.3 * std::cos(a + half), cy + outer * 1.3 * std::sin(a + half));
        cairo_line_to(cr, cx + inner * std::cos(a + half * 0.4), cy + inner * std::sin(a + half * 0.4));
        cairo_close_path(cr);
        ring(inner, outer * 1.3, {{0, 0}, {0.1, i % 2 == 0 ? 0.34 : 0.22}, {1, 0}});
        cairo_fill(cr);
    }
}

void DrawDesk(Painter& p, const Cel& cel, uint32_t seed) {
    // The writing desk the letter is laid on (it covers the left 640 px): the opened envelope
    // with its broken seal, the inkwell and quill, and the key of the cellar on its tag.
    cairo_t* cr = p.Cr();
    Wood(p, Box{0, 0, cel.w, cel.h}, seed, false);
    // The letter's shadow on the desk along its right edge.
    cairo_rectangle(cr, 640, 0, 14, cel.h);
    p.Gradient(640, 0, Hex(0x000000, 0.45), 654, 0, Hex(0x000000, 0));
    p.Fill();

    // The envelope, turned a little, its flap open upwards.
    cairo_save(cr);
    cairo_translate(cr, 840, 190);
    cairo_rotate(cr, -0.09);
    const double ew = 300, eh = 190;
    p.RoundRect(-ew / 2 + 4, -eh / 2 + 6, ew, eh, 3);
    p.Source(kShadow);
    p.Fill();
    cairo_new_path(cr);  // the open flap, behind the pocket
    cairo_move_to(cr, -ew / 2, -eh / 2);
    cairo_line_to(cr, 0, -eh / 2 - 80);
    cairo_line_to(cr, ew / 2, -eh / 2);
    cairo_close_path(cr);
    p.Gradient(0, -eh / 2 - 80, kParchmentShade, 0, -eh / 2, Mix(kParchmentShade, kParchmentEdge, 0.4));
    p.Fill(true);
    p.Source(kParchmentEdge);
    p.Stroke(1.5);
    p.RoundRect(-ew / 2, -eh / 2, ew, eh, 3);
    p.Gradient(-ew / 2, -eh / 2, kParchment, ew / 2, eh / 2, kParchmentShade);
    p.Fill(true);
    p.Source(kParchmentEdge);
    p.Stroke(1.5);
    cairo_new_path(cr);  // the pocket's folds
    cairo_move_to(cr, -ew / 2, eh / 2);
    cairo_line_to(cr, -10, 10);
    cairo_line_to(cr, ew / 2, eh / 2);
    cairo_move_to(cr, -ew / 2, -eh / 2);
    cairo_line_to(cr, -10, 10);
    cairo_move_to(cr, ew / 2, -eh / 2);
    cairo_line_to(cr, -10, 10);
    p.Source(Hex(0xb99457, 0.55));
    p.Stroke(1.2);
    // The address, written in a hurried hand: a few lines of ink.
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        const double y = 30 + i * 18, x0 = -40 + i * 8, len = 130 - i * 30;
        cairo_move_to(cr, x0, y);
        for (double t = 0; t <= len; t += 6) cairo_line_to(cr, x0 + t, y + 2.2 * std::sin(t / 4.3 + i));
        p.Source(Hex(0x3a2412, 0.75));
        p.Stroke(1.6);
    }
    // The stamp: a cobalt cup on porcelain in a perforated frame.
    p.RoundRect(ew / 2 - 62, -eh / 2 + 14, 46, 54, 2);
    p.Source(kPorcelain);
    p.Fill(true);
    p.Source(Hex(0xb99457));
    const double perforation[] = {2, 2};
    cairo_set_dash(cr, perforation, 2, 0);
    p.Stroke(1.5);
    cairo_set_dash(cr, nullptr, 0, 0);
    p.RoundRect(ew / 2 - 57, -eh / 2 + 19, 36, 44, 1);
    p.Source(Hex(0x2c5a8c, 0.18));
    p.Fill();
    DrawWare(p, ew / 2 - 39, -eh / 2 + 58, 26, 2, kCobalt);
    // The broken wax seal on the flap's point: two halves and a crumb.
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_arc(cr, -10 + side * 3, -eh / 2 + side * 2, 20, side < 0 ? M_PI * 0.55 : -M_PI * 0.45,
                  side < 0 ? M_PI * 1.55 : M_PI * 0.55);
        cairo_close_path(cr);
        p.Gradient(-30, -eh / 2 - 20, Hex(0xc23a2a), 10, -eh / 2 + 20, Hex(0x7a1a12));
        p.Fill(true);
        p.Source(Hex(0x4a0e08));
        p.Stroke(1);
    }
    p.Circle(-10, -eh / 2, 9);
    p.Source(Hex(0x4a0e08, 0.6));
    p.Stroke(1.5);
    cairo_restore(cr);

    // The inkwell: dark glass with a brass collar, the quill leaning out of it.
    const double ix = 760, iy = 470;
    cairo_save(cr);  // its shadow on the desk, cast to the lower left
    cairo_translate(cr, ix - 8, iy + 44);
    cairo_scale(cr, 1, 0.22);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 54, 0, 2 * M_PI);
    cairo_restore(cr);
    p.Source(kShadow);
    p.Fill();
    cairo_new_path(cr);
    cairo_move_to(cr, ix - 46, iy + 46);
    cairo_curve_to(cr, ix - 56, iy + 10, ix - 40, iy - 14, ix - 20, iy - 18);
    cairo_line_to(cr, ix + 20, iy - 18);
    cairo_curve_to(cr, ix + 40, iy - 14, ix + 56, iy + 10, ix + 46, iy + 46);
    cairo_close_path(cr);
    p.Gradient(ix - 40, iy - 20, Hex(0x3c4a66), ix + 40, iy + 46, Hex(0x0e1220));
    p.Fill(true);
    p.Source(Hex(0x05070c));
    p.Stroke(1.5);
    cairo_new_path(cr);  // the glass's highlight
    cairo_move_to(cr, ix - 34, iy + 30);
    cairo_curve_to(cr, ix - 40, iy + 10, ix - 30, iy - 4, ix - 18, iy - 8);
    p.Source(Hex(0xffffff, 0.35));
    p.Stroke(4);
    p.RoundRect(ix - 24, iy - 34, 48, 18, 4);
    p.Gradient(ix - 24, 0, kGoldLight, ix + 24, 0, kGoldDark);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1);
    // The quill: a long feather from the well up and to the right.
    cairo_save(cr);
    cairo_translate(cr, ix + 4, iy - 30);
    cairo_rotate(cr, -0.75);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 40, -22, 150, -30, 230, -4);
    cairo_curve_to(cr, 150, 8, 60, 10, 0, 0);
    p.Gradient(0, -20, Hex(0xfbf6ea), 230, 10, Hex(0xd8cdb6));
    p.Fill(true);
    p.Source(Hex(0x8a7a60));
    p.Stroke(1);
    cairo_new_path(cr);  // the shaft and a few barbs
    cairo_move_to(cr, -20, 2);
    cairo_curve_to(cr, 60, -6, 150, -12, 228, -4);
    p.Source(Hex(0x8a7a60));
    p.Stroke(1.5);
    for (int i = 1; i < 9; ++i) {
        const double x = 22 * i;
        cairo_new_path(cr);
        cairo_move_to(cr, x, -0.06 * x);
        cairo_line_to(cr, x + 14, -0.06 * x - 14 + i * 0.6);
        p.Source(Hex(0xb8ab92, 0.8));
        p.Stroke(1);
    }
    cairo_restore(cr);

    // The key of the cellar on a red cord with a paper tag.
    cairo_save(cr);
    cairo_translate(cr, 890, 650);
    cairo_rotate(cr, 0.12);
    cairo_new_path(cr);  // the cord from the bow to the tag
    cairo_move_to(cr, -70, 0);
    cairo_curve_to(cr, -100, -40, -120, 20, -150, -6);
    p.Source(kRed);
    p.Stroke(3);
    p.RoundRect(-214, -28, 70, 40, 4);
    p.Source(kShadow);
    p.Fill();
    p.RoundRect(-218, -32, 70, 40, 4);
    p.Source(kParchment);
    p.Fill(true);
    p.Source(kParchmentEdge);
    p.Stroke(1.2);
    p.Circle(-156, -12, 4);
    p.Source(kParchmentEdge);
    p.Stroke(1.2);
    cairo_new_path(cr);  // a word on the tag, written small
    cairo_move_to(cr, -208, -12);
    for (double t = 0; t <= 40; t += 4) cairo_line_to(cr, -208 + t, -12 + 2 * std::sin(t / 3));
    p.Source(Hex(0x3a2412, 0.7));
    p.Stroke(1.4);
    const Colour brass = Hex(0xc8962e);
    cairo_new_path(cr);  // the bow
    cairo_arc(cr, -50, 0, 22, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, -50, 0, 11, 2 * M_PI, 0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    p.Gradient(-72, -22, kGoldLight, -28, 22, Hex(0x7a5214));
    p.Fill(true);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    p.Source(kWoodDark);
    p.Stroke(1.2);
    cairo_rectangle(cr, -30, -5, 120, 10);  // the shank
    p.Gradient(0, -5, kGoldLight, 0, 5, brass);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.2);
    cairo_new_path(cr);  // the bit
    cairo_move_to(cr, 60, 5);
    cairo_line_to(cr, 60, 26);
    cairo_line_to(cr, 70, 26);
    cairo_line_to(cr, 70, 18);
    cairo_line_to(cr, 78, 18);
    cairo_line_to(cr, 78, 26);
    cairo_line_to(cr, 88, 26);
    cairo_line_to(cr, 88, 5);
    cairo_close_path(cr);
    p.Gradient(60, 5, brass, 88, 26, Hex(0x7a5214));
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.2);
    cairo_restore(cr);

    // A lamp out of the picture, to the top right: warm light falling over the desk.
    cairo_pattern_t* lamp = cairo_pattern_create_radial(cel.w * 0.85, -60, 0, cel.w * 0.85, -60, cel.h * 1.1);
    cairo_pattern_add_color_stop_rgba(lamp, 0, 1, 0.85, 0.55, 0.22);
    cairo_pattern_add_color_stop_rgba(lamp, 1, 1, 0.85, 0.55, 0);
    cairo_set_source(cr, lamp);
    cairo_paint(cr);
    cairo_pattern_destroy(lamp);
}

void DrawSoft(Painter& p, const Cel& cel) {
    // White with a round soft alpha, for particles that the program tints.
    cairo_pattern_t* soft = cairo_pattern_create_radial(cel.w / 2, cel.h / 2, 0, cel.w / 2, cel.h / 2, std::min(cel.w, cel.h) / 2);
    for (int i = 0; i <= 8; ++i) {
        double d = i / 8.0;
        cairo_pattern_add_color_stop_rgba(soft, d, 1, 1, 1, (1 - d) * (1 - d));
    }
    cairo_set_source(p.Cr(), soft);
    cairo_paint(p.Cr());
    cairo_pattern_destroy(soft);
}

} // namespace mkcontent
