// The campaign of the sample content played to its end, headless, by a player who follows the
// quests (CampaignWalker) on the real screens and acts only through the mouse and keys: from a new
// profile, after the tutorial's "Skip All" or after the tutorial played through (TutorialWalker),
// every quest must finish, money must never stop the next step, the game-over rescue must never
// open, and the campaign must last 100-300 game days. The same walk over content whose quest no
// longer hands over a recipe the campaign needs must stop, saying where the player is stuck. Every kind of production mini-game is played with the mouse, and the
// tutorial pages a reward opens after the tutorial are read through back to the game. The walk prints the day and money at
// the end of each quest and what the player did, and fails where the record the docs keep of it
// (docs/campaign-walk.tsv, docs/campaign-walk-tutorial.tsv) tells otherwise.
// While the desktop tests record the texts the game draws, the screens the player looks at before
// acting are drawn (each dialog, reward and page; each place the first times in a country) and
// their texts judged by the contrast check with the rest.
#include "app/QuorAppBase.h"
#include "game/shell/GameApp.h"
#include "game/quests/TutorialQuests.h"
#include "game/shell/PlayerProfile.h"
#include "game/world/GamePhase.h"
#include "platform/Window.h"
#include "resources/PakInterface.h"
#include "tests/desktop/CampaignWalker.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/HeadlessGame.h"
#include "tests/desktop/TutorialWalker.h"
#include "tests/support/TestSupport.h"
#include "tools/pak/PakFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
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

const std::string kProperties = std::string(QUOR_TEST_DATA_DIR) + "/../../content/properties/";
const std::string kDocs = std::string(QUOR_TEST_DATA_DIR) + "/../../docs/";

// A whole walk's record as the docs keep it (docs/campaign-walk.tsv after "Skip All",
// docs/campaign-walk-tutorial.tsv after the played tutorial), from the walk's report: the day and
// money after the tutorial and after each quest ("QUEST DAY MONEY"), what the player did and the
// games' results; not the game's updates and drawings, which vary between runs.
std::vector<std::string> Record(const std::string& report)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(report, "tutorial-end"))
        out.push_back("tutorial-end " + line);
    for (const std::string& line : Lines(report, "quest"))
        out.push_back(line);
    for (std::string line : Lines(report, "count"))
        out.push_back("count " + line.substr(0, line.find(" updates ")));
    for (const std::string& line : Lines(report, "results"))
        out.push_back("results " + line);
    return out;
}

// The lines of a record kept in the docs, its '#' comments left out.
std::vector<std::string> KeptRecord(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            out.push_back(line);
    return out;
}

// Whether a quest asks for stars: a production or a delivery that names a shape or glaze level
// above the first star, which every recipe has from the start.
bool AsksForStars(const Quor::QuestRecord& quest)
{
    for (const Quor::QuestEntry& t : quest.Target) {
        const size_t at = t.Type == 1 ? 1 : t.Type == 4 ? 3 : 0;
        if (at != 0 && t.Prop.size() > at + 1 && (t.Prop[at] >= 2 || t.Prop[at + 1] >= 2))
            return true;
    }
    return false;
}

