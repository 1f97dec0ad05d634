// The house style of the game's pictures in one place: the palette, light, outlines, corners
// and fonts that content/art/STYLE.md describes. Every drawing recipe takes its colours here.
#pragma once

#include "tools/mkcontent/Painter.h"

namespace mkcontent::style {

// Wood: frames, buttons, the head-up display.
inline const Colour kWoodDark = Hex(0x3b2110);   // outlines
inline const Colour kWood = Hex(0x6e3b17);
inline const Colour kWoodLight = Hex(0x9a5b2a);
// Parchment: panels and pages.
inline const Colour kParchment = Hex(0xf6ead0);
inline const Colour kParchmentShade = Hex(0xe4cf9f);
inline const Colour kParchmentEdge = Hex(0xb99457);
// Porcelain: fields, slots, the insides of cups.
inline const Colour kPorcelain = Hex(0xfbfaf4);
inline const Colour kPorcelainShade = Hex(0xdfe3e6);
// The ground for words the program writes in bright colours (pure red reads on nothing lighter).
inline const Colour kNight = Hex(0x1a0e06);
inline const Colour kCobalt = Hex(0x2c5a8c);     // the blue of painted porcelain
// Gold: rims, highlights, medals.
inline const Colour kGold = Hex(0xd9a441);
inline const Colour kGoldLight = Hex(0xf5dc8e);
inline const Colour kGoldDark = Hex(0x8f6418);
// Text.
inline const Colour kInk = Hex(0x3a2412);        // on parchment and porcelain
inline const Colour kCream = Hex(0xfff3d6);      // on wood
inline const Colour kRed = Hex(0x9e2a1f);        // warnings, the greeting's ribbon
inline const Colour kShadow = Hex(0x000000, 0.35);

// One accent per country, in the order of the country pictures 0-7.
inline const Colour kCountryAccent[8] = {Hex(0x9e2a1f), Hex(0x2c5a8c), Hex(0x3f7a3a), Hex(0xc07a1c),
                                         Hex(0x7a3f8c), Hex(0x1f7a78), Hex(0x5b6b7d), Hex(0xb04a6a)};

// The countries' names as the screens write them, in the same order.
inline const char* const kCountryName[8] = {"England", "Germany", "Japan", "India", "France", "China", "Russia", "USA"};

// The window of a locked country's button through which the world map shows the country's
// name: x, y, width, height inside the 80 x 80 button.
inline constexpr double kLockedNameWindow[4] = {8, 50, 62, 19};

// Outline weight and corner radius by the smaller side of a shape.
inline double Outline(double side) { return side < 30 ? 1.5 : 2.0; }
inline double Corner(double side) { return side < 30 ? 3.0 : side < 80 ? 6.0 : 12.0; }

inline const char* const kSans = "DejaVu Sans";
inline const char* const kSerif = "DejaVu Serif";

} // namespace mkcontent::style
