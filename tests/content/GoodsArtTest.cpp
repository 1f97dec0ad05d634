// The goods' pictures: a Glaze Selection cover hides its glaze and number entirely, the wares of
// one series share their glazes while series differ, a goods picture whose name or data does not
// give what it needs is refused naming its row, and Refine Shaping's board card lies whole under
// its tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgPuzzle.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Goods.h"
#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Table.h"
#include "tests/support/MiniGameMoves.h"

namespace {

const std::string kContent = CONTENT_SOURCE_DIR;

TEST(GoodsArt, ACoverHidesItsGlazeAndNumberEntirely) {
    using Quor::MgGlazeSrc;
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    // The number's glyphs reach at most a font size above the baseline and a third of it below.
    const mkcontent::Table fonts = mkcontent::Table::Load(kContent + "/fonts.tsv");
    int numberSize = 0;
    for (const auto& row : fonts.Rows())
        if (fonts.Cell(row, "id") == "FONT_C_MGSOURCE") numberSize = fonts.Int(row, "size", 0);
    ASSERT_GT(numberSize, 0);
    const mkcontent::Picture& glaze = mkcontent::PictureAt(content, "images/mg_1/s_22.png");
    struct Box {
        int x0, y0, x1, y1;
    };
    const Box hidden[] = {
        {MgGlazeSrc::kGlazeX, MgGlazeSrc::kGlazeY, MgGlazeSrc::kGlazeX + glaze.width, MgGlazeSrc::kGlazeY + glaze.height},
        {MgGlazeSrc::kNumberX, MgGlazeSrc::kNumberBaseline - numberSize, MgGlazeSrc::kNumberX + MgGlazeSrc::kNumberWidth,
         MgGlazeSrc::kNumberBaseline + (numberSize + 2) / 3},
    };
    for (const char* path : {"images/mg_6/bowl1.png", "images/mg_6/bowl2.png", "images/mg_6/bowl3.png"}) {
        const mkcontent::Canvas cover = mkcontent::DrawPicture(mkcontent::PictureAt(content, path), kContent + "/art");
        int shown = 0;
        for (const Box& b : hidden)
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x) {
                    const int cx = x - MgGlazeSrc::kCoverX;
                    if (cx < 0 || y < 0 || cx >= cover.Width() || y >= cover.Height() || cover.At(cx, y).a != 255) ++shown;
                }
        EXPECT_EQ(shown, 0) << path << " leaves pixels of the glaze or its number in sight";
    }
}

