// Choosing the drawing of a goods, people, mini-game or effect picture.
#include "tools/mkcontent/GoodsRecipes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/mkcontent/Goods.h"
#include "tools/mkcontent/MiniGameArt.h"
#include "tools/mkcontent/Ornaments.h"
#include "tools/mkcontent/Portraits.h"
#include "tools/mkcontent/Screens.h"
#include "tools/mkcontent/Shading.h"
#include "tools/mkcontent/Style.h"

namespace mkcontent {

namespace {

// The friend of the family who tells the story at the start.
constexpr int kStoryteller = 17;

// Recipes that need the number in the picture's name.
const std::set<std::string> kNumbered = {"ware", "glazing", "set", "material", "glaze", "portrait", "cover", "emblem-country"};
const std::set<std::string> kPlain = {"star", "chance", "belt", "rollers", "steel", "coins", "spark", "burst", "rise",
                                         "clock", "dial", "hand", "gear", "lack", "flame", "bonus", "figure", "shards"};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool IsGoodsRecipe(const std::string& name) { return kNumbered.count(name) || kPlain.count(name); }

std::string CheckGoodsPicture(const std::string& recipe, const std::string& path) {
    const std::string name = recipe.substr(0, recipe.find(':'));
    if (!kNumbered.count(name)) return "";
    const std::vector<int> numbers = NumbersInName(path);
    if (name == "glazing") {
        // "pdS_K.png": series S at glaze stage K (1-3), "pdS_bg.png" the bare body.
        const bool bare = EndsWith(path, "_bg.png") && numbers.size() == 1;
        if (!bare && (numbers.size() != 2 || numbers[1] < 1 || numbers[1] > 3))
            return "the recipe glazing needs a name pdSERIES_STAGE (stage 1-3) or pdSERIES_bg";
        return "";
    }
    if (numbers.empty()) return "the recipe " + name + " needs a number in the picture's name";
    return "";
}

void DrawGoodsCel(Painter& p, const Cel& cel, const Picture& pic, const std::string& name, const std::string& artFolder) {
    const std::string contentDir = artFolder + "/..";
    const std::vector<int> numbers = NumbersInName(pic.path);
    const int last = numbers.empty() ? 0 : numbers.back();
    const double side = std::min(cel.w, cel.h);
    const double inset = side * 0.04;
    const double x = (cel.w - side) / 2 + inset, y = (cel.h - side) / 2 + inset, size = side - 2 * inset;
    if (name == "ware") {
        // Refine Shaping cuts its picture into nine tiles that a player puts back by what each
        // shows: the ware stands on a backdrop that shades from cream to pale blue across and
        // darkens downwards, so that no two tiles look alike, not even two empty corners.
        if (pic.path.rfind("images/mg_2/p", 0) == 0) {
            cairo_t* cr = p.Cr();
            cairo_pattern_t* across = cairo_pattern_create_linear(0, 0, cel.w, 0);
            cairo_pattern_add_color_stop_rgb(across, 0, 0.96, 0.90, 0.76);
            cairo_pattern_add_color_stop_rgb(across, 1, 0.70, 0.82, 0.94);
            cairo_rectangle(cr, 0, 0, cel.w, cel.h);
            cairo_set_source(cr, across);
            cairo_fill(cr);
            cairo_pattern_destroy(across);
            cairo_pattern_t* down = cairo_pattern_create_linear(0, 0, 0, cel.h);
            cairo_pattern_add_color_stop_rgba(down, 0, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(down, 1, 0.15, 0.10, 0.05, 0.35);
            cairo_rectangle(cr, 0, 0, cel.w, cel.h);
            cairo_set_source(cr, down);
            cairo_fill(cr);
            cairo_pattern_destroy(down);
        }
        DrawWare(p, x, y, size, WareOf(contentDir, last));
    } else if (name == "glazing" || name == "set") {
        // The five pieces of a series as one set: the plate behind, the vase and the teapot
        // beside it, the bowl and the cup in front. The glazing game shows the set of the piece
        // being glazed, stage by stage, so the piece itself is always among them.
        const struct {
            Shape shape;
            double x, y, size;
        } places[] = {{Shape::Plate, 0.22, 0.02, 0.56}, {Shape::Vase, 0.62, 0.06, 0.4}, {Shape::Teapot, -0.02, 0.12, 0.46},
                      {Shape::Bowl, 0.34, 0.5, 0.4},    {Shape::Cup, 0.0, 0.56, 0.36}};
        const bool glazing = name == "glazing";
        const int series = glazing ? numbers.front() : last;
        const int stage = !glazing ? -1 : numbers.size() == 2 ? numbers[1] : 0;
        const double x0 = (cel.w - side) / 2, y0 = (cel.h - side) / 2;
        cairo_save(p.Cr());
        if (glazing) {
            // The glazing game stands the product's own picture over the top left of the well
            // this set lies in: the set keeps to the lower right, clear of it.
            const double k = 0.82, cx = x0 + side * 0.98, cy = y0 + side * 0.98;
            cairo_translate(p.Cr(), cx, cy);
            cairo_scale(p.Cr(), k, k);
            cairo_translate(p.Cr(), -cx, -cy);
        }
        for (const auto& place : places)
            for (int k = 1; k <= 5; ++k) {
                const Ware ware = WareOf(contentDir, series * 5 + k);
                if (ware.shape == place.shape)
                    DrawWare(p, x0 + side * place.x, y0 + side * place.y, side * place.size, ware, stage);
            }
        cairo_restore(p.Cr());
    } else if (name == "material") {
        DrawMaterial(p, x, y, size, last);
    } else if (name == "glaze") {
        // The glaze games write the glaze's number 55 pixels under the picture's top (the list of
        // required glazes their title 23 pixels under it; both baselines): the jar stands between
        // the title's descenders and the digits.
        const double unit = cel.h / 56.0;
        DrawGlazePot(p, 0, 29 * unit, cel.w, 13 * unit, last);
    } else if (name == "portrait") {
        DrawPortrait(p, cel.w, cel.h, last);
    } else if (name == "cover") {
        DrawCoverBowl(p, cel, last);
    } else if (name == "star") {
        DrawLevelStar(p, cel, numbers.empty() ? 1 : last);
    } else if (name == "chance") {
        DrawChance(p, cel);
    } else if (name == "belt") {
        DrawBelt(p, cel);
    } else if (name == "rollers") {
        DrawRollers(p, cel);
    } else if (name == "steel") {
        DrawBeltFrame(p, cel);
    } else if (name == "coins") {
        DrawCoins(p, cel);
    } else if (name == "spark") {
        DrawSpark(p, cel);
    } else if (name == "burst") {
        DrawBurst(p, cel, SeedOf(pic.path));
    } else if (name == "rise") {
        DrawRise(p, cel);
    } else if (name == "clock") {
        DrawClock(p, cel);
    } else if (name == "dial") {
        DrawDial(p, cel);
    } else if (name == "hand") {
        DrawHand(p, cel);
    } else if (name == "gear") {
        DrawGear(p, cel, last);
    } else if (name == "lack") {
        DrawLack(p, cel);
    } else if (name == "flame") {
        DrawFlame(p, cel);
    } else if (name == "shards") {
        // A piece broken in the machine: the first recipe's plate in pieces.
        const Ware plate = WareOf(contentDir, 1);
        cairo_t* cr = p.Cr();
        const double cx = x + size / 2, cy = y + size / 2;
        for (int k = 0; k < 4; ++k) {
            const double a0 = k * kPi / 2 + 0.3, a1 = a0 + kPi / 2;
            const double dx = std::cos((a0 + a1) / 2) * size * 0.08, dy = std::sin((a0 + a1) / 2) * size * 0.08;
            cairo_save(cr);
            cairo_move_to(cr, cx + dx, cy + dy);
            cairo_arc(cr, cx + dx, cy + dy, size, a0, a1);
            cairo_close_path(cr);
            cairo_clip(cr);
            cairo_translate(cr, dx, dy);
            DrawWare(p, x, y, size, plate);
            cairo_restore(cr);
        }
    } else if (name == "emblem-country") {
        DrawCountryBadge(p, cel, last % 8, pic.caption);
    } else if (name == "bonus") {
        // A bonus round: a gear of the machine with a gold star on it, brighter under the mouse.
        DrawBonusRound(p, cel, LookOf(pic.path) == Look::Hover);
    } else if (name == "figure") {
        // The tutorial's storyteller, the portrait grown to the picture's width.
        cairo_t* cr = p.Cr();
        const double scale = cel.w / 220.0;
        cairo_save(cr);
        cairo_translate(cr, 0, (cel.h - 240.0 * scale) / 2);
        cairo_scale(cr, scale, scale);
        DrawPortrait(p, 220, 240, kStoryteller);
        cairo_restore(cr);
        if (!pic.caption.empty()) {
            // Who the storyteller is, on a dark plate under the portrait, which reads on the
            // black story page and over a bright country alike.
            const double plateW = 200, plateH = 44, plateY = (cel.h + 240.0 * scale) / 2 + 12;
            p.RoundRect((cel.w - plateW) / 2, plateY, plateW, plateH, 8);
            p.Gradient(0, plateY, Hex(0x4a2812), 0, plateY + plateH, Hex(0x2e190b));
            p.Fill();
            p.RoundRect((cel.w - plateW) / 2, plateY, plateW, plateH, 8);
            p.Source(style::kGold);
            p.Stroke(1.5);
            TextStyle t;
            t.family = style::kSerif;
            t.bold = true;
            t.size = 28;
            t.ink = style::kGoldLight;
            p.Text((cel.w - plateW) / 2, plateY, plateW, plateH, pic.caption, t);
        }
    }
}

} // namespace mkcontent
