// The tutorial frame in a real game screen, driven through the widget manager and direct
// updates: reading the script, the blockers and buttons of a step, the events and the timer, the
// arrow and the text runs, skipping, the actions, the end of the tutorial, and the sample script
// played from its first step to its end.
#include "tests/game/quests/TutorFixture.h"

#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgSkeleton.h"
#include "game/minigames/MgUi.h"
#include "game/shell/FXObject.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GetReward.h"
#include "game/world/MessagePopup.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <iterator>
#include <list>
#include <set>
#include <sstream>

using namespace Quor;

namespace {

// One "Tutor" element; attrs holds the attributes beyond Id, Next, Type and Pass.
std::string StepXml(int id, int next, int type, int pass, const std::string& attrs = "")
{
    std::ostringstream s;
    s << "<Tutor Id=\"" << id << "\" Next=\"" << next << "\" Type=\"" << type << "\" Pass=\"" << pass << "\" " << attrs
      << "/>";
    return s.str();
}

std::string Script(const std::vector<std::string>& steps)
{
    std::string body = "<DataTutor>";
    for (const std::string& step : steps)
        body += step;
    return body + "</DataTutor>";
}

class Recorder : public ButtonListener {
public:
    std::vector<int> ids;
    void ButtonDepress(int id) override { ids.push_back(id); }
};

// The positions of the pictures a draw blits, in order.
std::vector<std::pair<int, int>> Blits(const std::vector<std::string>& calls)
{
    std::vector<std::pair<int, int>> at;
    for (const std::string& call : calls) {
        int x = 0;
        int y = 0;
        if (std::sscanf(call.c_str(), "Blt %d,%d", &x, &y) == 2)
            at.emplace_back(x, y);
    }
    return at;
}

class TutorFrameTest : public quortest::TutorTest {};

TEST_F(TutorFrameTest, TheScriptReadsMissingOrUncleanAttributesAsZero)
{
    WriteScript("<DataTutor><Tutor Id=\"5\" Type=\"2\" Pass=\"55502\" Des=\"first\"/>"
                "<Tutor Id=\"5\" Next=\"9\" Des=\"second\"/>"
                "<Tutor Id=\"6\" Next=\"7x\" Time=\"2.5\" X=\"12\"/><Other Id=\"8\"/>"
                "<Tutor Id=\"7\" Next=\"-999\"/>\n<Tutor Id=\"9\" <broken/></DataTutor>");
    TutorFrame* frame = Enter(5);
    ASSERT_NE(frame, nullptr);
    std::set<int> ids;
    for (const auto& [id, step] : frame->mSteps)
        ids.insert(id);
    EXPECT_EQ(ids, (std::set<int>{5, 6, 7}));
    const TutorStep& first = frame->mSteps.at(5);
    EXPECT_EQ(first.Des, "first");
    EXPECT_EQ(first.Next, 0);
    EXPECT_EQ(first.Time, 0.0);
    EXPECT_EQ(frame->mTimer, 0.0);
    EXPECT_EQ(frame->mSteps.at(6).Next, 0);
    EXPECT_EQ(frame->mSteps.at(6).Time, 2.5);
    EXPECT_EQ(frame->mSteps.at(6).X, 12);
    ASSERT_EQ(app->mErrorLog.size(), 1u);
    EXPECT_EQ(app->mErrorLog[0].rfind("Syntax error in properties/DataTutor.xml on line 2: ", 0), 0u) << app->mErrorLog[0];
    EXPECT_TRUE(app->mBoxes.empty());
}

TEST_F(TutorFrameTest, AnUnopenableScriptAsksForShutdown)
{
    std::filesystem::remove(mFiles.File("properties/DataTutor.xml"));
    Enter(0);
    ASSERT_EQ(app->mBoxes.size(), 1u);
    EXPECT_EQ(app->mBoxes[0].Said().rfind("Error: Couldn't open properties/DataTutor.xml. Error returned:\n\"", 0), 0u)
        << app->mBoxes[0].Said();
    EXPECT_TRUE(app->mShutdownRequested);
    // Without steps the frame ends at once.
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
    Step(2);
    EXPECT_EQ(phase->mPanels[PANEL_TUTOR], nullptr);
}

TEST_F(TutorFrameTest, OnlyTheRectangleIsClickableOnceTheStepHasShownAWhile)
{
    WriteScript(Script({StepXml(3, 4, 1, 77, "X=\"100\" Y=\"200\" W=\"50\" H=\"40\""), StepXml(4, -999, 1, 78)}));
    TutorFrame* frame = Enter(3);
    Recorder recorder;
    ButtonWidget inside(1, &recorder);
    ButtonWidget outside(2, &recorder);
    inside.Resize(110, 210, 20, 20);
    outside.Resize(300, 500, 20, 20);
    // The screen's own controls lie under the step's blockers.
    frame->CloseStep();
    phase->AddWidget(&inside);
    phase->AddWidget(&outside);
    frame->ShowStep();
    EXPECT_EQ(frame->mBlockers.size(), 4u);
    // Until the step has shown for the guard time the rectangle is closed too: the second click
    // of a double click that brought the step up does not pass it unseen.
    ClickAt(120, 220);
    EXPECT_EQ(recorder.ids, std::vector<int>{});
    frame->Tick(TutorFrame::kOpenGuard);
    ClickAt(120, 220);
    ClickAt(310, 510);
    EXPECT_EQ(recorder.ids, std::vector<int>{1});

    EXPECT_TRUE(!frame->TutorPassEvent(77));
    ASSERT_EQ(frame->mBlockers.size(), 1u);
    EXPECT_EQ(frame->mBlockers[0]->GetRect(), Rect(0, 0, 1024, 768));
    ClickAt(120, 220);
    EXPECT_EQ(recorder.ids, std::vector<int>{1});
    phase->RemoveWidget(&inside);
    phase->RemoveWidget(&outside);
}

// Rectangles and anchors off the screen or at the int limits: the blockers cover the screen but
// for the part of the rectangle on it, the step buttons stay on the screen, and the step draws
// (sums are taken in 64 bits: the sanitizers find no overflow).
TEST_F(TutorFrameTest, OffScreenAndOverflowingPlacesAreClippedToTheScreen)
{
    const std::string max = "2147483647";
    const std::string min = "-2147483648";
    const std::string box = "Img=\"20001\" ";
    struct Case {
        std::string attrs;
        Rect open;  // what stays clickable
    };
    const Case cases[] = {
        {"X=\"" + max + "\" Y=\"100\" W=\"" + max + "\" H=\"50\" ImgX=\"" + max + "\" ImgY=\"" + max + "\"", Rect(1024, 100, 0, 50)},
        {"X=\"1000\" Y=\"700\" W=\"100\" H=\"100\" ImgX=\"" + min + "\" ImgY=\"" + min + "\"", Rect(1000, 700, 24, 68)},
        {"X=\"" + min + "\" Y=\"" + min + "\" W=\"" + max + "\" H=\"" + max + "\" ImgX=\"-50\" ImgY=\"900\"", Rect(0, 0, 0, 0)},
        {"X=\"-20\" Y=\"-30\" W=\"60\" H=\"70\" ImgX=\"600\" ImgY=\"10\"", Rect(0, 0, 40, 40)},
    };
    std::vector<std::string> steps;
    for (int i = 0; i < int(std::size(cases)); ++i)
        steps.push_back(StepXml(i, i + 1, 2, 55502, box + cases[i].attrs));
    steps.push_back(StepXml(int(std::size(cases)), -999, 1, 1));
    WriteScript(Script(steps));
    TutorFrame* frame = Enter(0);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(frame->mStepId, i);
        const TutorStep& step = frame->mSteps.at(i);
        EXPECT_EQ(frame->OpenRect(step), cases[i].open);
        // The blockers and the open part tile the screen.
        int64_t covered = int64_t(cases[i].open.mWidth) * cases[i].open.mHeight;
        for (Widget* blocker : frame->mBlockers) {
            const Rect r = blocker->GetRect();
            EXPECT_GE(r.mWidth, 0);
            EXPECT_GE(r.mHeight, 0);
            covered += int64_t(r.mWidth) * r.mHeight;
        }
        EXPECT_EQ(covered, 1024 * 768);
        for (ButtonWidget* button : {frame->mNext, frame->mSkip}) {
            const Rect r = button->GetRect();
            EXPECT_TRUE(r.mX >= 0 && r.mY >= 0 && r.mX + r.mWidth <= 1024 && r.mY + r.mHeight <= 768)
                << r.mX << "," << r.mY;
        }
        DrawCalls(frame);
        frame->Tick(TutorFrame::kClickGuard);
        frame->ButtonDepress(TutorFrame::EVENT_NEXT);
    }
    EXPECT_EQ(frame->mStepId, int(std::size(cases)));
}