// The glaze games write a glaze's number 55 pixels under the top of its picture and, over the list
// of required glazes, their title 23 pixels under it (baselines; the list's pictures stand at
// y 470, the title at 493, the numbers at 525; a box's picture at 13, its number at 68): every
// glaze's jar keeps between the title's descenders and the digits' tops.
TEST(GoodsArt, AGlazesJarStandsBetweenTheTitleAboveAndItsNumberBelow) {
    using Quor::MgGlazeSrc;
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    const mkcontent::Table fonts = mkcontent::Table::Load(kContent + "/fonts.tsv");
    int titleSize = 0, numberSize = 0;
    for (const auto& row : fonts.Rows()) {
        if (fonts.Cell(row, "id") == "FONT_T14") titleSize = fonts.Int(row, "size", 0);
        if (fonts.Cell(row, "id") == "FONT_C_MGSOURCE") numberSize = fonts.Int(row, "size", 0);
    }
    ASSERT_GT(titleSize, 0);
    ASSERT_GT(numberSize, 0);
    // Descenders reach a quarter of the size under the baseline, digits three quarters above it.
    const int firstFree = 493 - 470 + (titleSize + 3) / 4 + 1;
    const int lastFree = MgGlazeSrc::kNumberBaseline - MgGlazeSrc::kGlazeY - (numberSize * 3 + 3) / 4 - 1;
    ASSERT_EQ(525 - 470, MgGlazeSrc::kNumberBaseline - MgGlazeSrc::kGlazeY);
    for (int id = 22; id <= 36; ++id) {
        const std::string path = "images/mg_1/s_" + std::to_string(id) + ".png";
        const mkcontent::Canvas jar = mkcontent::DrawPicture(mkcontent::PictureAt(content, path), kContent + "/art");
        int top = jar.Height(), bottom = -1;
        for (int y = 0; y < jar.Height(); ++y)
            for (int x = 0; x < jar.Width(); ++x)
                if (jar.At(x, y).a > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(top, firstFree) << path;
        EXPECT_LE(bottom, lastFree) << path;
        EXPECT_GE(bottom - top, 10) << path << " shows too small a jar";
    }
}

TEST(GoodsArt, OneSeriesSharesItsGlazesAndSeriesDiffer) {
    std::set<std::vector<int>> palettes;
    for (int series = 0; series < 16; ++series) {
        const mkcontent::Ware first = mkcontent::WareOf(kContent, series * 5 + 1);
        std::set<mkcontent::Shape> shapes;
        for (int k = 1; k <= 5; ++k) {
            const mkcontent::Ware w = mkcontent::WareOf(kContent, series * 5 + k);
            EXPECT_EQ(w.glazes, first.glazes) << "recipe " << series * 5 + k;
            EXPECT_FALSE(w.glazes.empty()) << "recipe " << series * 5 + k;
            shapes.insert(w.shape);
        }
        EXPECT_EQ(shapes.size(), 5u) << "series " << series << " has a shape twice";
        palettes.insert(first.glazes);
    }
    EXPECT_EQ(palettes.size(), 16u) << "two series show the same glazes";
}

// CIE L*a*b* of an sRGB colour (0-1 channels), for colour distances as the eye sees them.
std::array<double, 3> Lab(double r, double g, double b) {
    const auto linear = [](double u) { return u > 0.04045 ? std::pow((u + 0.055) / 1.055, 2.4) : u / 12.92; };
    r = linear(r), g = linear(g), b = linear(b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * b,
                 z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(GoodsArt, MaterialIconsTellApartByShapeAndColour) {
    // Each material's small icon shows its own colour (shading aside) over a good part of itself, and no two
    // materials' colours lie closer than kApart; two icons of one outline (two sacks, two jars)
    // need kApartSameShape.
    constexpr double kApart = 15, kApartSameShape = 25, kColourShare = 0.12;
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    struct Icon {
        std::array<double, 3> colour;
        std::vector<bool> mask;
    };
    std::vector<Icon> icons;
    for (int id = 1; id <= 36; ++id) {
        const mkcontent::Colour c = mkcontent::MaterialColour(id);
        Icon icon{Lab(c.r, c.g, c.b), {}};
        const mkcontent::Canvas picture =
            mkcontent::DrawPicture(mkcontent::PictureAt(content, "images/game_main/s_" + std::to_string(id) + ".png"), kContent + "/art");
        int opaque = 0, ofColour = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const mkcontent::Rgba px = picture.At(x, y);
                icon.mask.push_back(px.a >= 128);
                if (px.a < 250) continue;
                ++opaque;
                if (Distance(Lab(px.r / 255.0, px.g / 255.0, px.b / 255.0), icon.colour) < 16) ++ofColour;
            }
        EXPECT_GE(ofColour, opaque * kColourShare) << "material " << id << " shows its colour on " << ofColour << " of "
                                                    << opaque << " pixels";
        icons.push_back(icon);
    }
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j) {
            size_t both = 0, either = 0;
            for (size_t k = 0; k < icons[i].mask.size() && k < icons[j].mask.size(); ++k) {
                both += icons[i].mask[k] && icons[j].mask[k];
                either += icons[i].mask[k] || icons[j].mask[k];
            }
            const bool sameShape = either > 0 && double(both) / double(either) > 0.85;
            EXPECT_GE(Distance(icons[i].colour, icons[j].colour), sameShape ? kApartSameShape : kApart)
                << "materials " << i + 1 << " and " << j + 1 << (sameShape ? " (one outline)" : "");
        }
}

// A part of a drawn picture as the game holds its pixels (0xAARRGGBB).
std::vector<uint32_t> Argb(const mkcontent::Canvas& c, int x0, int y0, int w, int h) {
    std::vector<uint32_t> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const mkcontent::Rgba px = c.At(x, y);
            out.push_back(uint32_t(px.a) << 24 | uint32_t(px.r) << 16 | uint32_t(px.g) << 8 | px.b);
        }
    return out;
}

