// The world map with its eight countries, the travel animation's train, ship and plane, and the
// places' own pictures (the cellar, the supplier's shop, the mission house and the factory).
#pragma once

#include <string>

#include "tools/mkcontent/Painter.h"

namespace mkcontent {

struct Cel;

void DrawWorldMap(Painter& p, const Cel& cel);

bool KnownTravelPiece(const std::string& name);
void DrawTravelPiece(Painter& p, const Cel& cel, const std::string& name);

bool KnownRoom(const std::string& name);
void DrawRoom(Painter& p, const Cel& cel, const std::string& name);

} // namespace mkcontent
