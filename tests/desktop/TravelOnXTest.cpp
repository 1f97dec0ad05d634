// The world map and the company identity on the sample content under Xvfb, driven with the
// mouse and the keyboard. A player past the tutorial, in England with $500 and Germany and China
// released, goes to the travel office, points at Germany, clicks India (not released: nothing
// happens), travels to China by ship, comes back to the map and leaves it by China's own button,
// tries England (the money box, OK), then leaves through the menu question; the save file then
// holds China, five more days and $150. A developer picks a company identity from the main menu
// and the save file holds it. Screenshots at the still moments match the stored pictures
// (tests/data/desktop/travel); the country screens' scenery is left out as the trip through
// the eight countries stored it.
#include "game/shell/PlayerProfile.h"
#include "game/shell/PopupQuit.h"
#include "game/world/CountryMap.h"
#include "game/world/LogoSelect.h"
#include "game/world/WorldMap.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/SceneryData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef GAME_TOOL
namespace {

namespace fs = std::filesystem;
using namespace xdesk;

const std::string kFolder = "desktop/travel/";

using Quor::LogoSelect;
using Quor::WorldMap;

// The world map's buttons of the countries: their ids are the countries' numbers.
constexpr int kEngland = 0;
constexpr int kGermany = 1;
constexpr int kIndia = 3;
constexpr int kChina = 5;

// Waits for a country's screen: the bar, then the screen standing still but for its scenery (and
// the pointer, where the last click left it).
::testing::AssertionResult CountryShows(GameOnX& game, int country, const std::string& picture)
{
    const std::string bar = game.WaitFor(kSceneryFolder + "bar.png", BarOnly(), kLimit, kSettledAfterATrip);
    if (!bar.empty())
        return ::testing::AssertionFailure() << "no bar: " << bar << game.ErrorOutput();
    const SceneryData scenery = ReadSceneryData(quortest::DataFile(kSceneryData));
    const auto boxes = scenery.masks.find(country);
    if (boxes == scenery.masks.end())
        return ::testing::AssertionFailure() << "no scenery boxes stored for country " << country;
    const std::string still = game.Still(kFolder + picture, boxes->second);
    if (!still.empty())
        return ::testing::AssertionFailure() << still;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TravelOnX, ToChinaByShipBackForFreeTheMoneyBoxAndTheSaveFile)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    Quor::PlayerProfile player;
    player.name = "Mira";
    player.tutorialStep = Quor::TutorialFinished;
    player.money = 500;
    player.day = 10;
    player.country = 0;
    for (int country = 0; country < 8; ++country)
        player.countries[country] = country == 0 || country == 1 || country == 5;
    player.recipes[1] = true;
    WriteProfiles(home, player);
    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    // As the trip through the eight countries compares (its bar picture is used here).
    game.CompareAtSixteenBits();

    ASSERT_TRUE(game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s)) << game.ErrorOutput();
    ASSERT_EQ(game.WaitFor(kSceneryFolder + "main-menu.png"), "") << game.ErrorOutput();
    ASSERT_TRUE(game.IntoTheGame());
    ASSERT_TRUE(CountryShows(game, 0, "england.png"));

    // The travel office: the world map, standing still.
    const auto toTheMap = [&] {
        Quor::WidgetWatch::Seen c;
        ASSERT_TRUE(game.Press("CountryMap", Quor::CountryMap::PLACE_TRAVEL)) << game.ErrorOutput();
        ASSERT_TRUE(game.Find("WorldMap", WorldMap::ID_MENU, c)) << "no world map" << game.ErrorOutput();
        ASSERT_TRUE(game.Settle()) << game.ErrorOutput();
    };
    // Germany pointed at: its ticket and days.
    ASSERT_NO_FATAL_FAILURE(toTheMap());
    ASSERT_TRUE(game.PointAt("WorldMap", kGermany));
    EXPECT_EQ(game.Still(kFolder + "hover-germany.png"), "") << game.ErrorOutput();
    // India is not released: its button, greyed, does nothing.
    ASSERT_TRUE(game.PressGreyed("WorldMap", kIndia)) << "India's button is not greyed";
    EXPECT_EQ(game.Still(kFolder + "india-refused.png"), "");

    // China by ship: the animation, then China's screen with $150.
    ASSERT_TRUE(game.Press("WorldMap", kChina));
    ASSERT_TRUE(game.Changed());
    ASSERT_TRUE(CountryShows(game, 5, "china.png"));

    // The map again; China's own button goes back for free.
    ASSERT_NO_FATAL_FAILURE(toTheMap());
    ASSERT_TRUE(game.Press("WorldMap", kChina));
    ASSERT_TRUE(game.Changed());
    ASSERT_TRUE(CountryShows(game, 5, "china.png"));

    // England by ship with $150: the money box and its OK.
    ASSERT_NO_FATAL_FAILURE(toTheMap());
    ASSERT_TRUE(game.Press("WorldMap", kEngland));
    Quor::WidgetWatch::Seen c;
    ASSERT_TRUE(game.Find("WorldMap", WorldMap::ID_OK, c)) << "no money box";
    EXPECT_EQ(game.Still(kFolder + "money-box.png"), "");
    ASSERT_TRUE(game.Press("WorldMap", WorldMap::ID_OK));
    EXPECT_TRUE(game.Gone("WorldMap", WorldMap::ID_OK));
    // The map as India's refusal left it, the pointer then on India's button.
    EXPECT_EQ(game.WaitFor(kFolder + "india-refused.png", {{682, 362, 68, 68}}), "");

    // The menu question, yes: the game is saved on the way to the main menu.
    ASSERT_TRUE(game.Press("WorldMap", WorldMap::ID_MENU));
    ASSERT_TRUE(game.Find("PopupQuit", Quor::PopupQuit::ID_OK, c)) << "no menu question";
    EXPECT_EQ(game.Still(kFolder + "menu-question.png"), "");
    ASSERT_TRUE(game.Press("PopupQuit", Quor::PopupQuit::ID_OK));
    Quor::PlayerProfile saved;
    ASSERT_TRUE(Eventually([&] { return ReadSlot0(home, saved) && saved.country == 5; }, kLimit)) << game.ErrorOutput();
    EXPECT_EQ(saved.day, 15);
    EXPECT_EQ(saved.money, 150);
    game.End();
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
}

