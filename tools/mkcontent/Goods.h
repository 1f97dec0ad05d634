// The wares and their materials: a piece of dinnerware drawn from its recipe (shape from the
// recipe's name, glaze colours from the glazes it takes), and a material as what it is (a sack
// of clay, a heap of powder or stone, a jar of glaze).
#pragma once

#include <string>
#include <vector>

#include "tools/mkcontent/Painter.h"

namespace mkcontent {

enum class Shape { Plate, Bowl, Cup, Teapot, Vase };

// What the picture of one recipe shows.
struct Ware {
    Shape shape = Shape::Plate;
    int series = 0;                 // recipes of one series share their glazes and painting
    std::vector<int> glazes;        // glaze material ids 22-36 in the order of their stages
};

// The ware of recipe id (1-80) as the content folder's game data gives it; throws ContentError
// when the data has no such recipe or its name names no shape.
Ware WareOf(const std::string& contentDir, int recipeId);

// The colour a material (1-36) shows: the clay's, the stone's or the glaze's.
Colour MaterialColour(int materialId);

// A piece of dinnerware filling the square (x, y, size); 'stages' glazes of the ware are
// applied (the rest of the piece is the bare fired body), all of them with stages < 0.
void DrawWare(Painter& p, double x, double y, double size, const Ware& ware, int stages = -1);

// A material filling the square (x, y, size); throws ContentError for an id outside 1-36.
void DrawMaterial(Painter& p, double x, double y, double size, int materialId);

// A glaze (material 22-36) as the glaze games show it: a squat jar in the band (x, y, width,
// height), left clear above and below for the texts the games write over and under it.
void DrawGlazePot(Painter& p, double x, double y, double width, double height, int materialId);

// The numbers in a picture's file name, in order ("images/mg_6/pd12_3.png" gives 12, 3).
std::vector<int> NumbersInName(const std::string& path);

} // namespace mkcontent
