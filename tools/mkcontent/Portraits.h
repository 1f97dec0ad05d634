// The characters' portraits: one painted bust per person in a gold-rimmed oval, the ground in
// the accent of the country they belong to, their dress telling what they do.
#pragma once

#include "tools/mkcontent/Painter.h"

namespace mkcontent {

constexpr int kPortraitCount = 25;

// Draws character id (1-25) over the whole w x h box; throws ContentError for another id.
void DrawPortrait(Painter& p, double w, double h, int id);

} // namespace mkcontent
