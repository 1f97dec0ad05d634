// What the factory screen, the blueprint chooser and the recipe book look up to show a recipe:
// pictures by resource name, blueprint and material records by id, and how much of a material
// the player holds against what a recipe needs. None of the lookups adds to a table or profile.
#pragma once

#include <string>

#include "graphics/Color.h"

namespace Quor {

class Image;
struct BlueprintRecord;
struct GameTables;
struct PlayerProfile;
struct SourceRecord;

// The loaded picture of a numbered resource name; null when the name has none or it is not
// loaded.
Image* NamedImage(const std::string& name);
// The record of an id; null when the tables hold none.
const BlueprintRecord* FindBlueprint(const GameTables& tables, int id);
const SourceRecord* FindSource(const GameTables& tables, int id);
// The name of a country; "" when the tables hold no record for it.
std::string CountryName(const GameTables& tables, int country);

// A material of a recipe as the player holds it.
struct HeldMaterial {
    int held = 0;        // 0 when the material is not in store at all
    bool inStore = false;
    bool isShort = false;  // not in store, or held below what is needed
};
HeldMaterial MaterialHeld(const PlayerProfile& profile, int materialId, int needed);
// The colour of a count the player holds too little of: a deep red, which reads on the light
// cards and pages as well as the black counts written in its place (about 7 : 1 on white). A
// pure red cannot: it gives at most 4 : 1 on white, and reaches 4.5 : 1 only on a ground darker
// than about 24 grey, on which those black counts could not be read.
constexpr Color kLackRed(176, 0, 0);

} // namespace Quor
