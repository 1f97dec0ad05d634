// Every picture in the main.pak the build made, read back by the program's image reader: none is
// a flat tile or a faint outline standing in for art, pictures that stand for different levels,
// steps or things are not the same picture, a locked country's button shows the country's name
// from the map beneath it, and every cursor's figure lies whole inside its picture with the hot
// spot at the centre, every figure of the scenery (people, animals, the cyclist) stays inside
// its cel in every step of its loop, and pictures the program lays over or beside each other
// leave each other clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/WorldMap.h"
#include "resources/ImageLib.h"
#include "resources/PakInterface.h"
#include "tools/mkcontent/Content.h"

using namespace Quor;

namespace {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

class ContentPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PakInterface* pak = GetPakInterface();
        pak->mDecryptPassword = "lorvtekmiqazund";
        ASSERT_TRUE(pak->AddPakFile(std::string(QUOR_BINARY_DIR) + "/main.pak")) << pak->mError;
        sContent = new mkcontent::Content(mkcontent::LoadContent(CONTENT_SOURCE_DIR));
    }
    static void TearDownTestSuite()
    {
        delete sContent;
        sContent = nullptr;
    }

    static Pixels Read(const std::string& path)
    {
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(path, true));
        Pixels p;
        if (!image) return p;
        p.width = image->mWidth;
        p.height = image->mHeight;
        p.argb.assign(image->mBits, image->mBits + static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
        return p;
    }

    static mkcontent::Content* sContent;
};

mkcontent::Content* ContentPicturesTest::sContent = nullptr;

int Alpha(uint32_t p) { return static_cast<int>(p >> 24); }

// The share of the opaque pixels taken by the commonest colour (each channel to 16 steps), and
// the share of the picture that is opaque.
void Flatness(const Pixels& p, double* commonest, double* opaque)
{
    std::map<uint32_t, int> counts;
    int solid = 0;
    for (uint32_t c : p.argb) {
        if (Alpha(c) < 250) continue;
        ++solid;
        ++counts[(c >> 4) & 0x0f0f0f];
    }
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    *commonest = solid == 0 ? 0.0 : double(most) / solid;
    *opaque = p.argb.empty() ? 0.0 : double(solid) / double(p.argb.size());
}

TEST_F(ContentPicturesTest, NoPictureIsAFlatTileOrAFaintOutlineOrATwinOfAnotherRow)
{
    // Pictures of the same size and pixels, by the first picture with them.
    std::map<std::pair<std::string, size_t>, const mkcontent::Picture*> seen;
    int read = 0;
    for (const mkcontent::Picture& pic : sContent->pictures) {
        // Fully clear by design: IMG_NONE and the sprites the program only times.
        if (pic.recipe == "clear") continue;
        const Pixels p = Read(pic.path);
        EXPECT_EQ(p.width, pic.width) << pic.path;
        if (p.width != pic.width) continue;
        ++read;
        int strongest = 0;
        for (uint32_t c : p.argb) strongest = std::max(strongest, Alpha(c));
        EXPECT_GE(strongest, 128) << pic.path << " (" << pic.where << ") is at most a faint outline";
        double commonest = 0, opaque = 0;
        Flatness(p, &commonest, &opaque);
        const bool tile = opaque > 0.9 && commonest > 0.9;
        EXPECT_FALSE(tile) << pic.path << " (" << pic.where << ") is one flat colour: " << commonest;

        // Pictures drawn from different rows of the tables (recipe or words) do not come out the same.
        const std::string_view bytes(reinterpret_cast<const char*>(p.argb.data()), p.argb.size() * sizeof(uint32_t));
        const auto key = std::make_pair(std::to_string(p.width) + "x" + std::to_string(p.height), std::hash<std::string_view>()(bytes));
        const auto [it, fresh] = seen.emplace(key, &pic);
        if (!fresh) {
            EXPECT_TRUE(it->second->recipe == pic.recipe && it->second->caption == pic.caption)
                << it->second->path << " (" << it->second->recipe << ") and " << pic.path << " (" << pic.recipe
                << ") are the same picture";
        }
    }
    EXPECT_GT(read, 900);
}

