// The world map with its eight countries, the travel animation's train, ship and plane, and the
// places' own pictures (the cellar, the supplier's shop, the mission house and the factory).
#pragma once

#include <string>
#include <vector>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/WorldKit.h"

namespace mkcontent {

struct Cel;

void DrawWorldMap(Painter& p, const Cel& cel);

bool KnownTravelPiece(const std::string& name);
// The middle of the top of the engine's chimney in the train's picture, 'h' high, where its steam
// comes out; and the same point in the steam's cel (the train's picture 120 high), as the world
// map lays the steam over the train that has arrived.
world::Pt TrainChimneyMouth(double h);
world::Pt SteamSource();
void DrawTravelPiece(Painter& p, const Cel& cel, const std::string& name);

bool KnownRoom(const std::string& name);
void DrawRoom(Painter& p, const Cel& cel, const std::string& name);

// A thing a room holds (a jar, a crate, the lamp, the table), by what it is and the box it takes
// on the room's picture. The rooms are drawn from these boxes; the game's bar covers the bottom
// of every room, so what a room holds has to stand clear of it.
struct RoomPiece {
    std::string what;
    Box box;
};
std::vector<RoomPiece> RoomFurniture(const std::string& name, double w, double h);

} // namespace mkcontent