TEST_F(TutorFrameTest, MenuAndSkipButtonsComeWithTheBoxPicture)
{
    const std::string box = "Img=\"20001\" ImgX=\"610\" ImgY=\"10\"";
    WriteScript(Script({StepXml(0, 5, 0, 55501, box), StepXml(5, 6, 2, 55502, box), StepXml(61, 6, 1, 1, box),
                        StepXml(1005, 6, 1, 1, box), StepXml(6, 7, 1, 1)}));
    TutorFrame* frame = Enter(0);
    struct Case {
        int step;
        bool menuInTree, skipInTree, menuShown, skipShown, catcher, next;
    };
    const Case cases[] = {
        {0, false, false, false, false, true, false},  {5, true, true, true, true, false, true},
        {61, false, false, true, true, false, false},  {1005, true, false, true, false, false, false},
        {6, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        frame->CloseStep();
        frame->mStepId = c.step;
        frame->ShowStep();
        EXPECT_EQ(phase->HasWidget(frame->mMenu), c.menuInTree);
        EXPECT_EQ(phase->HasWidget(frame->mSkip), c.skipInTree);
        EXPECT_EQ(frame->mMenuShown, c.menuShown);
        EXPECT_EQ(frame->mSkipShown, c.skipShown);
        EXPECT_EQ(phase->HasWidget(frame->mCatcher), c.catcher);
        EXPECT_EQ(phase->HasWidget(frame->mNext), c.next);
    }
    frame->CloseStep();
    frame->mStepId = 5;
    frame->ShowStep();
    EXPECT_EQ(frame->mNext->GetRect().mX, 650);
    EXPECT_EQ(frame->mNext->GetRect().mY, 226);
    EXPECT_EQ(frame->mSkip->GetRect().mX, 790);
    EXPECT_EQ(frame->mMenu->GetRect().mX, 880);
    // The menu button asks the tutorial's quit question, which leaves unsaved; on a page from
    // 1000 on, which a quest's reward may open in the middle of a game, the game's own question,
    // which saves.
    Click(frame->mMenu);
    EXPECT_EQ(app->opened.back(), std::make_pair(int(SCREEN_QUIT), 4));
    EXPECT_EQ(frame->mStepId, 5);
    frame->CloseStep();
    frame->mStepId = 1005;
    frame->ShowStep();
    ASSERT_TRUE(phase->HasWidget(frame->mMenu));
    frame->ButtonDepress(TutorFrame::EVENT_MENU);  // the first question still lies over the frame
    EXPECT_EQ(app->opened.back(), std::make_pair(int(SCREEN_QUIT), 2));
    EXPECT_EQ(frame->mStepId, 1005);
}

TEST_F(TutorFrameTest, TheTimerPassesItsStepOnce)
{
    WriteScript(Script({StepXml(10, 11, 1, 55503, "Time=\"2.5\""), StepXml(11, 12, 1, 55503), StepXml(12, -999, 1, 40)}));
    TutorFrame* frame = Enter(10);
    EXPECT_FALSE(frame->TutorPassEvent(41));
    EXPECT_EQ(frame->mStepId, 10);
    EXPECT_EQ(frame->mTimer, 2.5);
    int passedAt = 0;
    for (int n = 1; n <= 400; ++n) {
        frame->Tick(0.01);
        if (passedAt == 0 && frame->mStepId != 10)
            passedAt = n;
    }
    EXPECT_NEAR(passedAt, 250, 1);
    EXPECT_EQ(frame->mStepId, 11);  // no second timer event
    EXPECT_EQ(frame->mTimer, 0.0);
    EXPECT_EQ(Profile().tutorialStep, 11);

    frame->mStepId = 12;
    EXPECT_TRUE(frame->TutorPassEvent(40));
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
    EXPECT_EQ(phase->mPanels[PANEL_TUTOR], nullptr);
    EXPECT_TRUE(frame->mBlockers.empty());
    Step(2);  // freed with the next update
}

// The second click of a double click lands on the page the first one brought up: a page and a
// next button pass on a click only once they have shown for the guard time.
TEST_F(TutorFrameTest, APageOrANextButtonPassesOnlyAfterItHasShownAWhile)
{
    WriteScript(Script({StepXml(0, 1, 0, 55501), StepXml(1, 2, 0, 55501), StepXml(2, 3, 2, 55502, "Img=\"20001\""),
                        StepXml(3, 4, 2, 55502, "Img=\"20001\""), StepXml(4, -999, 1, 1)}));
    TutorFrame* frame = Enter(0);
    struct Case {
        int id;
        int from;
    };
    for (Case c : {Case{TutorFrame::EVENT_CATCHER, 0}, Case{TutorFrame::EVENT_NEXT, 2}}) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(frame->mStepId, c.from);
        frame->ButtonDepress(c.id);  // at once: the page has not shown yet
        EXPECT_EQ(frame->mStepId, c.from);
        frame->Tick(TutorFrame::kClickGuard);
        frame->ButtonDepress(c.id);  // a double click: the first click passes, the second is
        frame->ButtonDepress(c.id);  // too soon for the page it brought up
        EXPECT_EQ(frame->mStepId, c.from + 1);
        frame->Tick(TutorFrame::kClickGuard / 2);
        frame->ButtonDepress(c.id);
        EXPECT_EQ(frame->mStepId, c.from + 1);
        frame->Tick(TutorFrame::kClickGuard / 2);
        frame->ButtonDepress(c.id);
        EXPECT_EQ(frame->mStepId, c.from + 2);
    }
}

