// The world's pictures: sky strips that scroll without a seam, animated scenery whose every cel
// is drawn and moves, and recipes naming a country, place or piece the tool does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <string>

#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Journeys.h"
#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Table.h"

namespace {

const std::string kContent = CONTENT_SOURCE_DIR;

bool IsWorld(const std::string& recipe) {
    for (const char* kind : {"country:", "sky:", "place:", "scenery:", "travel:", "room:", "worldmap"})
        if (recipe.rfind(kind, 0) == 0) return true;
    return false;
}

mkcontent::Colour At(const mkcontent::Canvas& c, int x, int y) {
    const mkcontent::Rgba& p = c.At(x, y);
    return mkcontent::Colour{p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0};
}

// How far two columns of the canvas lie apart, summed over the colour and alpha of every row.
long ColumnGap(const mkcontent::Canvas& c, int a, int b) {
    long sum = 0;
    for (int y = 0; y < c.Height(); ++y) {
        const mkcontent::Rgba &p = c.At(a, y), &q = c.At(b, y);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
    }
    return sum;
}

TEST(WorldArt, SkyStripsJoinWhereTheyWrap) {
    // The strip scrolls and wraps: its last column meets its first no harder than any two
    // neighbouring columns inside it meet.
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    int skies = 0;
    for (const mkcontent::Picture& pic : content.pictures) {
        if (pic.recipe.rfind("sky:", 0) != 0) continue;
        ++skies;
        const mkcontent::Canvas c = mkcontent::DrawPicture(pic, kContent + "/art");
        long inside = 0;
        for (int x = 0; x + 1 < c.Width(); ++x) inside = std::max(inside, ColumnGap(c, x, x + 1));
        EXPECT_LE(ColumnGap(c, c.Width() - 1, 0), inside + 1) << pic.where;
        EXPECT_GT(inside, 0) << pic.where << ": the strip is empty";
    }
    EXPECT_EQ(skies, 8);
}

TEST(WorldArt, EveryCelOfAnAnimatedPieceIsDrawnAndMoves) {
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    int animated = 0;
    for (const mkcontent::Picture& pic : content.pictures) {
        if (!IsWorld(pic.recipe) || pic.cols < 2) continue;
        ++animated;
        ASSERT_EQ(pic.width % pic.cols, 0) << pic.where << ": cels of unequal width";
        const mkcontent::Canvas c = mkcontent::DrawPicture(pic, kContent + "/art");
        const int celW = pic.width / pic.cols;
        int differing = 0;
        for (int cel = 0; cel < pic.cols; ++cel) {
            long ink = 0, change = 0;
            for (int y = 0; y < c.Height(); ++y)
                for (int x = 0; x < celW; ++x) {
                    ink += c.At(cel * celW + x, y).a;
                    if (cel > 0) {
                        const mkcontent::Rgba &p = c.At(cel * celW + x, y), &q = c.At((cel - 1) * celW + x, y);
                        change += std::abs(p.a - q.a) + std::abs(p.r - q.r);
                    }
                }
            EXPECT_GT(ink, 255 * 20) << pic.where << ": cel " << cel << " is empty";
            if (change > 255 * 4) ++differing;
        }
        EXPECT_GE(differing, 1) << pic.where << ": the cels do not move";
    }
    EXPECT_GT(animated, 20);
}

TEST(WorldArt, TheTrainsSteamComesOutOfItsChimneyAndKeepsInsideItsCels) {
    // The world map draws the steam's cels over the train standing at the station: every puff
    // starts at the mouth of the engine's chimney and rises from there, and none reaches its
    // cel's edge, where it would end in a straight cut.
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    const mkcontent::Picture *train = nullptr, *steam = nullptr;
    for (const mkcontent::Picture& pic : content.pictures) {
        if (pic.recipe == "travel:train") train = &pic;
        if (pic.recipe == "travel:steam") steam = &pic;
    }
    ASSERT_TRUE(train != nullptr && steam != nullptr);
    ASSERT_EQ(train->height, 120);
    const mkcontent::Canvas engine = mkcontent::DrawPicture(*train, kContent + "/art");
    const mkcontent::world::Pt mouth = mkcontent::TrainChimneyMouth(train->height);
    EXPECT_GT(engine.At(int(mouth.x), int(mouth.y) + 3).a, 200) << "no chimney under its mouth";
    EXPECT_EQ(engine.At(int(mouth.x), int(mouth.y) - 2).a, 0) << "the chimney goes on above its mouth";

    const mkcontent::Canvas c = mkcontent::DrawPicture(*steam, kContent + "/art");
    const mkcontent::world::Pt source = mkcontent::SteamSource();
    const int celW = steam->width / steam->cols, celH = steam->height;
    double nearest = 1e9;
    for (int cel = 0; cel < steam->cols; ++cel) {
        int onEdge = 0, lowest = -1;
        for (int y = 0; y < celH; ++y)
            for (int x = 0; x < celW; ++x) {
                const int a = c.At(cel * celW + x, y).a;
                if (a > 0 && (x == 0 || y == 0 || x == celW - 1 || y == celH - 1)) ++onEdge;
                if (a < 32) continue;
                lowest = std::max(lowest, y);
                nearest = std::min(nearest, std::hypot(x - source.x, y - source.y));
            }
        EXPECT_EQ(onEdge, 0) << "cel " << cel << ": the steam is cut by the cel's edge";
        EXPECT_LE(lowest, source.y + 1) << "cel " << cel << ": steam below the chimney's mouth at " << source.y;
    }
    EXPECT_LE(nearest, 3) << "no puff starts at the chimney's mouth";
}

TEST(WorldArt, WhatARoomHoldsStandsAboveTheBar) {
    // The game draws its bar over the bottom of every room (the whole picture, 768 high, its
    // bar at the foot): the first opaque row of the bar's picture is the lowest a room's
    // furniture may reach and still be seen.
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    int barTop = -1, rooms = 0;
    for (const mkcontent::Picture& pic : content.pictures) {
        if (pic.path != "images/game_main/gm_bg_ip1_1.png") continue;
        const mkcontent::Canvas c = mkcontent::DrawPicture(pic, kContent + "/art");
        for (int y = 0; y < c.Height() && barTop < 0; ++y)
            if (c.At(c.Width() / 2, y).a > 200) barTop = 768 - c.Height() + y;
    }
    ASSERT_GT(barTop, 400) << "the bar's picture has no opaque row";
    for (const mkcontent::Picture& pic : content.pictures) {
        if (pic.recipe.rfind("room:", 0) != 0) continue;
        ASSERT_EQ(pic.height, 768) << pic.where;
        const std::string room = pic.recipe.substr(5);
        const mkcontent::Canvas c = mkcontent::DrawPicture(pic, kContent + "/art");
        for (const mkcontent::RoomPiece& piece : mkcontent::RoomFurniture(room, pic.width, pic.height)) {
            EXPECT_LE(piece.box.y + piece.box.h, barTop) << pic.where << ": the " << piece.what << " lies under the bar";
            if (piece.what != "lamp") continue;
            // A lamp, not a lit square: an iron frame round a glass bright with its flame.
            double darkest = 1, brightest = 0;
            for (int y = int(piece.box.y); y < int(piece.box.y + piece.box.h); ++y)
                for (int x = int(piece.box.x); x < int(piece.box.x + piece.box.w); ++x) {
                    const double l = mkcontent::Luminance(At(c, x, y));
                    darkest = std::min(darkest, l);
                    brightest = std::max(brightest, l);
                }
            EXPECT_LT(darkest, 0.05) << pic.where << ": the lamp has no frame";
            EXPECT_GT(brightest, 0.75) << pic.where << ": the lamp is not lit";
        }
        ++rooms;
    }
    EXPECT_EQ(rooms, 4);
    std::vector<std::string> cellar, mission;
    for (const mkcontent::RoomPiece& piece : mkcontent::RoomFurniture("cellar", 1024, 768)) cellar.push_back(piece.what);
    for (const mkcontent::RoomPiece& piece : mkcontent::RoomFurniture("mission", 1024, 768)) mission.push_back(piece.what);
    for (const char* what : {"jar", "crate", "lamp"})
        EXPECT_NE(std::find(cellar.begin(), cellar.end(), what), cellar.end()) << "the cellar holds no " << what;
    for (const char* what : {"mat", "table", "teapot"})
        EXPECT_NE(std::find(mission.begin(), mission.end(), what), mission.end()) << "the mission house holds no " << what;
}

TEST(WorldArt, UnknownCountriesPlacesAndPiecesAreRefusedWithTheirRow) {
    mkcontent::Picture pic;
    pic.path = "images/game_country/gc0_btn_cellar.png";
    pic.width = 160;
    pic.height = 140;
    pic.caption = "Cellar";
    pic.where = "resources.tsv:614 (GC0_BTN_CELLAR)";
    const std::pair<const char*, const char*> faults[] = {
        {"country:8", "country 0-7"},      {"sky:", "country 0-7"},         {"country:12", "country 0-7"},
        {"place:0-attic", "place"},        {"place:9-cellar", "place"},     {"place:0", "place"},
        {"scenery:unicorn", "unicorn"},    {"travel:balloon", "balloon"},   {"room:attic", "attic"},
        {"worldmap:0", "takes nothing"}};
    for (const auto& [recipe, reason] : faults) {
        pic.recipe = recipe;
        std::string message = "(nothing thrown)";
        try {
            mkcontent::DrawPicture(pic, kContent + "/art");
        } catch (const mkcontent::ContentError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("resources.tsv:614 (GC0_BTN_CELLAR)"), std::string::npos) << recipe << ": " << message;
        EXPECT_NE(message.find(reason), std::string::npos) << recipe << ": " << message;
    }
}

} // namespace