TEST_F(ContentPicturesTest, LevelsStepsAndSeparateThingsAreDifferentPictures)
{
    // Families whose members are levels, steps or separate things, which the same row of the
    // tables draws apart by the number in the name.
    const struct {
        const char* stem;
        int first, last;
    } families[] = {
        {"images/game_main/gm_i_lv", 0, 3},  {"images/mg_main/star", 0, 3},     {"images/mg_4/wheel_", 0, 2},
        {"images/menu_main/mm_a", 0, 3},     {"images/menu_score/ms_a", 0, 3}, {"images/mg_main/factory_", 1, 2},
        {"images/menu_award/ma_a", 0, 16},   {"images/menu_award/ma_p", 0, 16},
    };
    std::vector<std::vector<std::string>> groups;
    for (const auto& f : families) {
        groups.emplace_back();
        for (int k = f.first; k <= f.last; ++k) groups.back().push_back(f.stem + std::to_string(k) + ".png");
    }
    groups.push_back({"images/game_main/gm_i_slv.png", "images/game_main/gm_i_clv.png"});
    groups.push_back({"images/menu_main/mm_glass.png", "images/menu_score/ms_glass.png"});
    for (const auto& group : groups) {
        std::vector<Pixels> read;
        for (const std::string& path : group) {
            read.push_back(Read(path));
            ASSERT_GT(read.back().width, 0) << path;
        }
        for (size_t a = 0; a < group.size(); ++a)
            for (size_t b = a + 1; b < group.size(); ++b) {
                // At least one pixel in a hundred clearly apart: a number or a faint halo alone
                // is no difference.
                int differ = 0;
                const bool sameSize = read[a].width == read[b].width && read[a].height == read[b].height;
                for (size_t i = 0; sameSize && i < read[a].argb.size(); ++i) {
                    const uint32_t x = read[a].argb[i], y = read[b].argb[i];
                    int d = std::abs(Alpha(x) - Alpha(y));
                    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((x >> shift) & 0xff) - int((y >> shift) & 0xff)));
                    differ += d > 24;
                }
                EXPECT_TRUE(!sameSize || differ * 100 >= int(read[a].argb.size()))
                    << group[a] << " and " << group[b] << " differ in " << differ << " pixels";
            }
    }
}

TEST_F(ContentPicturesTest, ALockedCountrysButtonShowsTheNamePlateOfTheMapBeneathIt)
{
    // The button is clear where the map draws the country's greyed name plate, at the place the
    // world map puts that country's button.
    const Pixels map = Read("images/game_worldmap/gw_bg.png");
    const Pixels locked = Read("images/game_main/gm_btn_c_d.png");
    ASSERT_EQ(map.width, 1024);
    ASSERT_GT(locked.width, 0);
    for (int i = 0; i < WorldMap::kCountryCount; ++i) {
        const auto& at = WorldMap::kCountryPositions[i];
        int window = 0, plate = 0, light = 0;
        for (int y = 0; y < locked.height; ++y)
            for (int x = 0; x < locked.width; ++x) {
                if (Alpha(locked.At(x, y)) != 0 || x < 4 || y < 4 || x >= locked.width - 4 || y >= locked.height - 4) continue;
                ++window;
                const uint32_t c = map.At(at.x + x, at.y + y);
                const int r = int((c >> 16) & 0xff), g = int((c >> 8) & 0xff), b = int(c & 0xff);
                // Grey, without the hue of the sea or the land; the name's letters are light.
                plate += std::max({r, g, b}) - std::min({r, g, b}) < 16;
                light += r > 200;
            }
        EXPECT_GT(window, 500) << "country " << i;
        EXPECT_EQ(plate, window) << "country " << i;
        EXPECT_GT(light, 20) << "country " << i << ": no name on its plate";
    }
}

TEST_F(ContentPicturesTest, PicturesLaidOverOrBesideEachOtherLeaveEachOtherClear)
{
    // The award's light turns about the middle of the screen over the award's picture, centred
    // there: nothing of it may lie within the picture's corners, which it would wash out.
    const Pixels light = Read("images/menu_award/ma_light.png");
    ASSERT_GT(light.width, 0);
    for (int award = 0; award <= 16; ++award) {
        const Pixels picture = Read("images/menu_award/ma_p" + std::to_string(award) + ".png");
        ASSERT_GT(picture.width, 0) << award;
        const double reach = std::hypot(picture.width / 2.0, picture.height / 2.0) + 1;
        int over = 0, rays = 0;
        for (int y = 0; y < light.height; ++y)
            for (int x = 0; x < light.width; ++x) {
                const bool lit = Alpha(light.At(x, y)) != 0;
                rays += lit;
                over += lit && std::hypot(x + 0.5 - light.width / 2.0, y + 0.5 - light.height / 2.0) < reach;
            }
        EXPECT_EQ(over, 0) << "award " << award;
        EXPECT_GT(rays, light.width * light.height / 20) << "award " << award;
    }
    // The recipe book's medallion (the bar's button at 7, 553) and the factory's Exit (24, 506),
    // in each of their looks.
    for (const char* book : {"gm_btn_ip2", "gm_btn_ip2_o", "gm_btn_ip2_d"})
        for (const char* exit : {"gm_btn_exit", "gm_btn_exit_o", "gm_btn_exit_c"}) {
            const Pixels a = Read(std::string("images/game_main/") + book + ".png");
            const Pixels b = Read(std::string("images/game_main/") + exit + ".png");
            ASSERT_GT(a.width, 0);
            ASSERT_GT(b.width, 0);
            int both = 0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    const int bx = 7 + x - 24, by = 553 + y - 506;
                    both += Alpha(a.At(x, y)) != 0 && bx >= 0 && by >= 0 && bx < b.width && by < b.height &&
                            Alpha(b.At(bx, by)) != 0;
                }
            EXPECT_EQ(both, 0) << book << " over " << exit;
        }
}