// A player of Refine Shaping puts each tile where the part of the picture it shows belongs, and a
// player of the Production Machine knows a piece by its material's picture: the nine tiles of
// every shaping picture, and the pictures of every two materials, differ at a glance (the walk
// measures them the same way and stops where they do not).
TEST(GoodsArt, ShapingTilesAndMaterialsTellApart) {
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    int pictures = 0;
    for (const mkcontent::Picture& p : content.pictures) {
        if (p.path.rfind("images/mg_2/p", 0) != 0) continue;
        ++pictures;
        const mkcontent::Canvas c = mkcontent::DrawPicture(p, kContent + "/art");
        const int side = c.Width() / 3;
        std::vector<std::vector<uint32_t>> tiles;
        for (int cell = 0; cell < 9; ++cell) tiles.push_back(Argb(c, side * (cell % 3), side * (cell / 3), side, side));
        for (int i = 0; i < 9; ++i)
            for (int j = i + 1; j < 9; ++j)
                EXPECT_GE(quortest::PictureDistance(tiles[size_t(i)], tiles[size_t(j)]), quortest::kTellApart)
                    << p.path << ": tiles " << i + 1 << " and " << j + 1;
    }
    EXPECT_GT(pictures, 0);
    std::vector<std::vector<uint32_t>> materials;
    for (int id = 1; id <= 36; ++id) {
        const mkcontent::Canvas c =
            mkcontent::DrawPicture(mkcontent::PictureAt(content, "images/game_main/s_" + std::to_string(id) + ".png"), kContent + "/art");
        materials.push_back(Argb(c, 0, 0, c.Width(), c.Height()));
    }
    for (size_t i = 0; i < materials.size(); ++i)
        for (size_t j = i + 1; j < materials.size(); ++j)
            EXPECT_GE(quortest::PictureDistance(materials[i], materials[j]), quortest::kTellApart)
                << "materials " << i + 1 << " and " << j + 1;
}

