// Recipes of small standing pictures: a locked country's button and the name plate the world
// map shows through it, the badge of a factory, the card of a recipe not yet chosen, the crystal goblet and trophy of
// the menus and the glint that plays over them, and the level marks.
#pragma once

#include <string>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"

namespace mkcontent {

// The greyed country button with a padlock; its name window is clear, so the map's plate for
// the country under it (DrawLockedNamePlate) shows its name.
void DrawLockedCountry(Painter& p, const Cel& cel);
// The greyed plate with the country's name, for the map at a button's top-left corner (x, y).
void DrawLockedNamePlate(Painter& p, double x, double y, const std::string& name);
// The badge of one of the player's factories (the world map pins it on the country's button, the
// factories tab sets it beside the factory's product): a porcelain roundel with the factory,
// smoking under a gold rim when it can make its recipe, cold under a red rim with a red "!" when
// it cannot.
void DrawFactoryMark(Painter& p, const Cel& cel, bool ready);
// An unpainted plate with a cobalt question mark: no recipe chosen.
void DrawBlankCard(Painter& p, const Cel& cel);
// A crystal goblet (main menu) or a gold-rimmed crystal trophy (high scores).
void DrawGlass(Painter& p, const Cel& cel, bool trophy);
// Step 'step' (0-3) of a glint's twinkle, crystal white or gold.
void DrawGlint(Painter& p, const Cel& cel, int step, bool gold);
// The level marks: 0 an empty grey star; 1 a bronze, 2 a gold and 3 a gold star set with a ruby
// and rays: each level shows more than the one below it.
void DrawLevelStar(Painter& p, const Cel& cel, int level);
// The small labels of the two ratings: a vase's outline for shape, a brush's drop for colour.
void DrawRatingMark(Painter& p, const Cel& cel, bool colour);

} // namespace mkcontent
