// The whole tutorial of the sample content, from a new player's first game to its end, played by
// a player who does what each text says (TutorialWalker) on the real screens, headless, while the
// game records a demo. Every step's named control must lie inside the step's open rectangle and
// be reachable there; the tutorial must end (step -999) and be saved so when the player leaves
// for the main menu.
// A walk recorded once is kept with its facts (tests/data/desktop/tutorial/walk.dmo and
// walk.txt): played back without a display, the demo meets the same steps with the same money,
// stock and quests, and leaves the same save. QUOR_UPDATE_GOLDEN=1 stores a new recording.
#include "app/QuorAppBase.h"
#include "game/minigames/MgGlaze.h"
#include "game/quests/TutorFrame.h"
#include "game/shell/PlayerProfile.h"
#include "game/world/GamePhase.h"
#include "platform/Window.h"
#include "resources/PakInterface.h"
#include "tests/desktop/DemoPlayback.h"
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
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

namespace fs = std::filesystem;
using namespace xdesk;

const std::string kDemo = "desktop/tutorial/walk.dmo";
const std::string kFacts = "desktop/tutorial/walk.txt";

bool Updating()
{
    return std::getenv("QUOR_UPDATE_GOLDEN") != nullptr;
}

// " stock <product:r1:r2:n ...> materials <id:n ...>": the goods a profile holds.
void StockAndMaterials(std::ostringstream& s, const Quor::PlayerProfile& p)
{
    s << " stock";
    for (const Quor::StockItem& item : p.stock)
        s << ' ' << item.productId << ':' << item.rating1 << ':' << item.rating2 << ':' << item.quantity;
    s << " materials";
    for (const auto& [id, count] : p.materials)
        if (count != 0)
            s << ' ' << id << ':' << count;
}

// What the game holds when a step shows: one line, "step <id> money <$> stock <product:r1:r2:n ...>
// materials <id:n ...> quests <id:finished:targets ...>".
std::string Facts(Quor::GameApp& game, int step)
{
    const Quor::PlayerProfile& p = game.GetCurrentProfile();
    std::ostringstream s;
    s << "step " << step << " money " << p.money;
    StockAndMaterials(s, p);
    s << " quests";
    for (const auto& [id, quest] : p.quests) {
        s << ' ' << id << ':' << int(quest.finished) << ':';
        for (const auto& [target, done] : quest.targets)
            s << int(done);
    }
    return s.str();
}

// What a save holds when the tutorial is over: "day <d> money <$> stock <product:r1:r2:n ...>
// materials <id:n ...> awards <id ...>".
std::string SaveFacts(const Quor::PlayerProfile& p)
{
    std::ostringstream s;
    s << "day " << p.day << " money " << p.money;
    StockAndMaterials(s, p);
    s << " awards";
    for (const auto& [id, earned] : p.awards)
        if (earned)
            s << ' ' << id;
    return s.str();
}

// The step on the screen now, or -1000 when no tutorial frame shows one.
int ShownStep(Quor::GameApp& game)
{
    auto* phase = dynamic_cast<Quor::GamePhase*>(game.screens[Quor::SCREEN_GAME]);
    auto* frame = phase ? dynamic_cast<Quor::TutorFrame*>(phase->mPanels[Quor::PANEL_TUTOR]) : nullptr;
    return frame && !frame->IsClosed() ? frame->mStepId : -1000;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& word)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(word + " ", 0) == 0)
            out.push_back(line.substr(word.size() + 1));
    return out;
}

// A new player at the tutorial's first step, written below `home`.
void NewGame(const std::string& home)
{
    fs::create_directories(home + "/config");
    Quor::PlayerProfile player = NewPlayer("Ada");
    player.tutorialStep = 0;
    WriteProfiles(home, player);
}

