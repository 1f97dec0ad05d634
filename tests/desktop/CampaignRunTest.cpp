// The campaign of the sample content played to its end, headless, by a player who follows the
// quests (CampaignWalker) on the real screens: from a new profile, after the tutorial's "Skip
// All" or after the tutorial played through (TutorialWalker), every quest must finish, money must
// never stop the next step, the game-over rescue must never open, and the campaign must last
// 100-300 game days. Every kind of production mini-game is played with the mouse, and the
// tutorial pages a reward opens after the tutorial are read through back to the game. The walk prints the day and money at
// the end of each quest and what the player did; docs/campaign.md keeps that table.
// While the desktop tests record the texts the game draws, the screens the player looks at before
// acting are drawn (each dialog, reward and page; each place the first times in a country) and
// their texts judged by the contrast check with the rest.
#include "app/QuorAppBase.h"
#include "game/shell/GameApp.h"
#include "game/shell/PlayerProfile.h"
#include "game/world/GamePhase.h"
#include "platform/Window.h"
#include "resources/PakInterface.h"
#include "tests/desktop/CampaignWalker.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/HeadlessGame.h"
#include "tests/desktop/TutorialWalker.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

namespace fs = std::filesystem;
using namespace xdesk;

std::vector<std::string> Lines(const std::string& path, const std::string& word)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(word + " ", 0) == 0)
            out.push_back(line.substr(word.size() + 1));
    return out;
}

// A new player who plays the tutorial (TutorialWalker) or skips it, then follows the campaign
// to its end: every quest finishes, nothing stops the walk, 100-300 game days.
void WalkTheCampaign(bool playTutorial)
{
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(RunInChild([&] {
        quortest::TempDir home;
        fs::create_directories(home.Path() / "config");
        Quor::PlayerProfile player = NewPlayer("Ada");
        player.tutorialStep = 0;
        WriteProfiles(home.Path().string(), player);
        std::ofstream out(report, std::ios::trunc);
        auto* game = new HeadlessGame(home.Path().string(), "campaign");
        // The screens the walk meets are drawn as it looks at them, and their texts recorded for
        // the contrast check.
        if (const std::string watch = TextWatchFile(); !watch.empty() && !game->WatchTexts(watch))
            out << "problem the text record " << watch << " cannot be written\n";
        game->Init();
        const auto window = static_cast<plat::WindowId>(reinterpret_cast<uintptr_t>(game->mHWnd));
        auto send = [window](uint32_t message, uint32_t wParam, int x, int y) {
            Quor::QuorAppBase::WindowProc(window, message, wParam, plat::MakeLParam(x, y));
        };
        TutorialWalker tutorial(*game, send);
        bool tutorialOver = !playTutorial;
        CampaignWalker walker(*game, send);
        walker.mLook = [game] { game->Look(); };
        bool closing = false;
        game->mOnUpdate = [&](Quor::GameApp& g) {
            if (g.mUpdateCount == 1)
                send(plat::WM_ACTIVATEAPP, 1, 0, 0);
            if (!tutorialOver) {
                tutorialOver = !tutorial.Act();
                if (!tutorialOver)
                    return;
                for (const std::string& problem : tutorial.mProblems)
                    out << "problem tutorial: " << problem << '\n';
                out << "tutorial-end " << g.GetCurrentProfile().day << ' ' << g.GetCurrentProfile().money << '\n';
            }
            if (!closing && (!walker.Act() || g.mUpdateCount > 3000000)) {
                closing = true;
                send(plat::WM_CLOSE, 0, 0, 0);
            }
        };
        game->Start();
        for (const CampaignWalker::Finished& f : walker.mFinished)
            out << "quest " << f.quest << ' ' << f.day << ' ' << f.money << '\n';
        const CampaignWalker::Counts& c = walker.mCounts;
        out << "count talks " << c.talks << " clicks " << c.clicks << " trips " << c.trips << " travel-days " << c.travelDays
            << " purchases " << c.purchases << " sales " << c.sales << " production-days " << c.productionDays << " mini-games "
            << c.miniGames << " machine " << c.machineGames << " shaping " << c.shapingGames << " glazing " << c.glazeGames
            << " moves " << c.moves << " tutor-pages " << c.tutorPages << " blueprints " << c.blueprints << " factories " << c.factoriesBought << " lowest-money " << walker.mLowestMoney << " updates "
            << game->mUpdateCount << " screens-drawn " << game->mDrawings << '\n';
        out << "met " << c.machineGames << ' ' << c.shapingGames << ' ' << c.glazeGames << ' ' << c.tutorPages << '\n';
        for (const std::string& problem : walker.mProblems)
            out << "problem " << problem << '\n';
        delete game;
        return 0;
    }, 900s), 0);

    const std::vector<std::string> quests = Lines(report, "quest");
    for (const std::string& line : Lines(report, "tutorial-end"))
        std::printf("after the tutorial: day and money %s\n", line.c_str());
    std::printf("quest day money\n");
    for (const std::string& line : quests)
        std::printf("%s\n", line.c_str());
    for (const std::string& line : Lines(report, "count"))
        std::printf("%s\n", line.c_str());
    EXPECT_EQ(Lines(report, "problem"), std::vector<std::string>{});
    // Each production mini-game was played on its screen, and the two pages of the reward that
    // explains the first factory abroad were read.
    const std::vector<std::string> met = Lines(report, "met");
    ASSERT_EQ(met.size(), 1u);
    std::istringstream kinds(met[0]);
    int machine = 0, shaping = 0, glazing = 0, pages = 0;
    kinds >> machine >> shaping >> glazing >> pages;
    EXPECT_GT(machine, 0);
    EXPECT_GT(shaping, 0);
    EXPECT_GT(glazing, 0);
    EXPECT_EQ(pages, 2);
    ASSERT_FALSE(quests.empty());
    // Every quest but the tutorial's four, the last one closing the story.
    const std::string properties = std::string(QUOR_TEST_DATA_DIR) + "/../../content/properties/";
    const std::string text = ReadText(properties + "DataQuest_0.xml") + ReadText(properties + "DataQuest_1.xml");
    size_t count = 0;
    for (size_t at = text.find("<Data Id=\""); at != std::string::npos; at = text.find("<Data Id=\"", at + 1))
        count += std::stoi(text.substr(at + 10)) > 4;
    EXPECT_EQ(quests.size(), count);
    const int lastDay = std::stoi(quests.back().substr(quests.back().find(' ') + 1));
    EXPECT_GE(lastDay, 100);
    EXPECT_LE(lastDay, 300);
}

} // namespace

TEST(CampaignRun, AfterSkipAllEveryQuestIsFollowedToTheFinale)
{
    WalkTheCampaign(false);
}

TEST(CampaignRun, AfterThePlayedTutorialEveryQuestIsFollowedToTheFinale)
{
    WalkTheCampaign(true);
}

#endif