TEST_F(ContentPicturesTest, EveryCursorIsWholeWithItsHotSpotAtTheCentre)
{
    int cursors = 0;
    for (const mkcontent::Picture& pic : sContent->pictures) {
        if (pic.recipe.compare(0, 7, "cursor:") != 0) continue;
        ++cursors;
        const Pixels p = Read(pic.path);
        ASSERT_GT(p.width, 0) << pic.path;
        int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (Alpha(p.At(x, y)) > 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        // A margin all round: the figure is not cut by the picture's edge.
        const int margin = 3;
        EXPECT_GE(x0, margin) << pic.path;
        EXPECT_GE(y0, margin) << pic.path;
        EXPECT_LT(x1, p.width - margin) << pic.path;
        EXPECT_LT(y1, p.height - margin) << pic.path;
        // The figure is there at the hot spot: the display draws the picture centred on it.
        int near = 0;
        for (int y = p.height / 2 - 2; y <= p.height / 2 + 2; ++y)
            for (int x = p.width / 2 - 2; x <= p.width / 2 + 2; ++x) near = std::max(near, Alpha(p.At(x, y)));
        EXPECT_GT(near, 200) << pic.path;
        // And it is a whole figure, not a sliver: it reaches well away from the hot spot.
        EXPECT_GE(std::max(x1 - x0, y1 - y0), 12) << pic.path;
    }
    EXPECT_EQ(cursors, 4);
}

TEST_F(ContentPicturesTest, EveryFigureOfTheSceneryStaysInsideItsCelInEveryStep)
{
    // The people and animals that walk, ride, fly or graze through their cels.
    const std::set<std::string> figures = {"bird",    "bird2", "walker1", "walker2", "walker3", "dog",
                                           "horse",   "horse_grazing", "bicycle", "cow", "cow2"};
    std::set<std::string> seen;
    for (const mkcontent::Picture& pic : sContent->pictures) {
        if (pic.recipe.compare(0, 8, "scenery:") != 0 || !figures.count(pic.recipe.substr(8))) continue;
        seen.insert(pic.recipe.substr(8));
        const Pixels p = Read(pic.path);
        ASSERT_GT(p.width, 0) << pic.path;
        const int celW = p.width / pic.cols, celH = p.height / pic.rows;
        for (int cel = 0; cel < pic.cols * pic.rows; ++cel) {
            const int left = (cel % pic.cols) * celW, top = (cel / pic.cols) * celH;
            int x0 = celW, y0 = celH, x1 = -1, y1 = -1, figure = 0;
            for (int y = 0; y < celH; ++y)
                for (int x = 0; x < celW; ++x)
                    if (Alpha(p.At(left + x, top + y)) > 0) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x);
                        y1 = std::max(y1, y);
                        figure += Alpha(p.At(left + x, top + y)) > 200;
                    }
            // Clear along every edge: nothing of the figure is cut off, in no step of its loop.
            EXPECT_GE(x0, 1) << pic.path << " cel " << cel;
            EXPECT_GE(y0, 1) << pic.path << " cel " << cel;
            EXPECT_LT(x1, celW - 1) << pic.path << " cel " << cel;
            EXPECT_LT(y1, celH - 1) << pic.path << " cel " << cel;
            // And a figure of some body, not a few strokes: a tenth of its box solid at least.
            EXPECT_GE(figure * 10, (x1 - x0 + 1) * (y1 - y0 + 1)) << pic.path << " cel " << cel;
        }
    }
    EXPECT_EQ(seen, figures);
}

} // namespace