TEST(GoodsArt, PicturesWithoutTheirNumberOrDataAreRefused) {
    mkcontent::Picture p;
    p.width = 64;
    p.height = 64;
    p.where = "files.tsv:12 (goods)";
    const std::pair<std::pair<const char*, const char*>, const char*> faults[] = {
        {{"ware", "images/product_big/bp.png"}, "needs a number"},
        {{"ware", "images/product_big/bp_81.png"}, "no recipe 81"},
        {{"material", "images/source_big/s_37.png"}, "no material 37"},
        {{"portrait", "images/game_main/npc_26.png"}, "no character 26"},
        {{"glazing", "images/mg_6/pd3_4.png"}, "stage 1-3"},
        {{"ware:plate", "images/mg_2/p1.png"}, "takes nothing after ':'"},
    };
    for (const auto& [picture, reason] : faults) {
        p.recipe = picture.first;
        p.path = picture.second;
        std::string message = "(nothing thrown)";
        try {
            mkcontent::DrawPicture(p, kContent + "/art");
        } catch (const mkcontent::ContentError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("files.tsv:12 (goods)"), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
}

// Glaze Selection stands the product's picture (any ware's) at (90, 210), over the left of its
// panel (ui_bg at 98, 68) and the top left of the glazing well (ui_product at 178, 249), in
// which the set being glazed lies (at 190, 260, bare and at each stage): the picture falls on the
// panel's plinth alone, one flat colour, and on nothing of the well or the set.
TEST(GoodsArt, GlazeSelectionsProductStandsOnItsPlinthClearOfTheWellAndTheSet) {
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    const std::string art = kContent + "/art";
    struct Placed {
        std::string path;
        int x, y;
        mkcontent::Canvas canvas;
    };
    std::vector<Placed> below;
    auto place = [&](const std::string& path, int x, int y) {
        below.push_back({path, x, y, mkcontent::DrawPicture(mkcontent::PictureAt(content, path), art)});
    };
    place("images/mg_2/ui_product.png", 178, 249);
    for (int series = 0; series < 16; ++series)
        for (const char* stage : {"bg", "1", "2", "3"})
            place("images/mg_6/pd" + std::to_string(series) + "_" + stage + ".png", 190, 260);
    const mkcontent::Canvas panel = mkcontent::DrawPicture(mkcontent::PictureAt(content, "images/mg_6/ui_bg.png"), art);
    std::set<std::array<uint8_t, 4>> underneath;  // the panel's colours under the product
    std::map<std::string, int> met;
    int wares = 0;
    for (const mkcontent::Picture& pic : content.pictures) {
        if (pic.path.rfind("images/game_main/pd_", 0) != 0) continue;
        ++wares;
        const mkcontent::Canvas ware = mkcontent::DrawPicture(pic, art);
        for (int y = 0; y < ware.Height(); ++y)
            for (int x = 0; x < ware.Width(); ++x) {
                if (ware.At(x, y).a == 0) continue;
                const int sx = 90 + x, sy = 210 + y;
                for (const Placed& b : below) {
                    const int bx = sx - b.x, by = sy - b.y;
                    if (bx >= 0 && by >= 0 && bx < b.canvas.Width() && by < b.canvas.Height() && b.canvas.At(bx, by).a != 0)
                        ++met[b.path];
                }
                const int px = sx - 98, py = sy - 68;
                if (px < 0 || py < 0 || px >= panel.Width() || py >= panel.Height()) {
                    ++met["off the panel"];
                    continue;
                }
                const mkcontent::Rgba& c = panel.At(px, py);
                underneath.insert({c.r, c.g, c.b, c.a});
            }
    }
    EXPECT_GE(wares, 80);
    EXPECT_EQ(met, (std::map<std::string, int>{})) << "pixels of the product over what is named";
    EXPECT_EQ(underneath.size(), 1u) << "the product crosses lines of the panel";
    if (!underneath.empty()) {
        EXPECT_EQ(underneath.begin()->at(3), 255);
    }
}

// Refine Shaping lays a card under each board, its corner 23 px left of and 30 px above the board's
// top-left tile: the card is opaque under every pixel of the nine tiles, on every board of every
// level (a corner cut from it would leave a tile sticking out over the panel).
TEST(GoodsArt, RefineShapingsBoardCardLiesWholeUnderItsNineTiles) {
    using Quor::MgPuzzle;
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    const mkcontent::Canvas card = mkcontent::DrawPicture(mkcontent::PictureAt(content, "images/mg_2/ui_board.png"), kContent + "/art");
    for (int level = 1; level <= 3; ++level)
        for (int set = 0; set < MgPuzzle::kMaxSets; ++set) {
            const Quor::Point corner = MgPuzzle::CellPosition(level, set, 0);
            int bare = 0;
            for (int cell = 0; cell < MgPuzzle::kTilesPerSet; ++cell) {
                const Quor::Point tile = MgPuzzle::CellPosition(level, set, cell);
                for (int y = 0; y < MgPuzzle::kTileSize; ++y)
                    for (int x = 0; x < MgPuzzle::kTileSize; ++x) {
                        const int cx = tile.mX - corner.mX + 23 + x, cy = tile.mY - corner.mY + 30 + y;
                        const bool on = cx >= 0 && cy >= 0 && cx < card.Width() && cy < card.Height();
                        bare += !on || card.At(cx, cy).a != 255;
                    }
            }
            EXPECT_EQ(bare, 0) << "level " << level << ", board " << set << ": tile pixels off the card";
        }
}

} // namespace
