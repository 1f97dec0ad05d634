// The drawing recipes: every picture of the content tables names one ("button", "icon:up",
// "sheet:help1", ...) and this draws it, cel by cel, in the house style (Style.h).
#pragma once

#include <string>

#include "tools/mkcontent/Canvas.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Painter.h"

namespace mkcontent {

// The look of a button picture, read from its name: "_o" hover, "_c" pressed, "_d" disabled.
enum class Look { Normal, Hover, Pressed, Disabled };
Look LookOf(const std::string& path);

// A place in a picture: its top-left corner and its size.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// One cel of a picture being drawn, its top-left corner at the painter's origin.
struct Cel {
    double w = 0, h = 0;
    int index = 0, count = 1;
};

// Empty when the recipe (with its argument and the caption it needs) can be drawn, else why not.
std::string CheckRecipe(const std::string& recipe, const std::string& caption, const std::string& artFolder);

// Where the picture is drawn: the box of a recipe drawn only in one box (slot, paper, panelat
// and their like), else the whole picture; either cut to the picture's edges.
Box DrawnBox(const Picture& picture);

// Draws the picture; throws ContentError naming the table row when it cannot.
Canvas DrawPicture(const Picture& picture, const std::string& artFolder);

} // namespace mkcontent
