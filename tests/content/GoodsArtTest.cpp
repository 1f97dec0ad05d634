// The goods' pictures: a Glaze Selection cover hides its glaze and number entirely, the wares of
// one series share their glazes while series differ, and a goods picture whose name or data
// does not give what it needs is refused naming its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/minigames/MgGlazeSrc.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Goods.h"
#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Table.h"

namespace {

const std::string kContent = CONTENT_SOURCE_DIR;

const mkcontent::Picture& Find(const mkcontent::Content& content, const std::string& path) {
    for (const mkcontent::Picture& p : content.pictures)
        if (p.path == path) return p;
    throw std::runtime_error("no picture " + path);
}

TEST(GoodsArt, ACoverHidesItsGlazeAndNumberEntirely) {
    using Quor::MgGlazeSrc;
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    // The number's glyphs reach at most a font size above the baseline and a third of it below.
    const mkcontent::Table fonts = mkcontent::Table::Load(kContent + "/fonts.tsv");
    int numberSize = 0;
    for (const auto& row : fonts.Rows())
        if (fonts.Cell(row, "id") == "FONT_C_MGSOURCE") numberSize = fonts.Int(row, "size", 0);
    ASSERT_GT(numberSize, 0);
    const mkcontent::Picture& glaze = Find(content, "images/mg_1/s_22.png");
    struct Box {
        int x0, y0, x1, y1;
    };
    const Box hidden[] = {
        {MgGlazeSrc::kGlazeX, MgGlazeSrc::kGlazeY, MgGlazeSrc::kGlazeX + glaze.width, MgGlazeSrc::kGlazeY + glaze.height},
        {MgGlazeSrc::kNumberX, MgGlazeSrc::kNumberBaseline - numberSize, MgGlazeSrc::kNumberX + MgGlazeSrc::kNumberWidth,
         MgGlazeSrc::kNumberBaseline + (numberSize + 2) / 3},
    };
    for (const char* path : {"images/mg_6/bowl1.png", "images/mg_6/bowl2.png", "images/mg_6/bowl3.png"}) {
        const mkcontent::Canvas cover = mkcontent::DrawPicture(Find(content, path), kContent + "/art");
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
        const mkcontent::Canvas jar = mkcontent::DrawPicture(Find(content, path), kContent + "/art");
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

} // namespace
