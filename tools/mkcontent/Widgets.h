// Recipes of the small controls: buttons with captions or icons, tabs, check boxes, sliders,
// scroll thumbs, edit fields, progress bars, the tutorial's arrows and the cursors.
#pragma once

#include <string>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"

namespace mkcontent {

// A button face of the house style filling the box, in a look; 'round' makes a medallion.
// Returns the box its caption or icon goes into (moved down a pixel when pressed).
Box ButtonFace(Painter& p, Box box, Look look, bool round);
Colour CaptionInk(Look look);

// The icons a button may carry; false for an unknown name.
bool KnownIcon(const std::string& name);
void DrawIcon(Painter& p, const std::string& name, Box box, Colour ink);

void DrawButton(Painter& p, const Cel& cel, const std::string& caption, Look look);
void DrawIconButton(Painter& p, const Cel& cel, const std::string& icon, const std::string& caption, Look look, bool round);
void DrawTab(Painter& p, const Cel& cel, const std::string& caption, Look look);
void DrawTick(Painter& p, const Cel& cel);
void DrawTickBox(Painter& p, const Cel& cel);
void DrawSliderFill(Painter& p, const Cel& cel);
void DrawSliderTrough(Painter& p, const Cel& cel);
// A horizontal scroll track: a sunken groove with a small arrow at each end (where the bar's
// arrows answer a click).
void DrawScrollGroove(Painter& p, const Cel& cel);
void DrawSliderKnob(Painter& p, const Cel& cel);
void DrawScrollThumb(Painter& p, const Cel& cel, Look look);
void DrawField(Painter& p, const Cel& cel);
void DrawBar(Painter& p, const Cel& cel, bool fill);
void DrawPointer(Painter& p, const Cel& cel, const std::string& direction);
void DrawCursor(Painter& p, const Cel& cel, const std::string& kind);

} // namespace mkcontent