// The walk in a child process: the walker's findings, the facts at every step and the save's
// tutorial step go to `report`, one line each. A seed other than 0 makes the walker an explorer.
int Walk(const std::string& demo, const std::string& report, uint32_t seed = 0,
         const std::map<int, int>& wrongAmounts = {}, bool worstMachine = false, bool spendAll = false,
         const std::map<int, std::vector<std::string>>& keyRoads = {}, bool idleLessons = false,
         bool clicksOnTheTrain = false)
{
    return RunInChild([&] {
        quortest::TempDir home;
        NewGame(home.Path().string());
        std::ofstream out(report, std::ios::trunc);
        if (seed != 0) {
            // The explorer first closes the window at a step drawn from its seed, as a player who
            // gives up for the day, and starts the game again.
            auto* game = new HeadlessGame(home.Path().string(), "walk", demo + ".first");
            game->Init();
            const Send send = WindowSend(*game);
            TutorialWalker walker(*game, send);
            walker.Explore(seed * 7 + 1);
            const int stopAt = 3 + int(seed % 60);
            int shown = -1000;
            int steps = 0;
            bool closing = false;
            game->mOnUpdate = [&](Quor::GameApp& g) {
                if (g.mUpdateCount == 1)
                    send(plat::WM_ACTIVATEAPP, 1, 0, 0);
                if (const int step = ShownStep(g); step != shown && step != -1000) {
                    shown = step;
                    if (++steps == 1)
                        out << "first " << Facts(g, step) << '\n';
                }
                if (!closing && (steps >= stopAt || !walker.Act() || g.mUpdateCount > 300000)) {
                    closing = true;
                    out << "interrupted at " << shown << '\n';
                    send(plat::WM_CLOSE, 0, 0, 0);
                }
            };
            game->Start();
            delete game;
        }
        {
            auto* game = new HeadlessGame(home.Path().string(), "walk", demo);
            game->Init();
            const Send send = WindowSend(*game);
            TutorialWalker walker(*game, send);
            if (seed != 0)
                walker.Explore(seed);
            walker.mWrongAmounts = wrongAmounts;
            walker.mKeyRoads = keyRoads;
            walker.mWorstMachine = worstMachine;
            walker.mSpendAll = spendAll;
            walker.mIdleLessons = spendAll || idleLessons;
            if (spendAll || idleLessons)
                walker.mPatience = 60000;  // the lessons' clocks run out (the shaping lesson's gives 500 s)
            int shown = -1000;
            bool closing = false;
            // While a journey's show runs, a click at every point of a grid of 40 pixels over the
            // whole window (26 x 19 points), one an update, round again when the grid is done.
            int trainClicks = 0;
            game->mOnUpdate = [&](Quor::GameApp& g) {
                // The headless window is never given the focus: the walker's player gives it.
                if (g.mUpdateCount == 1)
                    send(plat::WM_ACTIVATEAPP, 1, 0, 0);
                if (clicksOnTheTrain) {
                    auto* phase = dynamic_cast<Quor::GamePhase*>(g.screens[Quor::SCREEN_GAME]);
                    Quor::GamePanel* map = phase ? phase->mPanels[Quor::PANEL_WORLD_MAP] : nullptr;
                    if (map != nullptr && map->IsTravelRunning()) {
                        const int point = trainClicks++ % (26 * 19);
                        ClickAt(send, 20 + 40 * (point % 26), 20 + 40 * (point / 26));
                    }
                }
                if (const int step = ShownStep(g); step != shown && step != -1000) {
                    shown = step;
                    out << "facts " << Facts(g, step) << '\n';
                }
                if (!closing && (!walker.Act() || g.mUpdateCount > 300000)) {
                    closing = true;
                    send(plat::WM_CLOSE, 0, 0, 0);
                }
            };
            game->Start();
            for (const TutorialWalker::Found& f : walker.mSteps)
                out << "named " << f.step << ' ' << f.what << " at " << f.control.mX << ' ' << f.control.mY << ' '
                    << f.control.mWidth << ' ' << f.control.mHeight << " tip " << f.tip.mX << ' ' << f.tip.mY << '\n';
            for (const std::string& problem : walker.mProblems)
                out << "problem " << problem << '\n';
            for (const std::string& mistake : walker.mMistakes)
                out << "mistake " << mistake << '\n';
            for (const TutorialWalker::Cover& c : walker.mCovers)
                out << "cover " << c.step << ' ' << (c.screen.empty() ? "-" : c.screen) << ' ' << c.box.mX << ' '
                    << c.box.mY << ' ' << c.box.mWidth << ' ' << c.box.mHeight << '\n';
            for (const TutorialWalker::Banner& b : walker.mBanners) {
                out << "banner " << b.step << ' ' << b.what << ' ' << b.screen;
                for (const Quor::Rect& r : {b.area, b.box})
                    out << ' ' << r.mX << ' ' << r.mY << ' ' << r.mWidth << ' ' << r.mHeight;
                for (const Quor::Rect& r : b.pieces)
                    out << ' ' << r.mX << ' ' << r.mY << ' ' << r.mWidth << ' ' << r.mHeight;
                out << '\n';
            }
            out << "end " << game->mUpdateCount << '\n';
            if (clicksOnTheTrain)
                out << "train clicks " << trainClicks << '\n';
            out << "machine " << walker.mMachineResult << '\n';
            out << "final " << game->GetCurrentProfile().tutorialStep << '\n';
            out << "held " << SaveFacts(game->GetCurrentProfile()) << '\n';
            delete game;  // writes the demo
        }
        Quor::PlayerProfile saved;
        const bool read = ReadSlot0(home.Path().string(), saved);
        out << "saved " << (read ? saved.tutorialStep : 1) << '\n';
        if (read)
            out << "save " << SaveFacts(saved) << '\n';
        return 0;
    }, 900s);
}

} // namespace