TEST_F(TutorFrameTest, TheArrowPointsFromTheFirstSideWithRoom)
{
    WriteScript(Script({StepXml(1, 2, 1, 1, "X=\"100\" Y=\"200\" W=\"50\" H=\"40\""),
                        StepXml(2, 3, 1, 2, "X=\"1010\" Y=\"300\" W=\"24\" H=\"40\""),
                        StepXml(3, 4, 1, 3, "X=\"1010\" Y=\"0\" W=\"24\" H=\"40\""), StepXml(4, 5, 1, 4)}));
    TutorFrame* frame = Enter(1);
    // Each step's button fills its rectangle on the screen (the last two reach past its right
    // edge).
    Recorder recorder;
    std::list<ButtonWidget> buttons;
    for (const Rect& r : {Rect(100, 200, 50, 40), Rect(1010, 300, 14, 40), Rect(1010, 0, 14, 40)}) {
        buttons.emplace_back(int(buttons.size()) + 1, &recorder);
        buttons.back().Resize(r.mX, r.mY, r.mWidth, r.mHeight);
        phase->AddWidget(&buttons.back());
    }
    const int w = TU_AL->GetWidth();
    const int h = TU_AL->GetHeight();
    // The tip reaches into the rectangle by kPointerReach.
    const int in = TutorFrame::kPointerReach;
    const std::vector<std::vector<std::pair<int, int>>> expected = {
        {{150 - in, 200 + (40 - h) / 2}},           // left-pointing, right of it
        {{1010 + (24 - w / 2) / 2, 300 - h + in}},  // right edge: down-pointing, above it
        {{1010 + (24 - w / 2) / 2, 0 - h + in}},    // right edge and top: down-pointing, its cel on the screen
        {},                                         // no rectangle, no arrow
    };
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(frame->mStepId, step);
        EXPECT_EQ(Blits(DrawCalls(frame)), expected[std::size_t(step - 1)]);
        frame->TutorPassEvent(step);
    }
    for (ButtonWidget& button : buttons)
        phase->RemoveWidget(&button);
}

// The arrow points only at what a click passes the step with now, on the control the words name:
// none while the step's button is not on the screen (a hand-in's fireworks before the card) or
// cannot be clicked, or while a reward's card stands over the screen; at the field, not at the
// "+" beside it, where the step asks for a digit; at the field while it is empty where the step
// types and then trades, at the "+" once it holds the number.
TEST_F(TutorFrameTest, TheArrowPointsOnlyAtWhatAClickPassesTheStepWithNow)
{
    const int typed = TutorFrame::EVENT_TYPED + 5;
    WriteScript(Script({StepXml(1, 2, 1, 999, "X=\"452\" Y=\"481\" W=\"120\" H=\"48\""),
                        StepXml(2, 3, 1, typed, "X=\"102\" Y=\"225\" W=\"61\" H=\"28\""),
                        StepXml(3, 4, 1, 8, "X=\"224\" Y=\"225\" W=\"103\" H=\"30\""), StepXml(4, -999, 1, 9)}));
    TutorFrame* frame = Enter(1);
    Recorder recorder;
    auto tip = [&]() -> std::pair<int, int> {
        const TutorFrame::Pointer p = frame->PointerOf(frame->mSteps.at(frame->mStepId));
        if (p.arrow == nullptr)
            return {-1, -1};
        const int w = p.arrow->GetWidth() / 2;
        const int h = p.arrow->GetHeight();
        if (p.arrow == TU_AL)
            return {p.x, p.y + h / 2};
        if (p.arrow == TU_AR)
            return {p.x + w - 1, p.y + h / 2};
        if (p.arrow == TU_AD)
            return {p.x + w / 2, p.y + h - 1};
        return {p.x + w / 2, p.y};
    };
    auto cel = [&]() {
        const TutorFrame::Pointer p = frame->PointerOf(frame->mSteps.at(frame->mStepId));
        return p.arrow == nullptr ? Rect() : Rect(p.x, p.y, p.arrow->GetWidth() / 2, p.arrow->GetHeight());
    };
    auto within = [](const Rect& r, std::pair<int, int> at) { return r.Contains(at.first, at.second); };

    // A hand-in as the game shows it: the dialog's buttons went with the hand-in's OK, its
    // fireworks fly, and the step waits for the OK (999) of the card to come, where the card
    // will hold it. The place screen's Exit, of the same id, shows beside: a click there leaves
    // the place and passes nothing, so no arrow points at it, nor anywhere.
    ButtonWidget exit(999, &recorder);
    exit.Resize(920, 502, 104, 66);
    phase->AddWidget(&exit);
    ASSERT_TRUE(app->mWidgetManager->GetWidgetAt(970, 530, nullptr, nullptr) != nullptr);
    EXPECT_EQ(tip(), std::make_pair(-1, -1));
    phase->RemoveWidget(&exit);
    // Once a button of the step's id shows in its rectangle, the arrow points at it; disabled or
    // hidden, not.
    ButtonWidget ok(999, &recorder);
    ok.Resize(462, 486, 100, 38);
    phase->AddWidget(&ok);
    EXPECT_TRUE(within(ok.GetRect(), tip()));
    ok.SetDisabled(true);
    EXPECT_EQ(tip(), std::make_pair(-1, -1));
    ok.SetDisabled(false);
    ok.SetVisible(false);
    EXPECT_EQ(tip(), std::make_pair(-1, -1));
    ok.SetVisible(true);
    {
        // A bonus's card over the screen: its own OK is the one to click.
        GetReward card(phase);
        phase->AddWidget(&card);
        EXPECT_EQ(tip(), std::make_pair(-1, -1));
        phase->RemoveWidget(&card);
    }
    EXPECT_TRUE(within(ok.GetRect(), tip()));
    phase->RemoveWidget(&ok);

    // A field and its "+" overlapping the open rectangle by two pixels: the arrow's tip on the
    // field, and the arrow off the "+".
    frame->TutorPassEvent(999);
    ASSERT_EQ(frame->mStepId, 2);
    EditWidget field(0, nullptr);
    field.Resize(104, 226, 56, 26);
    ButtonWidget add(0, &recorder);
    add.Resize(161, 225, 38, 30);
    phase->AddWidget(&field);
    phase->AddWidget(&add);
    EXPECT_TRUE(within(field.GetRect(), tip()));
    const Rect both = cel().Intersection(add.GetRect());
    EXPECT_TRUE(both.mWidth <= 0 || both.mHeight <= 0) << cel().mX << "," << cel().mY;
    frame->TutorTyped('5');
    ASSERT_EQ(frame->mStepId, 3);
    phase->RemoveWidget(&field);
    phase->RemoveWidget(&add);

    // Type a number, then click "+": the field while it is empty, then its "+".
    EditWidget ash(0, nullptr);
    ash.Resize(226, 226, 56, 26);
    ButtonWidget ashAdd(8, &recorder);
    ashAdd.Resize(285, 225, 38, 30);
    phase->AddWidget(&ash);
    phase->AddWidget(&ashAdd);
    EXPECT_TRUE(within(ash.GetRect(), tip()));
    ash.mString = "12";
    EXPECT_TRUE(within(ashAdd.GetRect(), tip()));
    // An order refused: its message's OK lies above the blockers and takes the clicks, so no
    // arrow stays on the field or the "+" under it; an answer that is the step's event has it.
    {
        ButtonWidget refusal(10009, &recorder);
        refusal.mZOrder = kAnswerLayer;
        refusal.Resize(450, 380, 120, 40);
        phase->AddWidget(&refusal);
        ASSERT_EQ(app->mWidgetManager->GetWidgetAt(460, 390, nullptr, nullptr), &refusal);
        EXPECT_EQ(tip(), std::make_pair(-1, -1));
        refusal.mId = 8;
        EXPECT_TRUE(within(refusal.GetRect(), tip()));
        phase->RemoveWidget(&refusal);
    }
    EXPECT_TRUE(within(ashAdd.GetRect(), tip()));
    phase->RemoveWidget(&ash);
    phase->RemoveWidget(&ashAdd);
}

