// Small drawing helpers shared by the goods, the portraits and the mini-games' pieces: shades of
// a colour, an ellipse path, a lit disc and outlines symmetric about an axis.
#pragma once

#include <initializer_list>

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

// A disc lit from the top left: its shadow 2 px down and right when asked for, the face running
// from 'light' to 'dark', a wood-dark edge 'line' wide.
void LitDisc(Painter& p, double cx, double cy, double r, Colour light, Colour dark, double line, bool shadow);

// A curve of an outline: its two control points and its end, x given from the axis.
struct Curve {
    double x1, y1, x2, y2, x, y;
};

// A closed path symmetric about x = cx: from (cx + startX, startY) down the curves of one side,
// across to the mirror of the last end and back up the other side as their mirror image.
void SymmetricOutline(cairo_t* cr, double cx, double startX, double startY, std::initializer_list<Curve> side);

} // namespace mkcontent
