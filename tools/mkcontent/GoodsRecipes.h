// The drawing recipes of the goods, the people, the mini-games' pieces and the effects: which
// names they answer to and the drawing of one cel. The numbers they need (a recipe, a material,
// a character) come from the picture's file name.
#pragma once

#include <string>

#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"

namespace mkcontent {

// True when name is one of these recipes (none takes anything after ':').
bool IsGoodsRecipe(const std::string& name);

// Empty when the picture's name carries the numbers its recipe needs (or the recipe needs
// none), else why not.
std::string CheckGoodsPicture(const std::string& recipe, const std::string& path);

// Draws one cel; artFolder is the content folder's art/ (the game data lies beside it).
void DrawGoodsCel(Painter& p, const Cel& cel, const Picture& pic, const std::string& name, const std::string& artFolder);

} // namespace mkcontent