TEST_F(TutorFrameTest, TextIsCutIntoRunsAfterTheNameIsPutIn)
{
    struct Case {
        std::string des;
        std::string name;
        std::vector<TutorTextRun> runs;
    };
    const Case cases[] = {
        {"plain text", "Mira", {{1, "plain text"}}},
        {"Hi %name, %name!", "Mira", {{1, "Hi Mira, Mira!"}}},
        {"a %b& c", "Mira", {{1, "a "}, {2, "b"}, {1, " c"}}},
        {"%b&", "Mira", {{2, "b"}}},
        {"a %b c", "Mira", {{1, "a "}, {2, "b c"}}},       // no closing sign
        {"%name", "x%namey", {{1, "x"}, {2, "namey"}}},   // the inserted name is not replaced again
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutTutorText(c.des, c.name), c.runs) << c.des;

    // Three runs drawn as three blocks, each below the last, from (ImgX + 40, ImgY + 35).
    WriteScript(Script({StepXml(1, 2, 1, 1, "Des=\"AB %BA& AB\" ImgX=\"100\" ImgY=\"50\"")}));
    TutorFrame* frame = Enter(1);
    std::vector<int> rows;
    for (auto [x, y] : Blits(DrawCalls(frame))) {
        EXPECT_GE(x, 140);
        if (rows.empty() || rows.back() != y)
            rows.push_back(y);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_LT(rows[0], rows[1]);
    EXPECT_LT(rows[1], rows[2]);
}

TEST_F(TutorFrameTest, SkippingAFreshGameLeavesTheTutorialsGoods)
{
    UseSampleData();
    // The third material absent, held, or held near what the save file counts (65535): the
    // player is told of the units that found no room.
    struct Case {
        int held;  // -1: absent
        int after;
        const char* told;
    };
    int run = 0;
    for (const Case& c : {Case{-1, 10, nullptr}, Case{5, 35, nullptr}, Case{65520, 65535, "so 15 of the units"}}) {
        SCOPED_TRACE(c.held);
        if (run++ > 0) {
            app->RemoveScreen(SCREEN_GAME);
            Step();
            app->profiles.clear();
            app->CreateDefaultProfile("Mira");
            Profile().materials[25] = c.held;
        }
        const int money = Profile().money;
        TutorFrame* frame = Enter(3);
        ASSERT_TRUE(frame->mSkipShown);
        Click(frame->mSkip);
        const PlayerProfile& p = Profile();
        EXPECT_EQ(p.tutorialStep, TutorialFinished);
        EXPECT_EQ(p.money, money + 10000);
        EXPECT_EQ(p.materials.at(1), 30);
        EXPECT_EQ(p.materials.at(7), 30);
        EXPECT_EQ(p.materials.at(25), c.after);
        auto* warning = dynamic_cast<MessagePopup*>(phase->mPanels[PANEL_WARNING]);
        ASSERT_EQ(warning != nullptr, c.told != nullptr);
        if (warning != nullptr) {
            EXPECT_NE(warning->mMessage.find(c.told), std::string::npos) << warning->mMessage;
        }
        for (int recipe = 1; recipe <= 4; ++recipe)
            EXPECT_TRUE(!p.recipes.count(recipe) || p.recipes.at(recipe)) << recipe;
        EXPECT_TRUE(p.countries.at(1));
        EXPECT_TRUE(p.miniGameOpen1 && p.miniGameOpen2);
        for (int quest = 1; quest <= 4; ++quest) {
            ASSERT_TRUE(p.quests.count(quest)) << quest;
            EXPECT_TRUE(p.quests.at(quest).finished);
            EXPECT_EQ(p.quests.at(quest).targets.size(), app->questTable.at(quest).Target.size());
            for (const auto& [index, done] : p.quests.at(quest).targets)
                EXPECT_TRUE(done) << quest << " " << index;
        }
        ASSERT_TRUE(p.quests.count(5));
        EXPECT_FALSE(p.quests.at(5).finished);
        EXPECT_EQ(phase->mPanels[PANEL_TUTOR], nullptr);
        EXPECT_EQ(app->Count(SE_UI_MENUCLICK), run);
    }
}

// Skip All at any step closes every tutorial quest still open, the one taken on last among them,
// and adds the ones not yet taken on as done: none can be handed in later to pay its rewards again.
TEST_F(TutorFrameTest, SkippingClosesEveryTutorialQuestWhicheverIsOpen)
{
    UseSampleData();
    for (int open = 1; open <= 4; ++open) {
        SCOPED_TRACE("quest " + std::to_string(open) + " open");
        if (open > 1) {
            app->RemoveScreen(SCREEN_GAME);
            Step();
            app->profiles.clear();
            app->CreateDefaultProfile("Mira");
        }
        PlayerProfile& p = Profile();
        for (int id = 1; id <= open; ++id) {
            QuestState& state = p.quests[id];
            state.questId = id;
            state.finished = id < open;
            for (size_t t = 0; t < app->questTable.at(id).Target.size(); ++t)
                state.targets[int32_t(t)] = id < open || t == 0;
        }
        TutorFrame* frame = Enter(3);
        ASSERT_TRUE(frame->mSkipShown);
        Click(frame->mSkip);
        for (int quest = 1; quest <= 4; ++quest) {
            ASSERT_TRUE(Profile().quests.count(quest)) << quest;
            EXPECT_TRUE(Profile().quests.at(quest).finished) << quest;
            for (const auto& [index, done] : Profile().quests.at(quest).targets)
                EXPECT_TRUE(done) << quest << " " << index;
        }
    }
}

// Skip All while a box of a screen the tutorial led to waits for its OK (the supplier's refusal of
// an order, say) closes the box with the tutorial: it answered a step that is gone.
TEST_F(TutorFrameTest, SkipAllClosesAMessageBoxLeftOnTheTutorialsScreen)
{
    UseSampleData();
    class Place : public GamePanel {
    public:
        using GamePanel::GamePanel;
        void CloseMessage() override { boxShown = false; }
        bool boxShown = true;
    };
    TutorFrame* frame = Enter(3);
    Place place(phase);
    phase->mPanels[PANEL_SUPPLIER] = &place;
    ASSERT_TRUE(frame->mSkipShown);
    Click(frame->mSkip);
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
    EXPECT_FALSE(place.boxShown);
    phase->mPanels[PANEL_SUPPLIER] = nullptr;
}

TEST_F(TutorFrameTest, ASkipWhoseOwnEventEndsTheTutorialPaysNothing)
{
    WriteScript(Script({StepXml(3, -999, 1, 10001, "Img=\"20001\" ImgX=\"610\" ImgY=\"10\"")}));
    Profile().money = 7;
    TutorFrame* frame = Enter(3);
    Click(frame->mSkip);
    EXPECT_EQ(Profile().money, 7);
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
    EXPECT_EQ(app->Count(SE_UI_MENUCLICK), 0);
}

TEST_F(TutorFrameTest, ActionsBranchOnTheMiniGameResult)
{
    WriteScript(Script({StepXml(605, 700, 1, 999, "Action=\"608\""), StepXml(720, 700, 1, 999, "Action=\"702\""),
                        StepXml(609, 1, 1, 1), StepXml(610, 1, 1, 1), StepXml(611, 1, 1, 1), StepXml(709, 1, 1, 1),
                        StepXml(710, 1, 1, 1), StepXml(711, 1, 1, 1), StepXml(700, 1, 1, 1)}));
    Profile().production = {{0, 4, 2, 3, 10}};
    TutorFrame* frame = Enter(605);
    EXPECT_TRUE(frame->TutorPassEvent(999));
    EXPECT_EQ(frame->mStepId, 610);
    EXPECT_EQ(Profile().tutorialStep, 610);
    EXPECT_EQ(frame->mBlockers.size(), 1u);  // step 610 is shown

    frame->CloseStep();
    frame->mStepId = 720;
    frame->ShowStep();
    EXPECT_TRUE(frame->TutorPassEvent(999));
    EXPECT_EQ(frame->mStepId, 711);

    // Without a record of product 4 nothing branches: the step goes on to its Next.
    Profile().production.clear();
    frame->CloseStep();
    frame->mStepId = 605;
    frame->ShowStep();
    EXPECT_FALSE(frame->TutorPassEvent(999));
    EXPECT_EQ(frame->mStepId, 700);
    EXPECT_TRUE(Logged("needs a production record of product 4"));
}

TEST_F(TutorFrameTest, ActionsOnMusicStoryPagesAndTheMiniGame)
{
    WriteScript(Script({StepXml(0, 1, 0, 55501, "Img=\"10001\" Action=\"1\""), StepXml(1, 2, 0, 55501, "Img=\"10002\"")}));
    Profile().name = "ABBA";
    Profile().country = 3;
    TutorFrame* frame = Enter(0);
    EXPECT_FALSE(frame->RunTutorAction(10001));
    EXPECT_EQ(app->music.back(), "music/bgm4.ogg");

    // Without an open mini-game or story effects these do nothing.
    for (int code : {3, 503, 506, 701, 10002, 4242})
        EXPECT_FALSE(frame->RunTutorAction(code)) << code;
    EXPECT_TRUE(Logged("Tutorial action 503 needs an open mini-game"));
    phase->ShowPanel(PANEL_MINI_GAME, 3);
    ASSERT_NE(dynamic_cast<MgUi*>(phase->mPanels[PANEL_MINI_GAME]), nullptr);
    quortest::TutorLog().clear();
    for (int code : {503, 506, 701, 10002})
        EXPECT_FALSE(frame->RunTutorAction(code)) << code;
    EXPECT_FALSE(Logged("needs an open mini-game"));
    phase->ClosePanel(PANEL_MINI_GAME);

    // Step 0 passes with action 1: the letter slides in and the name appears once it lies at x 0.
    EXPECT_FALSE(frame->TutorPassEvent(55501));
    ASSERT_EQ(frame->mEffectMap.size(), 2u);
    FXObject* letter = frame->mEffectMap.at(3);
    EXPECT_EQ(letter->mX, -TU_S2->GetWidth());
    auto nameBlits = [&] {
        auto blits = Blits(DrawCalls(frame));
        return std::count_if(blits.begin(), blits.end(), [](auto at) { return at.first >= 285 && at.first < 490; });
    };
    EXPECT_EQ(nameBlits(), 0);
    for (int n = 0; n < 140; ++n)
        frame->Tick(0.01);
    EXPECT_LT(letter->mX, 0);
    EXPECT_EQ(nameBlits(), 0);
    for (int n = 0; n < 11; ++n)
        frame->Tick(0.01);
    EXPECT_EQ(letter->mX, 0);
    EXPECT_GT(nameBlits(), 0);
    EXPECT_FALSE(frame->RunTutorAction(3));
    EXPECT_TRUE(frame->mEffectMap.empty());
    EXPECT_TRUE(frame->mEffects.mEffects.empty());
}

// A step's first sentence that asks for the lesson's bonus to be taken stands only while a bonus
// shows; without one the words start at the sentence after it.
TEST_F(TutorFrameTest, TheBonusIsSpokenOfOnlyWhileOneShows)
{
    // The words marked as said only while a bonus shows are found by the mark, not by what they
    // say; words like them without the mark are always said.
    WriteScript(Script({StepXml(1, 2, 1, 1, "Des=\"{If the bonus shows, take it. Then }click %Next&amp;\""),
                        StepXml(2, 3, 1, 1, "Des=\"If your bonus still shows, take it with OK first. Then click %Next&amp;\""),
                        StepXml(3, 4, 1, 1, "Des=\"{}\""), StepXml(4, 5, 1, 1, "Des=\"{AB\"")}));
    TutorFrame* frame = Enter(1);
    const TutorStep& step = frame->mSteps.at(1);
    ASSERT_EQ(step.Des, "{If the bonus shows, take it. Then }click %Next&");
    EXPECT_EQ(frame->StepWords(step), "Click %Next&");
    EXPECT_EQ(frame->StepWords(frame->mSteps.at(2)), "If your bonus still shows, take it with OK first. Then click %Next&");
    EXPECT_EQ(frame->StepWords(frame->mSteps.at(3)), "");
    EXPECT_EQ(frame->StepWords(frame->mSteps.at(4)), "{AB");
    // A lesson whose bonus popup may be up.
    class Lesson : public MgSkeleton {
    public:
        using MgSkeleton::MgSkeleton;
        bool BonusShown() const override { return shown; }
        bool shown = false;
    };
    phase->ShowPanel(PANEL_MINI_GAME, MINI_GAME_PUZZLE);
    auto* host = dynamic_cast<MgUi*>(phase->mPanels[PANEL_MINI_GAME]);
    ASSERT_NE(host, nullptr);
    auto* lesson = new Lesson(host, MINI_GAME_PUZZLE);
    delete host->mGame;
    host->mGame = lesson;
    EXPECT_EQ(frame->StepWords(step), "Click %Next&");
    lesson->shown = true;
    EXPECT_EQ(frame->StepWords(step), "If the bonus shows, take it. Then click %Next&");
    phase->ClosePanel(PANEL_MINI_GAME);
}

// The glaze lesson: its arrow points only at a covered bowl that hides a glaze the piece still
// lacks, so that following it never costs a chance; a finished piece's bowls left covered take no
// click; and the next board, whose bowls show their glazes for a few seconds only, waits while a
// page that speaks of it waits for its Next.
TEST_F(TutorFrameTest, TheGlazeLessonPointsAtARightBowlAndDealsItsNextBoardAfterTheWords)
{
    const std::string board = "X=\"468\" Y=\"260\" W=\"344\" H=\"216\"";
    WriteScript(Script({StepXml(MgGlaze::TUTOR_STEP_OPEN_BOWL, 707, 1, MgGlaze::TUTOR_STEP_OPEN_BOWL, board),
                        StepXml(707, MgGlaze::TUTOR_STEP_OPEN_BOWL_AGAIN, 2, TutorFrame::EVENT_NEXT),
                        StepXml(MgGlaze::TUTOR_STEP_OPEN_BOWL_AGAIN, 709, 1, MgGlaze::TUTOR_STEP_OPEN_BOWL_AGAIN, board),
                        StepXml(709, 720, 2, TutorFrame::EVENT_NEXT), StepXml(720, -999, 1, 999)}));
    TutorFrame* frame = Enter(MgGlaze::TUTOR_STEP_OPEN_BOWL);
    Profile().factories[Profile().country].productId = 1;
    Profile().production = {ProductionRecord{Profile().country, 1, 1, 1, 0}};
    app->blueprintTable[1].colorSources = {{25, 1}};
    MiniGameTuning& tuning = app->miniGameTuning;
    tuning.m6Chance = 3;
    tuning.m6Prepare = 3.0;
    tuning.m5TimeDropBowl = 2.0;
    tuning.m5TimeDropBowlLvMulti = 0.3;
    tuning.m5Lv1Pass = 2;
    tuning.m5Lv2Pass = 4;
    tuning.m5Lv3Pass = 6;
    std::srand(8);
    phase->ShowPanel(PANEL_MINI_GAME, MINI_GAME_GLAZE);
    auto* host = dynamic_cast<MgUi*>(phase->mPanels[PANEL_MINI_GAME]);
    ASSERT_NE(host, nullptr);
    auto* glaze = dynamic_cast<MgGlaze*>(host->mGame);
    ASSERT_NE(glaze, nullptr);
    auto tickUntil = [&](const std::function<bool()>& done) {
        for (int n = 0; n < 3000; ++n) {
            if (done())
                return true;
            host->Tick(0.01);
            app->ProcessSafeDeletes();
        }
        return done();
    };
    auto covered = [&] {
        return !glaze->mBoxes.empty() && std::all_of(glaze->mBoxes.begin(), glaze->mBoxes.end(), [](const auto& b) {
            return b.second->mUsed || (b.second->mReady && !b.second->mOpen);
        });
    };
    auto showing = [&] {
        return std::any_of(glaze->mBoxes.begin(), glaze->mBoxes.end(), [](const auto& b) { return !b.second->mReady; });
    };
    // The covered bowls that hide a glaze the piece lacks, or those that do not.
    auto bowls = [&](bool lacked) {
        std::vector<MgGlazeSrc*> found;
        for (const auto& [slot, bowl] : glaze->mBoxes)
            if (bowl->mReady && !bowl->mOpen && !bowl->mUsed && glaze->Lacks(bowl->mGlaze) == lacked)
                found.push_back(bowl);
        return found;
    };
    auto pointed = [&] { return frame->PointedRects(frame->mSteps.at(frame->mStepId)); };
    for (int step : {int(MgGlaze::TUTOR_STEP_OPEN_BOWL), int(MgGlaze::TUTOR_STEP_OPEN_BOWL_AGAIN)}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(tickUntil(covered));
        ASSERT_EQ(frame->mStepId, step);
        ASSERT_EQ(bowls(true).size(), 1u);
        ASSERT_FALSE(bowls(false).empty());
        EXPECT_EQ(pointed(), std::vector<Rect>{bowls(true)[0]->GetRect()});
        // The right bowl finishes the piece, and a page with Next follows.
        bowls(true)[0]->MouseUp(10, 10, 1);
        ASSERT_EQ(frame->mStepId, step + 1);
        if (step == MgGlaze::TUTOR_STEP_OPEN_BOWL) {
            // A quick Next: the finished piece's board still stands, its bowls covered. A click on
            // one costs no chance and passes nothing, and no arrow points at one.
            frame->TutorPassEvent(TutorFrame::EVENT_NEXT);
            ASSERT_EQ(frame->mStepId, MgGlaze::TUTOR_STEP_OPEN_BOWL_AGAIN);
            ASSERT_FALSE(bowls(false).empty());
            bowls(false)[0]->MouseUp(10, 10, 1);
            EXPECT_EQ(glaze->mChances, 3);
            EXPECT_EQ(frame->mStepId, MgGlaze::TUTOR_STEP_OPEN_BOWL_AGAIN);
            EXPECT_TRUE(pointed().empty());
            ASSERT_TRUE(tickUntil(showing));
        } else {
            // A slow reader: the next board waits under the page, however long it is read, and
            // shows its glazes once Next is clicked.
            EXPECT_FALSE(tickUntil(showing));
            frame->TutorPassEvent(TutorFrame::EVENT_NEXT);
            ASSERT_EQ(frame->mStepId, 720);
            EXPECT_TRUE(tickUntil(showing));
        }
    }
    EXPECT_EQ(host->mScore, 2);
    phase->ClosePanel(PANEL_MINI_GAME);
}

// The guide slid in by action 2 stays over every later step, text steps too, until the frame goes:
// action 3 takes only the letter and its backdrop away.
TEST_F(TutorFrameTest, TheGuideStaysUntilTheFrameGoes)
{
    WriteScript(Script({StepXml(1, 2, 0, 55501, "Action=\"2\""), StepXml(2, 3, 0, 55501, "Action=\"3\""),
                        StepXml(3, 4, 2, 55502), StepXml(4, -999, 1, 7)}));
    TutorFrame* frame = Enter(1);
    ASSERT_NE(TU_S3, nullptr);
    auto guides = [&] { return frame->mEffectMap.count(TutorFrame::kGuideEffect); };
    EXPECT_FALSE(frame->TutorPassEvent(55501));
    EXPECT_EQ(guides(), 1u);
    EXPECT_FALSE(frame->TutorPassEvent(55501));  // a page whose action is 3
    EXPECT_EQ(guides(), 1u);
    EXPECT_FALSE(frame->TutorPassEvent(55502));  // the first text step
    EXPECT_EQ(frame->mStepId, 4);
    EXPECT_EQ(guides(), 1u);
    EXPECT_EQ(frame->mEffects.mEffects.size(), 1u);
}

TEST_F(TutorFrameTest, AStepMissingFromTheScriptEndsTheTutorial)
{
    WriteScript(Script({StepXml(5, 6, 1, 1)}));
    TutorFrame* frame = Enter(5);
    EXPECT_TRUE(frame->TutorPassEvent(1));
    EXPECT_TRUE(Logged("Tutorial step 6 is not in the script"));
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
    EXPECT_EQ(phase->mPanels[PANEL_TUTOR], nullptr);
}

TEST_F(TutorFrameTest, TheGameScreenFreesAFrameInTheMiddleOfAStep)
{
    WriteScript(Script({StepXml(5, 6, 2, 1, "X=\"10\" Y=\"10\" W=\"10\" H=\"10\" Img=\"20001\"")}));
    TutorFrame* frame = Enter(5);
    ASSERT_EQ(frame->mBlockers.size(), 4u);
    const std::size_t before = phase->mWidgets.size();
    EXPECT_GT(before, 6u);
    app->RemoveScreen(SCREEN_GAME);
    Step();
    EXPECT_EQ(app->screens[SCREEN_GAME], nullptr);
}

TEST_F(TutorFrameTest, TheSampleScriptRunsFromItsFirstStepToItsEnd)
{
    UseSampleData();
    TutorFrame* frame = Enter(0);
    int events = 0;
    for (; events < 500 && Frame() != nullptr; ++events) {
        const int pass = frame->mSteps.at(frame->mStepId).Pass;
        if (pass >= TutorFrame::EVENT_TYPED && pass <= TutorFrame::EVENT_TYPED + 9)
            frame->TutorTyped(char('0' + pass - TutorFrame::EVENT_TYPED));
        else
            frame->TutorPassEvent(pass);
    }
    EXPECT_LT(events, 500);
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
    EXPECT_FALSE(Logged("is not in the script"));
    EXPECT_TRUE(app->mErrorLog.empty());
}

// A tutorial played through is the player's: from its last hand-in (every tutorial quest done)
// the program closed in any way (its close box, Alt+F4 and an end signal each end in the close's
// save) keeps it, with what the hand-in paid, at the closing page it stands on or leads to. One
// half-way is not saved: the file keeps the game it was started from.
TEST_F(TutorFrameTest, ATutorialPlayedThroughIsKeptByACloseAtItsLastSteps)
{
    struct Case {
        int step;
        int questsDone;  // of the four tutorial quests, the first ones finished
        int32_t saved;   // the step the file holds after the close; -1: the file is untouched
    };
    const Case cases[] = {
        {50, 1, -1},      // half-way
        {95, 3, -1},      // the letter not yet handed to Frau Keller
        {96, 4, 1000},    // her hand-in made: its award screen and cards show
        {1000, 4, 1000},  // the closing page
        {1001, 4, 1001},  // the last page
    };
    UseSampleData();
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        app->RemoveScreen(SCREEN_GAME);
        Step();
        app->profiles.clear();
        app->CreateDefaultProfile("Mira");
        Profile().money = 0;
        Profile().tutorialStep = 0;
        ASSERT_TRUE(app->SavePlayerProfile(0));  // the file the game was started from
        PlayerProfile& p = Profile();
        for (int id = 1; id <= 4; ++id) {
            QuestState& state = p.quests[id];
            state.questId = id;
            state.finished = id <= c.questsDone;
            for (size_t t = 0; t < app->questTable.at(id).Target.size(); ++t)
                state.targets[int32_t(t)] = id <= c.questsDone;
        }
        p.money = 3040;
        p.awards[0] = c.questsDone == 4;
        TutorFrame* frame = Enter(c.step);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->mStepId, c.step);

        app->SaveGameOnClose();
        const std::vector<uint8_t> bytes = quortest::ReadFile(PlayerProfilePath(0));
        PlayerProfile saved;
        ASSERT_TRUE(DecodePlayerProfile(bytes.data(), bytes.size(), saved));
        EXPECT_EQ(Profile().tutorialStep, c.step);  // the game goes on where it stands
        if (c.saved < 0) {
            EXPECT_EQ(saved.tutorialStep, 0);
            EXPECT_EQ(saved.money, 0);
            continue;
        }
        EXPECT_EQ(saved.tutorialStep, c.saved);
        EXPECT_EQ(saved.money, 3040);
        EXPECT_TRUE(saved.awards[0]);
        ASSERT_TRUE(saved.quests.count(4));
        EXPECT_TRUE(saved.quests.at(4).finished);
    }
}