// A new player who plays the tutorial (TutorialWalker) or skips it, then follows the campaign as
// far as it goes; the report (one line per finished quest, the counts, the problems) is written to
// `report`. An `overlay` archive is opened over the game's own, its files winning. With
// `carefulStarQuests` above 0 the player is a careful one (CampaignWalker::mCareful), and the walk
// ends once that many quests asking for stars are finished.
void Walk(bool playTutorial, const std::string& report, const std::string& overlay = "", int carefulStarQuests = 0)
{
    ASSERT_EQ(RunInChild([&] {
        quortest::TempDir home;
        fs::create_directories(home.Path() / "config");
        Quor::PlayerProfile player = NewPlayer("Ada");
        player.tutorialStep = 0;
        WriteProfiles(home.Path().string(), player);
        std::ofstream out(report, std::ios::trunc);
        auto* game = new HeadlessGame(home.Path().string(), "campaign");
        if (!overlay.empty() && !Quor::GetPakInterface()->AddPakFile(overlay))
            out << "problem the archive " << overlay << " cannot be opened\n";
        // The screens the walk meets are drawn as it looks at them, and their texts recorded for
        // the contrast check.
        if (const std::string watch = TextWatchFile(); !watch.empty() && !game->WatchTexts(watch))
            out << "problem the text record " << watch << " cannot be written\n";
        game->Init();
        const Send send = WindowSend(*game);
        TutorialWalker tutorial(*game, send);
        bool tutorialOver = !playTutorial;
        CampaignWalker walker(*game, send);
        walker.mLook = [game] { game->Look(); };
        walker.mCareful = walker.mCareful || carefulStarQuests > 0;
        auto starQuestsFinished = [&] {
            return std::count_if(walker.mFinished.begin(), walker.mFinished.end(), [&](const CampaignWalker::Finished& f) {
                auto quest = game->questTable.find(f.quest);
                return quest != game->questTable.end() && AsksForStars(quest->second);
            });
        };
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
                if (!tutorial.mProblems.empty()) {
                    // The campaign cannot begin where the tutorial stopped.
                    closing = true;
                    send(plat::WM_CLOSE, 0, 0, 0);
                    return;
                }
                out << "tutorial-end " << g.GetCurrentProfile().day << ' ' << g.GetCurrentProfile().money << '\n';
                walker.Heard(tutorial.mLastPage);
            }
            if (!closing && (!walker.Act() || g.mUpdateCount > 3000000 ||
                             (carefulStarQuests > 0 && starQuestsFinished() >= carefulStarQuests))) {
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
            << " moves " << c.moves << " tutor-pages " << c.tutorPages << " blueprints " << c.blueprints << " factories " << c.factoriesBought
            << " keys " << walker.Keys() << " lowest-money " << walker.mLowestMoney << " updates "
            << game->mUpdateCount << " screens-drawn " << game->mDrawings << '\n';
        const char* const kinds[] = {"machine-rates", "shaping-stars", "glaze-stars"};
        for (int kind = 0; kind < 3; ++kind) {
            out << "results " << kinds[kind];
            for (auto [result, games] : c.results[kind])
                out << ' ' << result << 'x' << games;
            out << '\n';
        }
        out << "met " << c.machineGames << ' ' << c.shapingGames << ' ' << c.glazeGames << ' ' << c.tutorPages << '\n';
        for (const CampaignWalker::Counts::Careful& k : c.careful)
            out << "careful " << (k.game == 0 ? "machine" : k.game == 1 ? "shaping" : "glazing") << " asked " << k.asked << " reached "
                << k.reached << " done " << k.done << " try " << k.tryNo << " seconds " << k.updates / 100 << " aim-at "
                << (k.aimAt < 0 ? -1 : k.aimAt / 100) << (k.game == 0 ? " rows-left " : k.game == 1 ? " clock-left " : " chances-left ")
                << (k.game == 1 && k.leftAtAim >= 0 ? k.leftAtAim / 100 : k.leftAtAim) << " look " << k.look << " for "
                << k.line << '\n';
        for (const std::string& problem : walker.mProblems)
            out << "problem " << problem << '\n';
        delete game;
        return 0;
    }, 1500s), 0);
}

