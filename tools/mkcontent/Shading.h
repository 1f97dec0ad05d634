// Small drawing helpers shared by the goods, the portraits and the mini-games' pieces: shades of
// a colour and an ellipse path.
#pragma once

#include "tools/mkcontent/Painter.h"

namespace mkcontent {

inline constexpr double kPi = 3.14159265358979;

// The colour mixed t of the way towards black, or towards white.
Colour Darker(Colour c, double t);
Colour Lighter(Colour c, double t);

// Fills the current path and strokes its outline, the path used up.
void FillAndStroke(Painter& p, Colour fill, Colour line, double width);

// Saves the drawing state, fills the current path and clips to it: what follows is drawn on
// that shape until the caller restores the state.
void FillAndClip(Painter& p, Colour fill);

// Adds an ellipse to the current path as a sub-path of its own.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);

} // namespace mkcontent
