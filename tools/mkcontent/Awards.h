// The award medals: a medal on its ribbon with the award's own motif struck in it and the
// award's name on a banner below, gold when won, grey when not.
#pragma once

#include <string>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"

namespace mkcontent {

// The number of award motifs; award N shows motif N.
inline constexpr int kAwardMotifs = 17;

void DrawMedal(Painter& p, const Cel& cel, int award, const std::string& name, Look look);

} // namespace mkcontent