TEST_F(TutorFrameTest, TheGameScreenOpensOnTheFrameOfAPendingStepOnly)
{
    WriteScript(Script({StepXml(0, 3, 0, 55501, "Img=\"10001\""),
                        StepXml(3, -999, 2, 55502, "Img=\"20001\" ImgX=\"610\" ImgY=\"10\"")}));
    app->standIns.erase(SCREEN_GAME);
    for (int step : {TutorialFinished, 0, 3}) {
        SCOPED_TRACE(step);
        Profile().tutorialStep = step;
        app->ShowScreen(SCREEN_GAME, 0);
        auto* game = dynamic_cast<GamePhase*>(app->screens[SCREEN_GAME]);
        ASSERT_NE(game, nullptr);
        auto* frame = dynamic_cast<TutorFrame*>(game->mPanels[PANEL_TUTOR]);
        if (step == TutorialFinished) {
            EXPECT_EQ(frame, nullptr);
        } else {
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->mStepId, step);
            EXPECT_EQ(frame->GetRect(), Rect(0, 0, 1024, 768));
            ASSERT_EQ(frame->mBlockers.size(), 1u);
            EXPECT_TRUE(game->HasWidget(frame->mBlockers[0]));
            EXPECT_EQ(game->HasWidget(frame->mCatcher), step == 0);
            EXPECT_EQ(game->HasWidget(frame->mNext), step == 3);
        }
        app->RemoveScreen(SCREEN_GAME);
        Step();
    }
}

