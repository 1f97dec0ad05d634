// Recipes of the popups whose words and places are fixed by the program: the profile popup's
// five slots, the options' labels beside their controls, the quit question's frame, the high
// score table, and the company emblems and colour swatches.
#pragma once

#include <string>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"

namespace mkcontent {

void DrawProfiles(Painter& p, const Cel& cel);
void DrawOptions(Painter& p, const Cel& cel);
void DrawQuit(Painter& p, const Cel& cel);
void DrawScores(Painter& p, const Cel& cel);
// A colour the player can give the company, by the number in the picture's name.
void DrawSwatch(Painter& p, const Cel& cel, const std::string& path, Look look);
// A company emblem the player can choose, by the number in the picture's name: a porcelain
// piece on a roundel in one of the accents.
void DrawEmblem(Painter& p, const Cel& cel, const std::string& path);
// The small company seal laid on the card below the name's left end, by the number in the
// picture's name: the emblem's roundel, small, in the lower middle of the picture.
void DrawSeal(Painter& p, const Cel& cel, const std::string& path);
// The light plate the program lays under the company's name and lettering sample when the
// player's colour is one that reads on porcelain rather than on the near-black ribbon.
void DrawNameplate(Painter& p, const Cel& cel);

} // namespace mkcontent