// A developer's profile with no company name: the main menu's "BluePrint Editor", the next logo
// twice, the next icon, font 3, colour 2, "Potters1" typed and the last character taken back;
// OK brings the main menu back and the save file holds the choices.
TEST(TravelOnX, TheCompanyIdentityIsChosenAndSaved)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    Quor::PlayerProfile player;
    player.name = "Mira";
    player.tutorialStep = Quor::TutorialFinished;
    player.money = 500;
    player.DeveloperFlag = true;
    player.logo.companyName.clear();
    player.countries[0] = true;
    WriteProfiles(home, player);
    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());

    ASSERT_TRUE(game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s)) << game.ErrorOutput();
    ASSERT_EQ(game.Still(kFolder + "main-menu-developer.png"), "") << game.ErrorOutput();
    ASSERT_TRUE(game.Holds("MainMenu", kMainMenuCompany, "BluePrint Editor", "ButtonWidget")) << game.ErrorOutput();
    ASSERT_TRUE(game.Press("MainMenu", kMainMenuCompany));
    Quor::WidgetWatch::Seen c;
    ASSERT_TRUE(game.Find("LogoSelect", LogoSelect::ID_OK, c)) << "no company identity" << game.ErrorOutput();
    EXPECT_EQ(game.Still(kFolder + "company-before.png"), "") << game.ErrorOutput();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(game.Press("LogoSelect", LogoSelect::ID_LOGO_NEXT));
    ASSERT_TRUE(game.Press("LogoSelect", LogoSelect::ID_ICON_NEXT));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(game.Press("LogoSelect", LogoSelect::ID_FONT_NEXT));
    ASSERT_TRUE(game.Press("LogoSelect", 2));  // the colours' buttons have their numbers for ids
    ASSERT_TRUE(game.Press("LogoSelect", LogoSelect::ID_NAME, "EditWidget"));
    game.Type("Potters1");
    game.Key("BackSpace");
    EXPECT_TRUE(game.Holds("LogoSelect", LogoSelect::ID_NAME, "Potters"));
    game.Move(600, 600);
    // The name's caret blinks: its place is left out (the field's text is held above).
    EXPECT_EQ(game.Still(kFolder + "company-after.png", {{630, 212, 12, 36}}), "");
    ASSERT_TRUE(game.Press("LogoSelect", LogoSelect::ID_OK));
    EXPECT_TRUE(game.Gone("LogoSelect"));
    EXPECT_EQ(game.WaitFor(kFolder + "main-menu-developer.png", {kStartPointer}), "") << game.ErrorOutput();

    Quor::PlayerProfile saved;
    ASSERT_TRUE(Eventually([&] { return ReadSlot0(home, saved) && saved.logo.logoIndex == 2; }, kLimit)) << game.ErrorOutput();
    EXPECT_EQ(saved.logo.secondIndex, 1);
    EXPECT_EQ(saved.logo.fontIndex, 3);
    EXPECT_EQ(saved.logo.fontName, "FONT_S14");
    EXPECT_EQ(saved.logo.colorIndex, 2);
    EXPECT_EQ((std::vector<int>{saved.logo.red, saved.logo.green, saved.logo.blue}), (std::vector<int>{255, 239, 24}));
    EXPECT_EQ(saved.logo.companyName, "Potters");
    game.End();
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
}
#endif
