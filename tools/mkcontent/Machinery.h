// Recipes of the factory's machinery: the Production Machine laid over the factory (its boards,
// hopper and conveyor belt), the machine's front housing, the shaping wheel and the glazing vat
// at work, and the work bench with what stands beneath it.
#pragma once

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"

namespace mkcontent {

// The whole screen of the Production Machine over the factory: the board behind the recipe and
// its ratings, the rack of its materials, the hopper the pieces fall in, the counter's plate and
// the belt the products ride on; clear elsewhere.
void DrawMachineFrame(Painter& p, const Cel& cel);
// The machine's riveted front housing, a hatch on its left where the belt runs in.
void DrawHousing(Painter& p, const Cel& cel);
// One step of a factory station at work: the potter's wheel throwing a pot (shaping), or a bowl
// dipped into the glaze vat (glazing); the first cel is the station at rest.
void DrawStation(Painter& p, const Cel& cel, bool glazing);
// The factory's work bench, its top where the stations stand.
void DrawWorkbench(Painter& p, const Cel& cel);
// A bucket of slip and a stack of fired plates under the bench.
void DrawCrates(Painter& p, const Cel& cel);

} // namespace mkcontent