TEST_F(TutorFrameTest, TheLastActionSavesAndEndsOnTheMainMenuUnderTheCredits)
{
    WriteScript(Script({StepXml(90, 91, 2, 55502, "Img=\"20001\" ImgX=\"610\" ImgY=\"10\" Action=\"99999\""),
                        StepXml(91, -999, 1, 1)}));
    app->standIns.erase(SCREEN_GAME);
    Profile().tutorialStep = 90;
    app->ShowScreen(SCREEN_GAME, 0);
    auto* game = dynamic_cast<GamePhase*>(app->screens[SCREEN_GAME]);
    ASSERT_NE(game, nullptr);
    TutorFrame* frame = dynamic_cast<TutorFrame*>(game->mPanels[PANEL_TUTOR]);
    ASSERT_NE(frame, nullptr);
    frame->Tick(TutorFrame::kClickGuard);
    Click(frame->mNext);
    Step();

    EXPECT_EQ(app->screens[SCREEN_GAME], nullptr);
    Widget* menu = app->screens[SCREEN_MAIN_MENU];
    Widget* credits = app->screens[SCREEN_CREDIT];
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(credits, nullptr);
    const std::list<Widget*>& order = app->mWidgetManager->mWidgets;
    const auto menuAt = std::find(order.begin(), order.end(), menu);
    const auto creditsAt = std::find(order.begin(), order.end(), credits);
    ASSERT_NE(menuAt, order.end());
    ASSERT_NE(creditsAt, order.end());
    EXPECT_LT(std::distance(order.begin(), menuAt), std::distance(order.begin(), creditsAt));
    // Saved as finished: the next game does not replay the last step.
    Profile().tutorialStep = 90;
    ASSERT_TRUE(app->LoadPlayerProfile(0));
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
}

