// Drawing the popups laid out around the program's own text and controls. The places below
// are where the program draws its words, slots, sliders and buttons over the picture.
#include "tools/mkcontent/Popups.h"

#include <cairo.h>

#include <cctype>

#include "tools/mkcontent/Screens.h"
#include "tools/mkcontent/Style.h"

namespace mkcontent {

using namespace style;

namespace {

TextStyle Label(double size, Colour ink, int align) {
    TextStyle t;
    t.size = size;
    t.ink = ink;
    t.align = align;
    t.bold = true;
    return t;
}

void Rule(Painter& p, double x0, double x1, double y, Colour c) {
    cairo_new_path(p.Cr());
    cairo_move_to(p.Cr(), x0, y);
    cairo_line_to(p.Cr(), x1, y);
    p.Source(c);
    p.Stroke(1);
}

// A popup's title across its width, in the serif of the titles.
void Heading(Painter& p, const Cel& cel, const std::string& text, double y, double h, double size, Colour ink) {
    TextStyle title;
    title.family = kSerif;
    title.bold = true;
    title.size = size;
    title.ink = ink;
    p.Text(20, y, cel.w - 40, h, text, title);
}

// The first digit of the picture's file name.
int NumberIn(const std::string& path) {
    for (char c : path.substr(path.rfind('/') + 1))
        if (std::isdigit(static_cast<unsigned char>(c))) return c - '0';
    return 0;
}

} // namespace

void DrawProfiles(Painter& p, const Cel& cel) {
    // Dark, so that the program's green names and figures read on it. The five profile slots
    // sit on the left (the program puts them at 82, 103 + 41 n), the chosen profile's card on
    // the right with its name at the top and its figures below.
    DrawPanel(p, cel, "", true);
    Heading(p, cel, "Player Profiles", 18, 48, 30, kGoldLight);
    Rule(p, 120, cel.w - 120, 70, kGold);
    for (int i = 0; i < 5; ++i) {
        const double y = 103 + 41 * i;
        p.RoundRect(82, y + 2, 170, 37, 6);
        p.Gradient(0, y, Hex(0x0a0502), 0, y + 37, Hex(0x160b05));
        p.Fill(true);
        p.Source(kGoldDark);
        p.Stroke(1.2);
        TextStyle number = Label(13, kGold, 0);
        p.Text(84, y + 2, 18, 37, std::to_string(i + 1), number);
    }
    // The card of the chosen profile.
    p.RoundRect(262, 96, 398, 250, 10);
    p.Source(Hex(0x000000, 0.28));
    p.Fill(true);
    p.Source(kGoldDark);
    p.Stroke(1.2);
    p.Text(262, 152, 398, 22, "Playing now", Label(13, kGold, 0));
    Rule(p, 300, 620, 180, kGoldDark);
}

void DrawOptions(Painter& p, const Cel& cel) {
    // Music slider at 100, 135, sound at 100, 205 (300 wide), the full-screen box at 283, 235.
    DrawPanel(p, cel, "", false);
    Heading(p, cel, "Options", 22, 56, 34, kInk);
    Rule(p, 120, cel.w - 120, 82, kParchmentEdge);
    p.Text(100, 106, 300, 24, "Music volume", Label(16, kInk, -1));
    p.Text(100, 176, 300, 24, "Sound effects volume", Label(16, kInk, -1));
    p.Text(60, 235, 212, 42, "Full screen", Label(16, kInk, 1));
}

void DrawQuit(Painter& p, const Cel& cel) {
    // The program writes its question at 60, 110 (300 wide) and puts OK and Cancel at y 160.
    DrawPanel(p, cel, "", false);
    DrawWare(p, cel.w / 2, 78, 56, 3, kCobalt);
    Rule(p, 90, cel.w - 90, 92, kParchmentEdge);
}

void DrawScores(Painter& p, const Cel& cel) {
    // Five rows written by the program: names at x 78, scores at x 368, baselines 116 + 35 n.
    // The rules run on to 30 px from the panel's edge, past the end of a nine-digit score.
    DrawPanel(p, cel, "", false);
    Heading(p, cel, "High Scores", 16, 48, 32, kInk);
    p.Text(78, 66, 200, 22, "Trader", Label(14, kRed, -1));
    p.Text(368, 66, 120, 22, "Score", Label(14, kRed, -1));
    Rule(p, 30, cel.w - 30, 90, kParchmentEdge);
    for (int i = 0; i < 5; ++i) {
        Rule(p, 30, cel.w - 30, 116 + 35 * i + 9, Mix(kParchmentEdge, kParchment, 0.5));
        p.Text(40, 116 + 35 * i - 20, 30, 26, std::to_string(i + 1) + ".", Label(15, kInk, 1));
    }
}

namespace {

// The colours the program writes the company's name in, by their number: red, blue, yellow,
// green, purple, orange, black and white.
const Colour kCompanyInk[8] = {Hex(0xff0000), Hex(0x0000ff), Hex(0xffef18), Hex(0x00b252),
                               Hex(0x9c55a5), Hex(0xffa210), Hex(0x000000), Hex(0xffffff)};

} // namespace

void DrawSwatch(Painter& p, const Cel& cel, const std::string& path, Look look) {
    const int index = NumberIn(path);
    const double r = std::min(cel.w, cel.h) / 2 - 1.5;
    p.Circle(cel.w / 2, cel.h / 2, r);
    // The very colour the name takes, lit from the top left.
    const Colour c = kCompanyInk[index % 8];
    p.Gradient(0, 0, Mix(c, kPorcelain, 0.15), cel.w, cel.h, Mix(c, kWoodDark, 0.15));
    p.Fill(true);
    p.Source(look == Look::Hover ? kGoldLight : kWoodDark);
    p.Stroke(look == Look::Hover ? 2.5 : 1.5);
}

namespace {

// A porcelain piece on a gold-rimmed roundel in the accent the number picks.
void Roundel(Painter& p, double cx, double cy, double r, int index) {
    const Colour accent = kCountryAccent[index % 8];
    p.Circle(cx + 1.5, cy + 1.5, r);
    p.Source(kShadow);
    p.Fill();
    p.Circle(cx, cy, r);
    p.Gradient(cx - r, cy - r, Mix(accent, kPorcelain, 0.25), cx + r, cy + r, Mix(accent, kWoodDark, 0.3));
    p.Fill(true);
    p.Source(kGold);
    p.Stroke(std::max(1.5, r / 14));
    p.Circle(cx, cy, r * 0.78);
    p.Source(kPorcelain);
    p.Fill();
    DrawWare(p, cx, cy + r * 0.42, r * 1.05, index, accent);
}

} // namespace

void DrawEmblem(Painter& p, const Cel& cel, const std::string& path) {
    const int index = NumberIn(path);
    const double r = std::min(cel.w, cel.h) / 2 - 2, cx = cel.w / 2, cy = cel.h / 2;
    Roundel(p, cx, cy, r, index);
    if (cel.w > cel.h * 1.2) {
        // A company card: a near-black sash across the roundel where the program writes the
        // company's name in the colour the player picks (its baseline 72 px down). The sash
        // ends at the roundel's rim: the screen's board carries the ribbon on under the name's
        // full 165 px, so that the emblem shown alone, smaller, is a roundel and nothing more.
        cairo_t* cr = p.Cr();
        cairo_save(cr);
        p.Circle(cx, cy, r - 1);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 57, cel.w, 28);
        p.Source(kNight);
        p.Fill();
        for (double y : {57.75, 84.25}) {
            cairo_new_path(cr);
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, cel.w, y);
            p.Source(kGold);
            p.Stroke(1.5);
        }
        cairo_restore(cr);
    }
}

void DrawSeal(Painter& p, const Cel& cel, const std::string& path) {
    // The company's seal hangs from the card's ribbon, below the name written on it: the
    // roundel sits in the lower middle of its picture, clear above, where the program lays
    // the picture's top over the name's left end.
    const double r = std::min(cel.w, cel.h) * 0.25;
    Roundel(p, cel.w / 2, cel.h - r - 2, r, NumberIn(path));
}

void DrawNameplate(Painter& p, const Cel& cel) {
    // White porcelain in a wood-dark line with a gold rim inside it, lit from the top: light
    // enough for the purple (4.5 : 1 wants no darker than about 245 grey).
    p.RoundRect(1, 1, cel.w - 2, cel.h - 2, 6);
    p.Gradient(0, 1, Hex(0xffffff), 0, cel.h - 1, kPorcelain);
    p.Fill(true);
    p.Source(kWoodDark);
    p.Stroke(1.5);
    p.RoundRect(3, 3, cel.w - 6, cel.h - 6, 4);
    p.Source(kGold);
    p.Stroke(1);
}

} // namespace mkcontent
