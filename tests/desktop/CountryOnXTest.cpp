// The country screen on the sample content under Xvfb, one short program per country: a player
// past the tutorial, saved in that country, presses the main menu's game button; the country
// shows after its fade-in, then with the mission house pointed at. The screens match the stored
// pictures with the sky strip and the scenery masked (the name bar and the place buttons left
// in). Closing the window ends the program with status 0 and leaves the save file as it was.
#include "game/shell/PlayerProfile.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StoredPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

namespace fs = std::filesystem;
using namespace xdesk;

const char* const kCountryNames[8] = {"england", "germany", "japan", "india", "france", "china", "russia", "usa"};


class CountryOnX : public ::testing::TestWithParam<int> {};

TEST_P(CountryOnX, ArrivesAfterTheFadeInAndMarksTheMissionHouseUnderThePointer)
{
    SKIP_WITHOUT_X_TOOLS();
    const int country = GetParam();
    const std::string name = kCountryNames[country];
    const Quor::PlayerProfile player = PlayerPastTheTutorial(country);
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    WriteProfiles(home, player);
    const std::vector<uint8_t> saved = Slot0Bytes(home);
    ASSERT_FALSE(saved.empty());

    {
        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());
        ASSERT_EQ(SavedStartToTheMainMenu(game), "") << game.ErrorOutput();
        ASSERT_TRUE(game.IntoTheGame());
        if (std::getenv("QUOR_UPDATE_GOLDEN") != nullptr) {
            // What the scenery crosses in a minute, left out of the comparisons from now on.
            // Once the country has come in (the head-up display stands still), for a minute.
            ASSERT_TRUE(game.Settle({{0, 0, 1024, 616}}));
            const std::vector<uint32_t> moved = game.Watch(60s);
            ASSERT_FALSE(moved.empty());
            ASSERT_TRUE(quortest::WriteStoredPng(quortest::DataFile("desktop/country/" + name + "_moving.png"), moved, 1024, 768));
        }
        // The evening's city lights (Russia, the USA) differ from start to start: left out too.
        std::vector<Mask> masks = CountryViewMasks("desktop/country/" + name + "_moving.png", {}, country);
        const std::vector<Mask> lights = CountryLightMasks(country);
        masks.insert(masks.end(), lights.begin(), lights.end());
        EXPECT_EQ(game.Still("desktop/country/" + name + ".png", masks), "") << game.ErrorOutput();
        const std::vector<Mask> places = PlaceRects(country);
        ASSERT_GE(places.size(), 3u);
        game.Move(places[2].x + 80, places[2].y + 70);  // the mission house
        EXPECT_EQ(game.Still("desktop/country/" + name + "_mission.png", masks), "");
        game.Key("alt+F4");
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
    }
    EXPECT_EQ(Slot0Bytes(home), saved);
}

INSTANTIATE_TEST_SUITE_P(Countries, CountryOnX, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kCountryNames[info.param]); });

} // namespace

#endif
