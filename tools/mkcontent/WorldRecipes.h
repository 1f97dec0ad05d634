// The recipes of the world's pictures: "country:N", "sky:N", "skyline:N", "place:N-KIND",
// "scenery:NAME", "travel:NAME", "room:NAME" and "worldmap" (N the country, 0-7).
#pragma once

#include <string>

#include "tools/mkcontent/Painter.h"

namespace mkcontent {

struct Cel;
struct Picture;

bool IsWorldRecipe(const std::string& name);
// Empty when the argument names something the recipe draws, else why not.
std::string CheckWorldRecipe(const std::string& name, const std::string& arg);
void DrawWorldCel(Painter& p, const Cel& cel, const Picture& picture, const std::string& name, const std::string& arg);

} // namespace mkcontent