// A new player who plays the tutorial (TutorialWalker) or skips it, then follows the campaign
// to its end: every quest finishes, nothing stops the walk, 100-300 game days.
void WalkTheCampaign(bool playTutorial)
{
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    const auto start = std::chrono::steady_clock::now();
    Walk(playTutorial, report);
    std::printf("the walk took %.0f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const std::vector<std::string> quests = Lines(report, "quest");
    for (const std::string& line : Lines(report, "tutorial-end"))
        std::printf("after the tutorial: day and money %s\n", line.c_str());
    std::printf("quest day money\n");
    for (const std::string& line : quests)
        std::printf("%s\n", line.c_str());
    for (const std::string& line : Lines(report, "count"))
        std::printf("%s\n", line.c_str());
    for (const std::string& line : Lines(report, "results"))
        std::printf("results (result x games) %s\n", line.c_str());
    for (const std::string& line : Lines(report, "careful"))
        std::printf("careful %s\n", line.c_str());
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
    // Every quest but the tutorial's, the last one closing the story.
    const std::string text = ReadText(kProperties + "DataQuest_0.xml") + ReadText(kProperties + "DataQuest_1.xml");
    size_t count = 0;
    for (size_t at = text.find("<Data Id=\""); at != std::string::npos; at = text.find("<Data Id=\"", at + 1))
        count += !Quor::IsTutorialQuest(std::stoi(text.substr(at + 10)));
    EXPECT_EQ(quests.size(), count);
    const int lastDay = std::stoi(quests.back().substr(quests.back().find(' ') + 1));
    EXPECT_GE(lastDay, 100);
    EXPECT_LE(lastDay, 300);
    // The docs tell this walk as it went (their figures, table and picture are made from the
    // record by tools/remake-campaign-docs.sh, which sets QUOR_CAMPAIGN_WALK_RECORD to have the
    // walk write its record there instead).
    const std::vector<std::string> record = Record(report);
    const std::string kept = kDocs + (playTutorial ? "campaign-walk-tutorial.tsv" : "campaign-walk.tsv");
    if (const char* to = std::getenv("QUOR_CAMPAIGN_WALK_RECORD"); to != nullptr && *to != '\0') {
        std::ofstream out(to, std::ios::trunc);
        for (const std::string& line : record)
            out << line << '\n';
        ASSERT_TRUE(out.good()) << to;
        return;
    }
    // A careful player's walk (QUOR_CAREFUL_PLAYER, walked by hand) is not the walk the docs keep.
    if (const char* careful = std::getenv("QUOR_CAREFUL_PLAYER"); careful != nullptr && *careful != '\0' &&
                                                                   std::string(careful) != "0") {
        std::printf("a careful player's walk: not compared with %s\n", kept.c_str());
        return;
    }
    const std::vector<std::string> docs = KeptRecord(kept);
    ASSERT_FALSE(docs.empty()) << kept << " holds no record";
    for (size_t at = 0; at < std::max(record.size(), docs.size()); ++at) {
        const std::string walked = at < record.size() ? record[at] : "(nothing)";
        const std::string told = at < docs.size() ? docs[at] : "(nothing)";
        ASSERT_EQ(walked, told) << "the walk differs from " << kept << " from its line " << at + 1
                                << " of the record on: make the docs again with tools/remake-campaign-docs.sh";
    }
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

// A careful newcomer, who takes 5 s to find each tile to place in Refine Shaping and each bowl to
// open in Glaze Selection, and looks 1.5 s at the Production Machine's chute before each pick,
// earns the rates and stars that the first two quests asking for stars ask (the Sunrise Bowls' 3
// a day among them), each within two games (the walker stops the walk where a second game falls
// short); the walk ends there. What each game took is printed: the rows ordered, puzzles solved
// or pieces glazed, the rate or stars, the seconds from its start, when the aim was won and what
// was left of the rows, the clock or the chances then, and the updates a pick of the machine was
// looked at. That pace is the test's premise: a walk that picks much faster than a careful person
// proves nothing of one, and one far slower is not the newcomer either.
TEST(CampaignRun, ACarefulNewcomerEarnsTheFirstStarsAskedWithinTwoGames)
{
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    Walk(true, report, "", 2);
    for (const std::string& line : Lines(report, "quest"))
        std::printf("quest day money %s\n", line.c_str());
    const std::vector<std::string> careful = Lines(report, "careful");
    for (const std::string& line : careful)
        std::printf("careful %s\n", line.c_str());
    for (const std::string& line : Lines(report, "results"))
        std::printf("results (result x games) %s\n", line.c_str());
    EXPECT_EQ(Lines(report, "problem"), std::vector<std::string>{});
    // The rates and stars were won in play, and each line's last game of each kind reached what
    // it asked.
    ASSERT_FALSE(careful.empty());
    // A careful person looks at the chute 1.5 s before each pick; a game's picks, by their
    // median, looked at from 1.5 s to 3 s, in updates of 10 ms.
    constexpr int kCarefulLookLeast = 150, kCarefulLookMost = 300;
    int machineGames = 0;
    std::map<std::string, std::pair<int, int>> last;  // the line and game -> rate or stars asked, reached
    for (const std::string& line : careful) {
        std::istringstream in(line);
        std::string game, word;
        int asked = 0, reached = 0;
        in >> game >> word >> asked >> word >> reached;
        ASSERT_EQ(word, "reached") << line;
        if (game == "machine") {
            const size_t at = line.find(" look ");
            ASSERT_NE(at, std::string::npos) << line;
            const int look = std::stoi(line.substr(at + 6));
            ASSERT_GE(look, kCarefulLookLeast) << "a hastier pace than a careful person's: " << line;
            ASSERT_LE(look, kCarefulLookMost) << "a far slower pace than a careful person's: " << line;
            ++machineGames;
        }
        last[game + line.substr(line.find(" for "))] = {asked, reached};
    }
    ASSERT_GT(machineGames, 0);
    for (const auto& [line, stars] : last)
        EXPECT_GE(stars.second, stars.first) << line;
}

namespace {

// An archive of these files (name in the archive, contents) written to `path`, to be laid over
// the game's own.
void WriteOverlay(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<paktool::PakEntry> entries;
    for (const auto& [name, text] : files)
        entries.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
    std::vector<uint8_t> pak;
    std::string error;
    ASSERT_TRUE(paktool::BuildPak(entries, Quor::GameApp::kArchivePassword, pak, error)) << error;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pak.data()), std::streamsize(pak.size()));
    ASSERT_TRUE(out.good());
}

// The walk over content changed by an overlay: the problems it stopped with, and the quests it
// finished.
struct Stopped {
    std::vector<std::string> problems;
    std::vector<int> finished;
};

Stopped WalkOver(bool playTutorial, const std::vector<std::pair<std::string, std::string>>& files)
{
    quortest::TempDir dir;
    const std::string overlay = dir.File("overlay.pak");
    WriteOverlay(overlay, files);
    const std::string report = dir.File("report.txt");
    const auto start = std::chrono::steady_clock::now();
    Walk(playTutorial, report, overlay);
    std::printf("the walk took %.0f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    Stopped stopped;
    stopped.problems = Lines(report, "problem");
    for (const std::string& line : stopped.problems)
        std::printf("problem %s\n", line.c_str());
    for (const std::string& line : Lines(report, "quest"))
        stopped.finished.push_back(std::stoi(line));
    return stopped;
}

// The text with every `from` between `begin` and the first `end` after it replaced by `to`.
std::string ReplaceWithin(const std::string& text, const std::string& begin, const std::string& end, const std::string& from,
                          const std::string& to)
{
    std::string out = text;
    const size_t first = out.find(begin);
    if (first == std::string::npos)
        return out;
    size_t last = out.find(end, first);
    for (size_t at = out.find(from, first); at != std::string::npos && at < last; at = out.find(from, at + to.size())) {
        out.replace(at, from.size(), to);
        last = last + to.size() - from.size();
    }
    return out;
}

} // namespace

// The Rhine fair (quest 14) no longer hands over the recipe of the Rhine Plate (product 6) that it
// and a later quest ask to be made: the chooser of a factory lists only the recipes owned, so the
// walk must stop there, at the factory, and say so, with no quest after it finished.
TEST(CampaignRun, AWalkOverContentWithoutANeededRecipeStopsWhereThePlayerIsStuck)
{
    const std::string quests = ReadText(kProperties + "DataQuest_0.xml");
    std::string broken = quests;
    const size_t fair = quests.find("<Data Id=\"14\"");
    const size_t end = quests.find("</Quest>", fair);
    ASSERT_NE(end, std::string::npos);
    for (size_t at = quests.find("<Reward Type=\"4\"", fair); at < end; at = quests.find("<Reward Type=\"4\"", at + 1)) {
        const size_t close = quests.find("</Reward>", at);
        if (quests.compare(close - 14, 14, "<Prop>6</Prop>") == 0) {
            broken.erase(at, close + 9 - at);
            break;
        }
    }
    ASSERT_NE(broken, quests) << "quest 14 no longer hands over recipe 6: the case needs another recipe";
    const Stopped stopped = WalkOver(false, {{"properties\\DataQuest_0.xml", broken}});
    ASSERT_EQ(stopped.problems.size(), 1u);
    EXPECT_NE(stopped.problems[0].find("stuck at the factory in "), std::string::npos);
    EXPECT_NE(stopped.problems[0].find("blueprint chooser"), std::string::npos);
    EXPECT_NE(stopped.problems[0].find("quest \"The Rhine fair\": Sell 20 Rhine Plates in one sale"), std::string::npos);
    EXPECT_EQ(std::count(stopped.finished.begin(), stopped.finished.end(), 14), 0);
    EXPECT_EQ(std::count(stopped.finished.begin(), stopped.finished.end(), 13), 1);
}

namespace {

// A campaign a player could not follow, though its data hold together.
struct Case {
    std::string what;
    std::string file, text;
    int stuck;  // the quest that must not finish; the one before it must
    std::vector<std::string> said;  // what the problem must quote
    std::vector<std::string> saidInTheTutorial;  // when the played tutorial stops before the campaign
    std::string before = {};  // the file as the content has it
};

std::vector<Case> MakeCases()
{
    const std::string quests = ReadText(kProperties + "DataQuest_0.xml");
    const std::string tuning = ReadText(kProperties + "DataMG.xml");
    const std::string materials = ReadText(kProperties + "DataSource.xml");
    const std::vector<Case> cases = {
        // Greta Vogel moved in the data from Germany's cellar (20) to England's (10), her lines
        // still sending the player to Germany.
        {"a giver moved in the data only", "properties\\DataQuest_0.xml",
         ReplaceWithin(quests, "<Data Id=\"16\"", "</Quest>", "<Prop>20</Prop><Prop>27</Prop>", "<Prop>10</Prop><Prop>27</Prop>"),
         16,
         {"quest \"Bowls for the inn\"", "Greta Vogel: Germany, Cellar"},
         {}},
        // Old Sam wants 13 Sunrise Plates while the lines and his words say 10.
        {"an amount that disagrees with its texts", "properties\\DataQuest_0.xml",
         ReplaceWithin(quests, "<Data Id=\"5\"", "</Quest>", "<Prop>1</Prop><Prop>1</Prop><Prop>1</Prop><Prop>10</Prop>",
                       "<Prop>1</Prop><Prop>1</Prop><Prop>1</Prop><Prop>13</Prop>"),
         5,
         {"quest \"Plates for Old Sam\"", "Have 10 Sunrise Plates to hand over"},
         {}},
        // Each glaze shows for one update before its cover is down.
        {"glazes shown for one frame", "properties\\DataMG.xml",
         ReplaceWithin(ReplaceWithin(ReplaceWithin(tuning, "<MG", "/>", "m6Prepare=\"3.0\"", "m6Prepare=\"0.01\""), "<MG", "/>",
                                     "m5TimeDropBowl=\"2.0\"", "m5TimeDropBowl=\"0.01\""),
                       "<MG", "/>", "m5TimeDropBowlLvMulti=\"0.3\"", "m5TimeDropBowlLvMulti=\"0\""),
         0,
         {"Glaze Selection", "long enough to be seen", "quest \"Glazes for the professor\""},
         {"tutorial: step ", "Glaze Selection", "long enough to be seen"}},
        // Mr. Hartley's Sunrise Bowls (made first here) asked at 24 a day while the lines say 3:
        // the machine is played for the 3 the screen asks, and the talk cannot end the step.
        {"a rate raised in the data only", "properties\\DataQuest_0.xml",
         ReplaceWithin(quests, "<Data Id=\"9\"", "</Quest>", "<Prop>0</Prop><Prop>2</Prop><Prop>3</Prop>",
                       "<Prop>0</Prop><Prop>2</Prop><Prop>24</Prop>"),
         9,
         {"quest \"A better Sunrise Bowl\"", "the tab still says \"Factory in England: Sunrise Bowls, 3 a day, 2 stars shape\""},
         {}},
        // The Riviera Vases asked with a glaze of 3 stars while the lines say 2: Glaze Selection
        // is played to the 2 stars the screen asks, and the vases are not taken.
        {"glaze stars raised in the data only", "properties\\DataQuest_0.xml",
         ReplaceWithin(quests, "<Data Id=\"28\"", "</Quest>", "<Prop>65</Prop><Prop>1</Prop><Prop>2</Prop>",
                       "<Prop>65</Prop><Prop>1</Prop><Prop>3</Prop>"),
         28,
         {"quest \"The Riviera set\"", "the tab still says \"Have 15 Riviera Vases, 2 stars glaze, to hand over\""},
         {}},
        // Red Clay, first needed for the Sunrise Bowls of quest 9, at a price no purse holds.
        {"a price too high to pay", "properties\\DataSource.xml",
         ReplaceWithin(materials, "<Source Id=\"2\"", "/>", "Price=\"6\"", "Price=\"90000\""),
         9,
         {"cannot be paid", "(quest \"A better Sunrise Bowl\": Factory in England: Sunrise Bowls, 3 a day, 2 stars shape)"},
         {}},
    };
    std::vector<Case> made = cases;
    for (Case& c : made)
        c.before = c.file == "properties\\DataMG.xml" ? tuning : c.file == "properties\\DataSource.xml" ? materials : quests;
    return made;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = MakeCases();
    return cases;
}

// Each case walked after the tutorial skipped (false) and after it played (true), each walk a test
// of its own, so that the walks run side by side.
class AWalkOverContentThatSaysOtherThanItDoes : public ::testing::TestWithParam<std::tuple<size_t, bool>> {};

} // namespace

// Campaigns a player could not follow, though their data hold together: the walk, which goes by
// what the screens say, must stop at the quest, naming it and quoting the screen, after the
// tutorial skipped and after it played.
TEST_P(AWalkOverContentThatSaysOtherThanItDoes, StopsAtTheQuest)
{
    const auto [index, playTutorial] = GetParam();
    ASSERT_LT(index, Cases().size());
    const Case& c = Cases()[index];
    ASSERT_NE(c.text, c.before) << c.what << ": the content changed, the case needs mending";
    SCOPED_TRACE(c.what + (playTutorial ? ", the tutorial played" : ", the tutorial skipped"));
    const Stopped stopped = WalkOver(playTutorial, {{c.file, c.text}});
    ASSERT_EQ(stopped.problems.size(), 1u);
    for (const std::string& said : playTutorial && !c.saidInTheTutorial.empty() ? c.saidInTheTutorial : c.said)
        EXPECT_NE(stopped.problems[0].find(said), std::string::npos) << said;
    if (c.stuck > 0) {
        EXPECT_EQ(std::count(stopped.finished.begin(), stopped.finished.end(), c.stuck), 0);
        EXPECT_EQ(std::count(stopped.finished.begin(), stopped.finished.end(), c.stuck == 5 ? 5 : c.stuck - 1),
                  c.stuck == 5 ? 0 : 1);
    }
}

// The tests are named after the case, in words run together, and the tutorial.
INSTANTIATE_TEST_SUITE_P(CampaignRun, AWalkOverContentThatSaysOtherThanItDoes,
                         ::testing::Combine(::testing::Range<size_t>(0, Cases().size()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, bool>>& info) {
                             std::string name;
                             bool up = true;
                             for (const char ch : Cases()[std::get<0>(info.param)].what) {
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += up ? char(std::toupper(static_cast<unsigned char>(ch))) : ch;
                                 up = !std::isalnum(static_cast<unsigned char>(ch));
                             }
                             return name + (std::get<1>(info.param) ? "_AfterThePlayedTutorial" : "_AfterSkipAll");
                         });

#endif