// Every step of the sample script, walked on its real screen: the control its text names lies in
// its open rectangle and passes the step; the walk ends with the tutorial over and saved.
TEST(TutorialRun, EveryStepsControlLiesInItsOpenRectangleToTheEnd)
{
    quortest::TempDir dir;
    const std::string demo = dir.File("walk.dmo");
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(Walk(demo, report), 0);
    const std::vector<std::string> lines = ReadLines(report);
    EXPECT_EQ(Starting(lines, "problem"), std::vector<std::string>{});
    EXPECT_EQ(Starting(lines, "final"), std::vector<std::string>{std::to_string(Quor::TutorialFinished)});
    // Closed at the end, the game saved the tutorial as over, with what the tutorial leaves a
    // player who did as asked, its lessons played at a person's pace: day 2, $3730, one Sunrise
    // Cup, five White Clay, five Bone Ash, ten Iron Red and the Sunrise award.
    EXPECT_EQ(Starting(lines, "saved"), std::vector<std::string>{std::to_string(Quor::TutorialFinished)});
    EXPECT_EQ(Starting(lines, "save"),
              std::vector<std::string>{"day 2 money 3730 stock 4:1:1:1 materials 1:5 7:5 25:10 awards 0"});
    EXPECT_EQ(Starting(lines, "save"), Starting(lines, "held"));

    // Every step of the script was met, but for the branches of a mini-game's result not taken
    // and the pages a quest's reward opens later in the game.
    std::set<int> met;
    for (const std::string& line : Starting(lines, "facts"))
        met.insert(std::stoi(line.substr(5)));
    std::set<int> elsewhere{609, 610, 611, 709, 710, 711};
    const std::string properties = std::string(QUOR_TEST_DATA_DIR) + "/../../content/properties/";
    const std::string text = ReadText(properties + "DataTutor.xml");
    std::map<int, int> next;
    for (size_t at = text.find("<Tutor Id=\""); at != std::string::npos; at = text.find("<Tutor Id=\"", at + 1))
        next[std::stoi(text.substr(at + 11))] = std::stoi(text.substr(text.find("Next=\"", at) + 6));
    const std::string quests = ReadText(properties + "DataQuest_0.xml") + ReadText(properties + "DataQuest_1.xml");
    for (size_t at = quests.find("<Reward Type=\"8\""); at != std::string::npos; at = quests.find("<Reward Type=\"8\"", at + 1)) {
        const size_t second = quests.find("<Prop>", quests.find("<Prop>", at) + 1);
        for (int id = std::stoi(quests.substr(second + 6)); next.count(id) && elsewhere.insert(id).second;)
            id = next[id];
    }
    for (const auto& [id, following] : next)
        if (!elsewhere.count(id)) {
            EXPECT_TRUE(met.count(id)) << "step " << id << " was not met";
        }
    if (HasFailure())
        std::fprintf(stderr, "The walk:\n%s", ReadText(report).c_str());
    if (Updating()) {
        fs::copy_file(demo, quortest::DataFile(kDemo), fs::copy_options::overwrite_existing);
        std::ofstream facts(quortest::DataFile(kFacts), std::ios::trunc);
        for (const std::string& line : Starting(lines, "facts"))
            facts << line << '\n';
    }
}