// While the travel office shows its refusal of a ticket, which the player answers first, the
// step's box, text and arrow stand aside so that the refusal reads whole; they come back with the
// answer.
// The box stands aside while the travel office refuses a ticket (the refusal reads whole) and
// while a journey's show runs (the map and the train alone): its buttons, not drawn, are out of
// reach then, and come back with the box.
TEST_F(TutorFrameTest, TheBoxStandsAsideWhileTheTravelOfficeRefusesATicketOrATrainRuns)
{
    WriteScript(Script({StepXml(1, 2, 1, 1, "Des=\"AB\" X=\"300\" Y=\"300\" W=\"40\" H=\"20\" Img=\"20001\" ImgX=\"610\" ImgY=\"10\"")}));
    TutorFrame* frame = Enter(1);
    class Office : public GamePanel {
    public:
        using GamePanel::GamePanel;
        bool IsMessageShown() const override { return refusing; }
        bool IsTravelRunning() override { return travelling; }
        bool refusing = false;
        bool travelling = false;
    };
    frame->Tick(TutorFrame::kClickGuard);
    const std::vector<std::string> shown = DrawCalls(frame);
    EXPECT_FALSE(shown.empty());
    ASSERT_TRUE(frame->mSkipShown && frame->mMenuShown);
    Office office(phase);
    phase->mPanels[PANEL_WORLD_MAP] = &office;
    for (const bool travel : {false, true}) {
        SCOPED_TRACE(travel ? "a train runs" : "a ticket refused");
        office.refusing = !travel;
        office.travelling = travel;
        EXPECT_EQ(DrawCalls(frame), std::vector<std::string>{});
        // Its buttons, not drawn, are out of reach: a click where Skip All or Menu stands does
        // nothing, and no finger shows there.
        frame->Tick(0.02);
        for (ButtonWidget* button : {frame->mSkip, frame->mMenu}) {
            const Rect r = button->GetRect();
            EXPECT_NE(app->mWidgetManager->GetWidgetAt(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, nullptr, nullptr), button);
            ClickAt(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
        }
        EXPECT_EQ(Frame(), frame);
        EXPECT_EQ(Profile().tutorialStep, 1);
        EXPECT_TRUE(app->opened.empty() || app->opened.back().first != SCREEN_QUIT);
        office.refusing = office.travelling = false;
        frame->Tick(0.02);
        EXPECT_EQ(DrawCalls(frame), shown);
        for (ButtonWidget* button : {frame->mSkip, frame->mMenu}) {
            const Rect r = button->GetRect();
            EXPECT_EQ(app->mWidgetManager->GetWidgetAt(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, nullptr, nullptr), button);
        }
    }
    phase->mPanels[PANEL_WORLD_MAP] = nullptr;
}

// A digit typed into the field a step opens and a button's id are events of their own: the typed
// five passes only a step that waits for it, never the step of button 5, and no button's id can
// stand for a typed digit.
TEST_F(TutorFrameTest, TypedDigitsAndButtonsAreNeverTakenForEachOther)
{
    WriteScript(Script({StepXml(1, 2, 1, 5), StepXml(2, 3, 1, TutorFrame::EVENT_TYPED + 5), StepXml(3, -999, 1, 1)}));
    TutorFrame* frame = Enter(1);
    frame->TutorTyped('5');
    EXPECT_EQ(frame->mStepId, 1);
    frame->TutorPassEvent(5);
    EXPECT_EQ(frame->mStepId, 2);
    frame->TutorPassEvent(TutorFrame::EVENT_TYPED + 5);
    frame->TutorPassEvent(5);
    frame->TutorTyped('4');
    EXPECT_EQ(frame->mStepId, 2);
    frame->TutorTyped('5');
    EXPECT_EQ(frame->mStepId, 3);
}

// A step passed by a typed digit asks for that digit, and the step it leads on to (the "+" that
// trades it) holds the field to the same digit; no other step asks for one, whatever its number.
TEST_F(TutorFrameTest, TheTypingStepsAndTheirDigitsComeFromTheScript)
{
    WriteScript(Script({StepXml(40, 41, 1, 1), StepXml(41, 7, 1, TutorFrame::EVENT_TYPED + 7), StepXml(7, 8, 1, 0),
                        StepXml(8, 9, 1, TutorFrame::EVENT_TYPED + 2), StepXml(9, 10, 1, TutorFrame::EVENT_TYPED + 3),
                        StepXml(10, 43, 1, 1), StepXml(43, -999, 1, 1)}));
    TutorFrame* frame = Enter(40);
    const std::vector<std::pair<int, char>> expected = {{40, 0}, {41, '7'}, {7, '7'}, {8, '2'}, {9, '3'}, {10, '3'}, {43, 0}};
    std::vector<std::pair<int, char>> seen;
    while (Frame() == frame && seen.size() < expected.size()) {
        seen.emplace_back(frame->mStepId, frame->TutorDigit());
        const TutorStep& step = frame->mSteps.at(frame->mStepId);
        if (step.Pass >= TutorFrame::EVENT_TYPED)
            frame->TutorTyped(char('0' + step.Pass - TutorFrame::EVENT_TYPED));
        else
            frame->TutorPassEvent(step.Pass);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
}

// The script names the step that keeps a journey's ticket back, and the journey's means of
// transport (whose ticket is the travel office's own).
TEST_F(TutorFrameTest, TheScriptNamesTheStepThatKeepsTheTicketBack)
{
    WriteScript("<DataTutor><KeepTicket Step=\"2\" Travel=\"1\"/><KeepTicket Step=\"3\" Travel=\"5\"/>" +
                StepXml(1, 2, 1, 1) + StepXml(2, 3, 1, 1) + StepXml(3, -999, 1, 1) + "</DataTutor>");
    TutorFrame* frame = Enter(1);
    EXPECT_EQ(frame->TravelKeptFor(), 0);
    frame->TutorPassEvent(1);
    EXPECT_EQ(frame->TravelKeptFor(), 1);
    frame->TutorPassEvent(1);
    EXPECT_EQ(frame->TravelKeptFor(), 5);
}

TEST_F(TutorFrameTest, Pictures)
{
    WriteScript(Script({StepXml(0, 3, 0, 55501, "Img=\"10001\""),
                        StepXml(3, 4, 2, 55502,
                                "Des=\"AB %name AB %BA& AB\" X=\"300\" Y=\"300\" W=\"40\" H=\"20\" Img=\"20001\" "
                                "ImgX=\"610\" ImgY=\"10\"")}));
    Profile().name = "ABBA";
    TutorFrame* frame = Enter(0);
    for (int n = 0; n < 10; ++n)
        frame->Tick(0.02);
    app->mWidgetManager->MouseMove(0, 767);
    EXPECT_EQ(quortest::CompareWithGolden(quortest::DataFile("tutor/page.png"),
                                          quortest::DrawWholeScreen(*app->mWidgetManager), 1024, 768),
              "");
    frame->TutorPassEvent(55501);
    for (int n = 0; n < 10; ++n)
        frame->Tick(0.02);
    EXPECT_EQ(quortest::CompareWithGolden(quortest::DataFile("tutor/box.png"),
                                          quortest::DrawWholeScreen(*app->mWidgetManager), 1024, 768),
              "");
}

} // namespace
