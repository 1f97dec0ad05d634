// Choosing and running a picture's drawing recipe.
#include "tools/mkcontent/Recipes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "tools/mkcontent/Awards.h"
#include "tools/mkcontent/Goods.h"
#include "tools/mkcontent/GoodsRecipes.h"
#include "tools/mkcontent/Machinery.h"
#include "tools/mkcontent/Ornaments.h"
#include "tools/mkcontent/Popups.h"
#include "tools/mkcontent/Screens.h"
#include "tools/mkcontent/Table.h"
#include "tools/mkcontent/Widgets.h"
#include "tools/mkcontent/WorldRecipes.h"

namespace mkcontent {

namespace {

// The kind of text a recipe takes after ':', which CheckRecipe tests before anything is drawn.
enum class Arg { None, Icon, Cursor, Direction, Text, Svg, Tint, Station, State, Boxes, FramedBoxes, Height };

// A recipe's argument kind, and whether it refuses to draw without a caption.
struct RecipeInfo {
    Arg arg;
    bool needsCaption;
};

// Every recipe that is neither a world recipe nor a goods recipe; CheckRecipe and DrawCel test for
// those two first. A name found neither here nor in either of them is an unknown recipe.
const std::map<std::string, RecipeInfo> kRecipes = {
    {"clear", {Arg::None, false}},     {"soft", {Arg::None, false}},       {"cursor", {Arg::Cursor, false}},
    {"locked", {Arg::None, false}},    {"blank", {Arg::None, false}},      {"button", {Arg::Height, true}},
    {"topbutton", {Arg::Height, true}}, {"narrowbutton", {Arg::Height, true}},
    {"goblet", {Arg::None, false}},    {"trophy", {Arg::None, false}},     {"glint", {Arg::Tint, false}},
    {"shapemark", {Arg::None, false}}, {"colourmark", {Arg::None, false}}, {"machine", {Arg::None, false}},
    {"housing", {Arg::None, false}},   {"station", {Arg::Station, false}}, {"workbench", {Arg::None, false}},
    {"crates", {Arg::None, false}},    {"factorymark", {Arg::State, false}},
    {"icon", {Arg::Icon, false}},      {"medallion", {Arg::Icon, false}},  {"tab", {Arg::Height, true}},
    {"tick", {Arg::None, false}},      {"tickbox", {Arg::None, false}},    {"slider", {Arg::None, false}},
    {"trough", {Arg::None, false}},    {"knob", {Arg::None, false}},       {"scroll", {Arg::None, false}},
    {"field", {Arg::None, false}},     {"bar", {Arg::None, false}},        {"barbg", {Arg::None, false}},
    {"pointer", {Arg::Direction, false}}, {"panel", {Arg::Boxes, false}},  {"darkpanel", {Arg::Boxes, false}},
    {"panelat", {Arg::FramedBoxes, false}}, {"darkpanelat", {Arg::FramedBoxes, false}},
    {"panelgroove", {Arg::Boxes, false}}, {"seatedpanel", {Arg::Boxes, false}}, {"cutslot", {Arg::Boxes, false}},
    {"paper", {Arg::Boxes, false}},     {"slot", {Arg::Boxes, false}},      {"darkslot", {Arg::Boxes, false}},      {"note", {Arg::None, false}},
    {"plaque", {Arg::None, true}},     {"hud", {Arg::None, false}},        {"datestrip", {Arg::None, false}},
    {"backdrop", {Arg::None, false}},  {"veiledbackdrop", {Arg::None, false}}, {"company", {Arg::None, true}},     {"splash", {Arg::None, true}},
    {"loading", {Arg::None, false}},   {"menu", {Arg::None, false}},       {"sheet", {Arg::Text, false}},
    {"medal", {Arg::None, true}},
    {"svg", {Arg::Svg, false}},        {"profiles", {Arg::None, false}},   {"options", {Arg::None, false}},
    {"quit", {Arg::None, false}},      {"scores", {Arg::None, false}},     {"swatch", {Arg::None, false}},
    {"emblem", {Arg::None, false}},    {"highlight", {Arg::None, false}},  {"nameplate", {Arg::None, false}},
    {"letter", {Arg::None, true}},     {"seal", {Arg::None, false}},       {"halo", {Arg::None, false}},
    {"desk", {Arg::None, false}},
};

// The arguments that are one word of a few: the words, what the argument is, and the words
// as the message of an unknown one lists them.
struct Choice {
    std::set<std::string> words;
    const char* what;
    const char* listed;
};
// One entry for each argument kind that is a single word from a fixed set.
const std::map<Arg, Choice> kChoices = {
    {Arg::Cursor, {{"arrow", "hand", "drag", "text"}, "cursor", "arrow, hand, drag or text"}},
    {Arg::Tint, {{"crystal", "gold"}, "tint", "crystal or gold"}},
    {Arg::Station, {{"shaping", "glazing"}, "station", "shaping or glazing"}},
    {Arg::State, {{"ready", "short"}, "factory state", "ready or short"}},
    {Arg::Direction, {{"up", "down", "left", "right"}, "direction", "up, down, left or right"}},
};

// "X,Y,W,H;X,Y,W,H...": the places in a picture where the program writes on a ground of its own.
bool ParseBoxes(const std::string& arg, std::vector<Box>* boxes) {
    // Each ';'-separated piece must be exactly four numbers. %n records how far sscanf read, so
    // "0,0,10,5x" fails on used != size, and a width or height of 0 or less also fails.
    // "0,0,10,5;20,0,10,5" gives two boxes. An empty argument gives none and still succeeds, and a
    // trailing ';' passes while ";;" fails. Boxes read before a failing piece stay in the vector.
    size_t at = 0;
    while (at < arg.size()) {
        size_t end = arg.find(';', at);
        if (end == std::string::npos) end = arg.size();
        const std::string one = arg.substr(at, end - at);
        Box b;
        int used = 0;
        if (std::sscanf(one.c_str(), "%lf,%lf,%lf,%lf%n", &b.x, &b.y, &b.w, &b.h, &used) != 4 ||
            used != static_cast<int>(one.size()) || b.w <= 0 || b.h <= 0)
            return false;
        boxes->push_back(b);
        at = end + 1;
    }
    return true;
}

// The parse result is dropped. DrawCel runs only after DrawPicture's CheckRecipe has refused any
// argument that ParseBoxes rejects, so here the call only yields the boxes.
std::vector<Box> InsetBoxes(const std::string& arg) {
    std::vector<Box> boxes;
    ParseBoxes(arg, &boxes);
    return boxes;
}

// "X,Y,W,H[;...][/F]": boxes and the width of the panel's frame (0: the width its size picks).
constexpr int kThinnestFrame = 2, kThickestFrame = 12;
// F is one or two digits from 2 to 12 after the first '/'. "0,0,100,40/4" gives one box and a 4 px
// frame, while "/1", a bare "/" or "/004" fail. Without a '/', substr(0, npos) parses the whole
// argument. Unlike ParseBoxes, at least one box is required.
bool ParseFramedBoxes(const std::string& arg, std::vector<Box>* boxes, int* frame) {
    const size_t slash = arg.find('/');
    *frame = 0;
    if (slash != std::string::npos) {
        const std::string f = arg.substr(slash + 1);
        if (f.empty() || f.find_first_not_of("0123456789") != std::string::npos || f.size() > 2) return false;
        *frame = std::atoi(f.c_str());
        if (*frame < kThinnestFrame || *frame > kThickestFrame) return false;
    }
    return ParseBoxes(arg.substr(0, slash), boxes) && !boxes->empty();
}

// The name ends at the first ':', and everything after it, later colons included, is the argument.
// "button:24" splits into "button" and "24"; "clear" gives "clear" and an empty argument.
void Split(const std::string& recipe, std::string* name, std::string* arg) {
    size_t colon = recipe.find(':');
    *name = recipe.substr(0, colon);
    *arg = colon == std::string::npos ? "" : recipe.substr(colon + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only letters, digits, '_' and '-' pass, so the name joined to the art folder holds no '/' or '.'
// and names a file directly inside that folder.
bool PlainName(const std::string& arg) {
    if (arg.empty()) return false;
    for (char c : arg)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// The last number in a picture's name: the award of a medal (ma_a5, ma_p5 and their looks:
// award 5), the step of a glint.
int NumberOf(const std::string& path) {
    // 0 when the name holds no number.
    const std::vector<int> numbers = NumbersInName(path);
    return numbers.empty() ? 0 : numbers.back();
}

void DrawCel(Painter& p, const Cel& cel, const Picture& pic, const std::string& name, const std::string& arg,
             const std::string& artFolder) {
    const Look look = LookOf(pic.path);
    const uint32_t seed = SeedOf(pic.path);
    // "clear" returns before anything is drawn, leaving the cel transparent. Goods recipes are
    // tested on their own line, outside the else-if chain that follows.
    if (name == "clear") return;
    if (IsGoodsRecipe(name)) DrawGoodsCel(p, cel, pic, name, artFolder);
    if (name == "soft") DrawSoft(p, cel);
    else if (name == "cursor") DrawCursor(p, cel, arg);
    else if (name == "locked") DrawLockedCountry(p, cel);
    else if (name == "factorymark") DrawFactoryMark(p, cel, arg == "ready");
    else if (name == "blank") DrawBlankCard(p, cel);
    else if (name == "goblet" || name == "trophy") DrawGlass(p, cel, name == "trophy");
    else if (name == "glint") DrawGlint(p, cel, NumberOf(pic.path), arg == "gold");
    else if (name == "shapemark" || name == "colourmark") DrawRatingMark(p, cel, name == "colourmark");
    else if (name == "machine") DrawMachineFrame(p, cel);
    else if (name == "housing") DrawHousing(p, cel);
    else if (name == "station") DrawStation(p, cel, arg == "glazing");
    else if (name == "workbench") DrawWorkbench(p, cel);
    else if (name == "crates") DrawCrates(p, cel);
    else if (name == "topbutton") {
        // The face at the top of the picture, clear below it.
        const double face = arg.empty() ? cel.h : std::min(cel.h, std::atof(arg.c_str()));
        // With cel.h 40 and ":24", the face fills y 0 to 24 and 24 to 40 stays clear. With no
        // argument, the face is full height.
        DrawButton(p, Cel{cel.w, face, cel.index, cel.count}, pic.caption, look);
    }
    else if (name == "narrowbutton") {
        // The face as wide as the argument, in the middle, clear at both sides (room for what the
        // program writes up to the picture's edge).
        const double face = std::min(cel.w, std::atof(arg.c_str()));
        cairo_save(p.Cr());
        // With cel.w 100 and ":60", the face moves right by floor(20) = 20; flooring keeps its
        // edges on whole pixels.
        cairo_translate(p.Cr(), std::floor((cel.w - face) / 2), 0);
        DrawButton(p, Cel{face, cel.h, cel.index, cel.count}, pic.caption, look);
        cairo_restore(p.Cr());
    }
    else if ((name == "button" || name == "tab") && !arg.empty()) {
        // The face at the bottom of the picture, clear above it.
        const double face = std::min(cel.h, std::atof(arg.c_str()));
        const Cel low{cel.w, face, cel.index, cel.count};
        cairo_save(p.Cr());
        // With cel.h 40 and ":24", the face moves down 16 and fills y 16 to 40. With no argument,
        // the plain button branch below draws the full cel instead.
        cairo_translate(p.Cr(), 0, cel.h - face);
        if (name == "tab") DrawTab(p, low, pic.caption, look);
        else DrawButton(p, low, pic.caption, look);
        cairo_restore(p.Cr());
    }
    else if (name == "button") DrawButton(p, cel, pic.caption, look);
    else if (name == "icon") DrawIconButton(p, cel, arg, pic.caption, look, false);
    else if (name == "medallion") DrawIconButton(p, cel, arg, pic.caption, look, true);
    else if (name == "tab") DrawTab(p, cel, pic.caption, look);
    else if (name == "tick") DrawTick(p, cel);
    else if (name == "tickbox") DrawTickBox(p, cel);
    else if (name == "slider") DrawSliderFill(p, cel);
    else if (name == "trough") DrawSliderTrough(p, cel);
    else if (name == "knob") DrawSliderKnob(p, cel);
    else if (name == "scroll") DrawScrollThumb(p, cel, look);
    else if (name == "field") DrawField(p, cel);
    else if (name == "bar") DrawBar(p, cel, true);
    else if (name == "barbg") DrawBar(p, cel, false);
    else if (name == "pointer") DrawPointer(p, cel, arg);
    else if (name == "panel") DrawPanel(p, cel, pic.caption, false, InsetBoxes(arg));
    else if (name == "darkpanel") DrawPanel(p, cel, pic.caption, true, InsetBoxes(arg));
    else if (name == "panelat" || name == "darkpanelat") {
        // A panel filling only its box, clear around it (a part of it lies under the program's
        // clip, or off the screen), its frame as thin as the argument asks.
        std::vector<Box> boxes;
        int frame = 0;
        ParseFramedBoxes(arg, &boxes, &frame);
        for (const Box& b : boxes) {
            cairo_save(p.Cr());
            cairo_translate(p.Cr(), b.x, b.y);
            // Each box gets its own origin and a Cel of the box's size that keeps the picture's
            // index and count. No inset boxes are passed, and the frame comes from the argument.
            DrawPanel(p, Cel{b.w, b.h, cel.index, cel.count}, pic.caption, name == "darkpanelat", {}, frame);
            cairo_restore(p.Cr());
        }
    }
    else if (name == "panelgroove") {
        // A panel filling its first box, clear around it, with a sunken groove along each
        // further box: the track a scroll bar's thumb runs in, drawn whole even when the thumb
        // fills it or there is nothing to scroll.
        const std::vector<Box> boxes = InsetBoxes(arg);
        // Box 0 is the panel and every later box a groove, each drawn at its own origin; with no
        // boxes nothing is drawn.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            cairo_save(p.Cr());
            cairo_translate(p.Cr(), b.x, b.y);
            if (i == 0)
                DrawPanel(p, Cel{b.w, b.h, cel.index, cel.count}, pic.caption, false, {}, 0);
            else
                DrawScrollGroove(p, Cel{b.w, b.h, cel.index, cel.count});
            cairo_restore(p.Cr());
        }
    }
    else if (name == "paper") {
        // With boxes: the parchment fills only each box, clear around it (room for what the
        // program writes next to the picture).
        const std::vector<Box> boxes = InsetBoxes(arg);
        // Without boxes, the parchment fills the whole cel.
        if (boxes.empty()) DrawPaper(p, cel, pic.caption);
        for (const Box& b : boxes) {
            cairo_save(p.Cr());
            cairo_translate(p.Cr(), b.x, b.y);
            DrawPaper(p, Cel{b.w, b.h, cel.index, cel.count}, pic.caption);
            cairo_restore(p.Cr());
        }
    }
    else if (name == "slot" || name == "darkslot") {
        // With boxes: the well sunk only in each box, clear around it.
        const std::vector<Box> boxes = InsetBoxes(arg);
        // Without boxes, the well fills the whole cel.
        if (boxes.empty()) DrawSlot(p, cel, pic.caption, name == "darkslot");
        for (const Box& b : boxes) {
            cairo_save(p.Cr());
            cairo_translate(p.Cr(), b.x, b.y);
            DrawSlot(p, Cel{b.w, b.h, cel.index, cel.count}, pic.caption, name == "darkslot");
            cairo_restore(p.Cr());
        }
    }
    else if (name == "seatedpanel") DrawSeatedPanel(p, cel, InsetBoxes(arg));
    else if (name == "cutslot") DrawCutSlot(p, cel, InsetBoxes(arg));
    else if (name == "note") DrawNote(p, cel);
    else if (name == "highlight") DrawHighlight(p, cel, look);
    else if (name == "letter") DrawLetter(p, cel, pic.caption);
    else if (name == "plaque") DrawPlaque(p, cel, pic.caption);
    else if (name == "hud") DrawHud(p, cel);
    else if (name == "datestrip") DrawDateStrip(p, cel);
    else if (name == "backdrop") DrawBackdrop(p, cel, pic.caption, seed);
    else if (name == "veiledbackdrop") DrawBackdrop(p, cel, pic.caption, seed, true);
    else if (name == "company") DrawCompany(p, cel, pic.caption, seed);
    else if (name == "splash") DrawSplash(p, cel, pic.caption, seed);
    else if (name == "loading") DrawLoading(p, cel, seed);
    else if (name == "menu") DrawMenuBackground(p, cel, seed, pic.caption);
    else if (name == "sheet") DrawSheet(p, cel, artFolder + "/" + arg + ".txt");
    else if (name == "medal") DrawMedal(p, cel, NumberOf(pic.path), pic.caption, look);
    else if (name == "svg") p.Svg(artFolder + "/" + arg + ".svg");
    else if (name == "profiles") DrawProfiles(p, cel);
    else if (name == "options") DrawOptions(p, cel);
    else if (name == "quit") DrawQuit(p, cel);
    else if (name == "scores") DrawScores(p, cel);
    else if (name == "swatch") DrawSwatch(p, cel, pic.path, look);
    else if (name == "emblem") DrawEmblem(p, cel, pic.path);
    else if (name == "seal") DrawSeal(p, cel, pic.path);
    else if (name == "halo") DrawHalo(p, cel);
    else if (name == "desk") DrawDesk(p, cel, seed);
    else if (name == "nameplate") DrawNameplate(p, cel);
    else if (IsWorldRecipe(name)) DrawWorldCel(p, cel, pic, name, arg);
}

} // namespace

// The stem is the part after the last '/' (the whole path when there is none), lower-cased and cut
// at its last '.'. It must be longer than its two-letter ending: "ui/Ok_O.png" gives "ok_o", which
// is Hover, while a stem of just "_o" is Normal.
Look LookOf(const std::string& path) {
    std::string stem = Lower(path.substr(path.rfind('/') + 1));
    stem = stem.substr(0, stem.rfind('.'));
    auto ends = [&](const char* tail) { return stem.size() > 2 && stem.compare(stem.size() - 2, 2, tail) == 0; };
    if (ends("_o")) return Look::Hover;
    if (ends("_c")) return Look::Pressed;
    if (ends("_d")) return Look::Disabled;
    return Look::Normal;
}

// World recipes are checked by their own rules, and goods recipes take no argument. Every other
// name must be in kRecipes and have its argument tested by kind; only after that is a missing
// caption reported. An empty result means the recipe passes.
std::string CheckRecipe(const std::string& recipe, const std::string& caption, const std::string& artFolder) {
    std::string name, arg;
    Split(recipe, &name, &arg);
    if (IsWorldRecipe(name)) return CheckWorldRecipe(name, arg);
    if (IsGoodsRecipe(name)) return arg.empty() ? "" : "the recipe " + name + " takes nothing after ':'";
    auto info = kRecipes.find(name);
    if (info == kRecipes.end()) return "unknown drawing recipe " + recipe;
    switch (info->second.arg) {
    case Arg::None:
        if (!arg.empty()) return "the recipe " + name + " takes nothing after ':'";
        break;
    case Arg::Boxes: {
        std::vector<Box> boxes;
        if (!ParseBoxes(arg, &boxes)) return "the recipe " + name + " takes boxes X,Y,W,H separated by ';' after ':'";
        break;
    }
    case Arg::FramedBoxes: {
        std::vector<Box> boxes;
        int frame = 0;
        if (!ParseFramedBoxes(arg, &boxes, &frame))
            return "the recipe " + name + " takes boxes X,Y,W,H separated by ';' after ':', then perhaps /F, its frame " +
                   std::to_string(kThinnestFrame) + " to " + std::to_string(kThickestFrame) + " px wide";
        break;
    }
    case Arg::Height:
        // An empty height passes. Otherwise it must be digits only and at least 8: "button:24"
        // passes, while "button:6" and "button:2x" fail.
        if (!arg.empty() && (arg.find_first_not_of("0123456789") != std::string::npos || std::atoi(arg.c_str()) < 8))
            return "the recipe " + name + " takes the height of its face (8 px or more) after ':'";
        break;
    case Arg::Icon:
        if (!KnownIcon(arg)) return "unknown icon " + arg;
        break;
    case Arg::Cursor:
    case Arg::Tint:
    case Arg::Station:
    case Arg::State:
    case Arg::Direction: {
        // at() finds an entry here, because each of the five kinds routed to this case is in
        // kChoices.
        const Choice& choice = kChoices.at(info->second.arg);
        if (!choice.words.count(arg))
            return "unknown " + std::string(choice.what) + " " + arg + " (" + choice.listed + ")";
        break;
    }
    case Arg::Text:
    case Arg::Svg: {
        const std::string file = artFolder + "/" + arg + (info->second.arg == Arg::Svg ? ".svg" : ".txt");
        // The file must exist as a regular file at the time of the check. PlainName keeps the name
        // inside the art folder.
        if (!PlainName(arg) || !std::filesystem::is_regular_file(file)) return "no file " + file;
        break;
    }
    }
    if (info->second.needsCaption && caption.empty()) return "the recipe " + name + " needs a caption";
    return "";
}

// For the boxed recipes with exactly one box, that box is used; with no box or several, the whole
// picture. The box is then cut to the picture. In a 100 x 50 picture, "slot:80,10,40,30" gives
// 80,10,20,30, and a box wholly past the right edge gets width 0.
Box DrawnBox(const Picture& pic) {
    std::string name, arg;
    Split(pic.recipe, &name, &arg);
    std::vector<Box> boxes;
    int frame = 0;
    // Only these recipes can fill just their box; any other recipe fills the whole picture,
    // whatever its argument.
    const bool boxed = name == "slot" || name == "darkslot" || name == "paper" || name == "panelat" || name == "darkpanelat";
    if (name == "panelat" || name == "darkpanelat") ParseFramedBoxes(arg, &boxes, &frame);
    else if (boxed) ParseBoxes(arg, &boxes);
    Box b{0, 0, double(pic.width), double(pic.height)};
    if (boxes.size() == 1) b = boxes.front();
    const double right = std::min(b.x + b.w, double(pic.width)), bottom = std::min(b.y + b.h, double(pic.height));
    b.x = std::clamp(b.x, 0.0, double(pic.width));
    b.y = std::clamp(b.y, 0.0, double(pic.height));
    return Box{b.x, b.y, std::max(0.0, right - b.x), std::max(0.0, bottom - b.y)};
}

// The recipe and, for goods, the picture's path are checked before any painting. A bad recipe
// therefore throws with the picture's place, and no canvas is made. The picture is then cut into
// rows x cols equal cels, drawn row by row.
Canvas DrawPicture(const Picture& pic, const std::string& artFolder) {
    std::string name, arg;
    Split(pic.recipe, &name, &arg);
    std::string why = CheckRecipe(pic.recipe, pic.caption, artFolder);
    if (why.empty()) why = CheckGoodsPicture(pic.recipe, pic.path);
    if (!why.empty()) throw ContentError(pic.where + ": " + why);
    Painter painter(pic.width, pic.height);
    const double celW = pic.width / pic.cols, celH = pic.height / pic.rows;
    try {
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                cairo_t* cr = painter.Cr();
                cairo_save(cr);
                // Each cel gets its own origin and a clip to its rectangle, so nothing it draws
                // reaches a neighbour. Its index counts row by row: with 3 columns and 2 rows, row
                // 1 column 2 is index 5 of 6.
                cairo_translate(cr, col * celW, row * celH);
                cairo_rectangle(cr, 0, 0, celW, celH);
                cairo_clip(cr);
                DrawCel(painter, Cel{celW, celH, row * pic.cols + col, pic.cols * pic.rows}, pic, name, arg, artFolder);
                cairo_restore(cr);
                // Cairo keeps an error on the context once one occurs, so testing after each cel
                // stops the drawing at the first cel that fails.
                if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
                    throw ContentError(std::string("cairo: ") + cairo_status_to_string(cairo_status(cr)));
            }
    } catch (const ContentError& e) {
        // Only faults raised while drawing come here, so each message gets the picture's place
        // once; the check's throw above already carries it.
        throw ContentError(pic.where + ": " + e.what());
    }
    return painter.ToCanvas();
}

} // namespace mkcontent