// A newcomer's mistakes at every step, inside what the step leaves open: typing before clicking a
// field (the keys go where the focus was left), a wrong amount traded where a number is asked
// (fewer, more, none), another material's "+", a place clicked twice, a page or Next
// double-clicked, a screen closed, Enter, Escape, Tab and Backspace; then what the text asks.
// Before that the window is closed at a step drawn from the seed and the game started again.
// From every such state the tutorial can still be finished, no step is passed unseen, each step
// passes only when what it asks has happened, and the save holds what the game held. Five seeds
// draw different mistakes; each walk is the same on every run.
TEST(TutorialRun, AfterANewcomersMistakesAtEveryStepTheTutorialStillFinishes)
{
    for (uint32_t seed : {11u, 23u, 37u, 41u, 59u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        quortest::TempDir dir;
        const std::string report = dir.File("report.txt");
        ASSERT_EQ(Walk(dir.File("walk.dmo"), report, seed), 0);
        const std::vector<std::string> lines = ReadLines(report);
        EXPECT_GT(Starting(lines, "mistake").size(), 60u);
        EXPECT_EQ(Starting(lines, "problem"), std::vector<std::string>{});
        EXPECT_EQ(Starting(lines, "final"), std::vector<std::string>{std::to_string(Quor::TutorialFinished)});
        // Closed at a step and started again, the game began the tutorial afresh.
        const std::vector<std::string> facts = Starting(lines, "facts");
        EXPECT_EQ(Starting(lines, "interrupted").size(), 1u);
        ASSERT_FALSE(facts.empty());
        EXPECT_EQ(Starting(lines, "first"), std::vector<std::string>{facts.front()});
        // The save holds what the game held at the end: the second day and the Sunrise award.
        const std::vector<std::string> save = Starting(lines, "save");
        EXPECT_EQ(save, Starting(lines, "held"));
        ASSERT_EQ(save.size(), 1u);
        EXPECT_EQ(save[0].rfind("day 2 money ", 0), 0u) << save[0];
        EXPECT_EQ(save[0].substr(save[0].size() - 9), " awards 0") << save[0];
        if (HasFailure()) {
            std::fprintf(stderr, "The walk:\n%s", ReadText(report).c_str());
            return;
        }
    }
}

// A newcomer who trades a wrong amount where the text asks for a number, and nothing else wrong:
// three White Clay bought where five are asked for, or the cups sold in two batches, two and
// then what the step asks. Either way the tutorial leads on to its end.
TEST(TutorialRun, AWrongAmountWhereANumberIsAskedLeadsOnToTheEnd)
{
    const std::map<std::string, std::map<int, int>> routes = {
        {"three White Clay", {{41, 3}}},
        {"two cups, then the rest", {{58, 2}}},
    };
    for (const auto& [route, amounts] : routes) {
        SCOPED_TRACE(route);
        quortest::TempDir dir;
        const std::string report = dir.File("report.txt");
        ASSERT_EQ(Walk(dir.File("walk.dmo"), report, 0, amounts), 0);
        const std::vector<std::string> lines = ReadLines(report);
        EXPECT_EQ(Starting(lines, "problem"), std::vector<std::string>{});
        EXPECT_EQ(Starting(lines, "final"), std::vector<std::string>{std::to_string(Quor::TutorialFinished)});
        if (HasFailure())
            std::fprintf(stderr, "The walk:\n%s", ReadText(report).c_str());
    }
}

// A newcomer's keys pressed into the field that holds the focus where the step leaves it under
// its blockers, each road from a fresh game: as much as the money pays for and Enter into the Bone
// Ash field that kept the focus when the step sends the player out of the supplier; Tab, a hundred
// and Enter at the first White Clay step; Tab, as much as the money pays for and Enter at the
// second and at the Iron Red step, after
// which the five Iron Red could not be bought and a 5 typed into their emptied field would stand
// for their "+". No road spends a dollar, no step passes without what it asks, and the tutorial
// leads on to its end (where the ticket is paid, also by a player who earns no lesson's bonus).
// Were a ticket refused, the walker would click where the hidden Skip All stands: it must do
// nothing.
struct KeyRoad {
    const char* name;
    std::map<int, std::vector<std::string>> keys;
    bool idleLessons = false;  // no bonus earned in the shaping and glazing lessons
};

void PrintTo(const KeyRoad& road, std::ostream* out)
{
    *out << road.name;
}

class TutorialKeyRoad : public testing::TestWithParam<KeyRoad> {};

TEST_P(TutorialKeyRoad, KeysIntoAFieldTheStepDoesNotOpenBuyNothing)
{
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(Walk(dir.File("walk.dmo"), report, 0, {}, false, false, GetParam().keys, GetParam().idleLessons), 0);
    const std::vector<std::string> lines = ReadLines(report);
    // The keys were pressed (those left when a key passed the step, the step's own digit typed
    // into the field it opens, are not).
    EXPECT_FALSE(Starting(lines, "mistake").empty());
    EXPECT_EQ(Starting(lines, "problem"), std::vector<std::string>{});
    EXPECT_EQ(Starting(lines, "final"), std::vector<std::string>{std::to_string(Quor::TutorialFinished)});
    if (HasFailure())
        std::fprintf(stderr, "The walk:\n%s", ReadText(report).c_str());
}

INSTANTIATE_TEST_SUITE_P(TutorialRun, TutorialKeyRoad,
                         testing::Values(KeyRoad{"NumberAndEnterWhenLeavingTheSupplier", {{68, {"all", "enter"}}}},
                                         // with nothing earned after it, as the ticket would be refused
                                         KeyRoad{"NumberAndEnterWhenLeavingTheSupplierThenNoBonus", {{68, {"all", "enter"}}}, true},
                                         KeyRoad{"TabNumberAndEnterAtTheFirstWhiteClay", {{40, {"tab", "100", "enter"}}}},
                                         KeyRoad{"TabNumberAndEnterAtTheSecondWhiteClay", {{64, {"tab", "all", "enter"}}}},
                                         KeyRoad{"TabAllTheMoneyAndEnterAtIronRed", {{42, {"tab", "all", "enter"}}}}),
                         [](const testing::TestParamInfo<KeyRoad>& info) { return std::string(info.param.name); });

// A newcomer who, told to buy as much Bone Ash as they like, orders all their money pays for,
// forgetting the train to Germany that the tutorial takes next, and then earns no bonus in the
// shaping and glazing lessons (nothing moved till the clock runs out). That order is refused with
// what the ticket costs; five go through, and at the travel office the ticket is paid: the
// tutorial leads on to its end.
TEST(TutorialRun, AllTheMoneySpentBeforeTheTrainStillLeadsToTheEnd)
{
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(Walk(dir.File("walk.dmo"), report, 0, {}, false, true), 0);
    const std::vector<std::string> lines = ReadLines(report);
    EXPECT_EQ(Starting(lines, "mistake").size(), 1u);
    EXPECT_EQ(Starting(lines, "problem"), std::vector<std::string>{});
    EXPECT_EQ(Starting(lines, "final"), std::vector<std::string>{std::to_string(Quor::TutorialFinished)});
    for (const std::string& line : Starting(lines, "facts"))
        if (line.rfind("step 93 ", 0) == 0) {
            EXPECT_GE(std::stoi(line.substr(line.find("money ") + 6)), 150) << line;
        }
    if (HasFailure())
        std::fprintf(stderr, "The walk:\n%s", ReadText(report).c_str());
}

// A newcomer who clicks all over the bare map while the train runs to Germany: the tutorial's box
// is not drawn then, and nothing of it takes a click. The tutorial goes on to Frau Keller's
// hand-in and its closing pages, pays her $1000 (not the skip's $10000) and gives the Sunrise
// award.
TEST(TutorialRun, ClicksAllOverTheMapWhileTheTrainRunsLeaveTheTutorialAsItIs)
{
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(Walk(dir.File("walk.dmo"), report, 0, {}, false, false, {}, false, true), 0);
    const std::vector<std::string> lines = ReadLines(report);
    const std::vector<std::string> clicks = Starting(lines, "train");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_GE(std::stoi(clicks[0].substr(7)), 26 * 19) << "the grid was not covered once";
    EXPECT_EQ(Starting(lines, "problem"), std::vector<std::string>{});
    std::set<int> met;
    for (const std::string& line : Starting(lines, "facts"))
        met.insert(std::stoi(line.substr(5)));
    for (int step : {94, 95, 96, 1000, 1001})
        EXPECT_TRUE(met.count(step)) << "step " << step << " was not met";
    EXPECT_EQ(Starting(lines, "save"),
              std::vector<std::string>{"day 2 money 3730 stock 4:1:1:1 materials 1:5 7:5 25:10 awards 0"});
    if (HasFailure())
        std::fprintf(stderr, "The walk:\n%s", ReadText(report).c_str());
}

// A newcomer who plays the Production Machine's lesson as badly as it can be played: every row
// that comes in order put out of it, none sorted but the one the lesson's text has swapped. The
// factory then makes fewer cups a day, and the tutorial still leads on to its end: the cups made
// are enough for the sale it asks.
TEST(TutorialRun, AfterTheWorstProductionMachineResultTheTutorialStillFinishes)
{
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(Walk(dir.File("walk.dmo"), report, 0, {}, true), 0);
    const std::vector<std::string> lines = ReadLines(report);
    const std::vector<std::string> machine = Starting(lines, "machine");
    ASSERT_EQ(machine.size(), 1u);
    std::printf("the lesson's Production Machine ended with rate %s\n", machine[0].c_str());
    EXPECT_GE(std::stoi(machine[0]), 1);
    EXPECT_EQ(Starting(lines, "problem"), std::vector<std::string>{});
    EXPECT_EQ(Starting(lines, "final"), std::vector<std::string>{std::to_string(Quor::TutorialFinished)});
    if (HasFailure())
        std::fprintf(stderr, "The walk:\n%s", ReadText(report).c_str());
}

// At every step shown over a lesson's mini-game, a character's dialog or a reward's card, the
// text box covers neither the control the step opens nor what the lesson, the dialog or the card
// shows the player: the clocks, the counters, the labels, the pieces and the card itself (drawn
// over the box, it would cut the text of a step that waits on its OK; a step whose text is read
// once a lesson's bonus is taken may lie under the bonus). A lesson's banner (the ready sign, the glaze
// game's "Remember the glazes!"), where the game really drew it, lies clear of the text box, of
// the clocks, counters and labels, and of the pieces the game drew while it showed. What shows
// of every step's text box lies wholly inside the window.
TEST(TutorialRun, TheTextBoxCoversNothingALessonOrADialogShows)
{
    struct Named {
        const char* screen;
        const char* what;
        Quor::Rect area;
        bool throughout = false;  // a clock, a counter or a label, drawn for the whole game
    };
    const Named named[] = {
        {"machine", "clock", {0, 100, 170, 170}, true},
        {"machine", "level", {80, 170, 40, 26}, true},
        {"machine", "recipe strip", {563, 40, 108, 40}, true},
        {"machine", "chute", {559, 104, 110, 440}},
        {"machine", "OK", {585, 500, 112, 40}},
        {"shaping", "clock", {141, 25, 164, 164}, true},
        {"shaping", "level", {220, 60, 40, 26}, true},
        {"shaping", "model picture", {184, 254, 214, 214}},
        {"shaping", "shape level", {250, 493, 90, 20}, true},
        {"shaping", "score gauge", {198, 519, 150, 20}, true},
        {"shaping", "puzzles", {438, 286, 393, 168}},
        {"glaze", "product", {178, 86, 222, 383}},
        {"glaze", "required glazes", {186, 470, 210, 70}, true},
        {"glaze", "remaining chances", Quor::MgGlaze::ChancesArea(3), true},
        {"glaze", "here are the required glazes", {450, 285, 360, 60}},
        {"glaze", "bowls", {472, 260, 314, 209}},
        {"result", "product's name", {274, 268, 215, 30}},
        {"result", "title", {528, 268, 225, 30}},
        {"result", "stars", {530, 315, 255, 120}},
        {"result", "bonus", {438, 458, 405, 30}},
        {"result", "OK", {585, 485, 112, 55}},
        {"dialog", "portrait", {290, 190, 210, 230}},
        {"dialog", "speech", {520, 150, 320, 150}},
        {"dialog", "OK", {545, 413, 120, 48}},
        {"reward", "OK", {452, 481, 120, 48}},
        {"reward", "card", {272, 50, 480, 500}},
    };
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(Walk(dir.File("walk.dmo"), report), 0);
    auto meet = [](const Quor::Rect& a, const Quor::Rect& b) {
        const Quor::Rect both = a.Intersection(b);
        return both.mWidth > 0 && both.mHeight > 0;
    };
    std::set<std::string> banners;
    for (const std::string& line : Starting(ReadLines(report), "banner")) {
        std::istringstream in(line);
        int step = 0;
        std::string what;
        std::string screen;
        Quor::Rect area;
        Quor::Rect box;
        in >> step >> what >> screen >> area.mX >> area.mY >> area.mWidth >> area.mHeight >> box.mX >> box.mY >>
            box.mWidth >> box.mHeight;
        banners.insert(what);
        const std::string at = "step " + std::to_string(step) + ": the " + what;
        EXPECT_FALSE(meet(area, box)) << at << " and the text box meet";
        for (const Named& n : named)
            if (n.throughout && screen == n.screen) {
                EXPECT_FALSE(meet(area, n.area)) << at << " covers the " << n.what;
            }
        for (Quor::Rect piece; in >> piece.mX >> piece.mY >> piece.mWidth >> piece.mHeight;)
            EXPECT_FALSE(meet(area, piece)) << at << " covers a piece at " << piece.mX << ' ' << piece.mY;
    }
    // The glaze lesson shows both banners.
    EXPECT_EQ(banners, (std::set<std::string>{"memory-sign", "ready-sign"}));
    int checked = 0;
    int boxes = 0;
    for (const std::string& line : Starting(ReadLines(report), "cover")) {
        std::istringstream in(line);
        int step = 0;
        std::string screen;
        Quor::Rect box;
        in >> step >> screen >> box.mX >> box.mY >> box.mWidth >> box.mHeight;
        if (box.mWidth > 0) {
            ++boxes;
            EXPECT_TRUE(box.mX >= 0 && box.mY >= 0 && box.mX + box.mWidth <= 1024 && box.mY + box.mHeight <= 768)
                << "step " << step << ": the text box shows at " << box.mX << ' ' << box.mY << ' ' << box.mWidth
                << ' ' << box.mHeight << ", not wholly inside the window";
        }
        if (screen == "-" || box.mWidth <= 0)
            continue;
        ++checked;
        for (const Named& n : named)
            if (screen == n.screen) {
                EXPECT_FALSE(meet(box, n.area)) << "step " << step << ": the box covers the " << n.what;
            }
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(boxes, 70);  // the steps that wait on a reward card's OK show none
}

// The stored walk played back without a display, as fast as it goes: the same steps in the same
// order, each with the money, stock, materials and quests the recording met, to the tutorial's
// end.
TEST(TutorialRun, TheStoredWalkPlaysBackThroughEveryStep)
{
    const std::string demo = quortest::DataFile(kDemo);
    ASSERT_TRUE(fs::exists(demo)) << "record the walk with QUOR_UPDATE_GOLDEN=1";
    const std::vector<std::string> stored = ReadLines(quortest::DataFile(kFacts));
    ASSERT_FALSE(stored.empty());
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(RunInChild([&] {
        quortest::TempDir home;
        NewGame(home.Path().string());
        std::ofstream out(report, std::ios::trunc);
        int shown = -1000;
        int final = 0;
        {
            DemoPlayback game(demo, home.Path().string());
            game.mOnUpdate = [&](DemoPlayback& g) {
                if (const int step = ShownStep(g); step != shown && step != -1000) {
                    shown = step;
                    out << "facts " << Facts(g, step) << '\n';
                }
                final = g.GetCurrentProfile().tutorialStep;
            };
            game.Run();
        }
        out << "final " << final << '\n';
        return 0;
    }, 900s), 0);
    const std::vector<std::string> lines = ReadLines(report);
    EXPECT_EQ(Starting(lines, "facts"), stored);
    EXPECT_EQ(Starting(lines, "final"), std::vector<std::string>{std::to_string(Quor::TutorialFinished)});
}

#endif
