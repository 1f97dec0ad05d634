// The scenery of the country screens: the small moving things (birds, boats, people, cars,
// animals, smoke, flowers, snow, lights and signs) with every cel of their animations.
#pragma once

#include <string>

#include "tools/mkcontent/Painter.h"

namespace mkcontent {

struct Cel;

bool KnownScenery(const std::string& name);
void DrawScenery(Painter& p, const Cel& cel, const std::string& name);

} // namespace mkcontent
