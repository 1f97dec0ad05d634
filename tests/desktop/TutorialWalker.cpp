#include "tests/desktop/TutorialWalker.h"

#include "tests/support/MiniGameMoves.h"

#include "tests/desktop/CampaignWalkerShared.h"

#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeProd.h"
#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgPuzzle.h"
#include "game/minigames/MgPuzzlePiece.h"
#include "game/minigames/MgUi.h"
#include "game/minigames/MgWine.h"
#include "game/minigames/MgWinePiece.h"
#include "game/quests/TutorFrame.h"
#include "game/shell/Award.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/world/BpSelect.h"
#include "game/world/Factory.h"
#include "game/world/GamePhase.h"
#include "game/world/Mission.h"
#include "game/quests/MissionReward.h"
#include "game/world/GetReward.h"
#include "game/world/Supplier.h"
#include "game/world/TradePanel.h"
#include "game/world/WorldMap.h"
#include "platform/Window.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"
#include "tests/support/GoldenImage.h"
#include "game/shell/DCapResource.h"
#include "game/shell/ResourceIds.h"
#include "graphics/DrawWatch.h"
#include "graphics/MemoryImage.h"
#include "graphics/Image.h"
#include "tests/desktop/ScreenReader.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace xdesk {

using namespace Quor;

namespace {

// Updates between two messages, and looks a control must stand still before it is used. In a
// lesson the player keeps the campaign walker's pace: a click at most every half second, nothing
// in a round's first second, a piece clicked only once it has been looked at for a quarter second.
constexpr int kPace = 6;
constexpr int kLessonPace = walker::kMovePace + 1;
constexpr int kStill = 10;
// Updates a new step is given to come in (its fade, a screen sliding) before anything is used.
constexpr int kSettle = 30;
// Windows key numbers.
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyTab = 9;
constexpr uint32_t kKeyEnter = 13;
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeyEnd = 35;

void Buttons(WidgetContainer* root, std::vector<ButtonWidget*>& out)
{
    for (Widget* child : root->mWidgets) {
        if (auto* button = dynamic_cast<ButtonWidget*>(child))
            out.push_back(button);
        Buttons(child, out);
    }
}

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.mWidth > 0 && inner.mHeight > 0 && inner.mX >= outer.mX && inner.mY >= outer.mY &&
           inner.mX + inner.mWidth <= outer.mX + outer.mWidth && inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
}

std::string Text(const Rect& r)
{
    std::ostringstream s;
    s << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << ", " << r.mHeight << ")";
    return s.str();
}

// The screen whose button a step names, by step: the events are button ids, which several
// screens share.
struct FieldStep {
    int panel;
    int slot;
    char digit;
    bool add;
};

enum class Screen { Any, Country, Dialog, Reward, Cellar, Supplier, Factory, Chooser, WorldMap, Hud };

Screen ScreenOfStep(int step)
{
    static const std::map<int, Screen> screens = [] {
        std::map<int, Screen> m;
        auto put = [&m](Screen screen, std::initializer_list<int> steps) {
            for (int step : steps)
                m[step] = screen;
        };
        put(Screen::Country, {6, 30, 36, 37, 46, 50, 52, 61, 66, 69, 73, 85, 90, 92, 94});
        put(Screen::Dialog, {7, 47, 51, 62, 70, 86, 91, 95});
        put(Screen::Reward, {8, 9, 48, 49, 63, 71, 72, 87, 88, 89, 96});
        put(Screen::Cellar, {38, 39, 58, 60});
        put(Screen::Supplier, {41, 43, 45, 65, 67, 68});
        put(Screen::Factory, {53, 56, 74, 84, 512, 612});
        put(Screen::Chooser, {54, 55});
        put(Screen::WorldMap, {93});
        put(Screen::Hud, {82, 83, 510, 513});
        return m;
    }();
    auto it = screens.find(step);
    return it == screens.end() ? Screen::Any : it->second;
}

// The listener of the screen's buttons; null when the screen is not open.
ButtonListener* ListenerOf(Screen screen, GamePhase& phase)
{
    auto panel = [&phase](int id) { return dynamic_cast<ButtonListener*>(phase.mPanels[id]); };
    switch (screen) {
    case Screen::Country:
        return panel(PANEL_COUNTRY_MAP);
    case Screen::Dialog:
        return panel(PANEL_MISSION);
    case Screen::Reward: {
        auto* dialog = dynamic_cast<Mission*>(phase.mPanels[PANEL_MISSION]);
        return dialog ? dialog->mRewardScreen : nullptr;
    }
    case Screen::Cellar:
        return panel(PANEL_CELLAR);
    case Screen::Supplier:
        return panel(PANEL_SUPPLIER);
    case Screen::Factory:
        return panel(PANEL_FACTORY);
    case Screen::Chooser: {
        auto* factory = dynamic_cast<Factory*>(phase.mPanels[PANEL_FACTORY]);
        return factory ? factory->mBpSelect : nullptr;
    }
    case Screen::WorldMap:
        return panel(PANEL_WORLD_MAP);
    case Screen::Hud:
        return panel(PANEL_INFO);
    case Screen::Any:
        break;
    }
    return nullptr;
}

// The steps that type into a quantity field, and those that then trade with its "+": the panel,
// the slot and the digit. An add step whose field was emptied types again first.
const FieldStep* FieldOfStep(int step)
{
    static const std::map<int, FieldStep> fields = {
        {40, {PANEL_SUPPLIER, 0, '5', false}}, {41, {PANEL_SUPPLIER, 0, '5', true}},
        {42, {PANEL_SUPPLIER, 5, '5', false}}, {43, {PANEL_SUPPLIER, 5, '5', true}},
        {57, {PANEL_CELLAR, 0, '4', false}},   {58, {PANEL_CELLAR, 0, '4', true}},
        {64, {PANEL_SUPPLIER, 0, '5', false}}, {65, {PANEL_SUPPLIER, 0, '5', true}},
    };
    auto f = fields.find(step);
    return f == fields.end() ? nullptr : &f->second;
}

// The goods a number step trades: the material of the supplier's slot, or the product of the
// cellar's slot; -1 when the panel or the slot is not there.
int GoodsOfStep(GamePhase& phase, const FieldStep& f)
{
    auto* trade = dynamic_cast<TradePanel*>(phase.mPanels[f.panel]);
    if (trade == nullptr || size_t(f.slot) >= trade->mSlots.size() || !trade->mSlots[size_t(f.slot)].active)
        return -1;
    const int item = trade->mSlots[size_t(f.slot)].item;
    if (f.panel == PANEL_SUPPLIER)
        return item;
    const std::vector<StockItem>& stock = phase.mProfile->stock;
    return item >= 0 && size_t(item) < stock.size() ? stock[size_t(item)].productId : -1;
}

// How many of those goods the player holds.
int64_t Held(GamePhase& phase, int panel, int goods)
{
    const PlayerProfile& p = *phase.mProfile;
    if (panel == PANEL_SUPPLIER) {
        auto m = p.materials.find(goods);
        return m == p.materials.end() ? 0 : m->second;
    }
    int64_t n = 0;
    for (const StockItem& item : p.stock)
        if (item.productId == goods)
            n += item.quantity;
    return n;
}

} // namespace

Point ArrowTip(const TutorFrame::Pointer& pointer)
{
    Image* arrow = pointer.arrow;
    if (arrow == nullptr)
        return {-1, -1};
    // The first of its two cels; the tip is the middle of the side it points to.
    const int w = arrow->GetWidth() / 2;
    const int h = arrow->GetHeight();
    if (arrow == TU_AL)
        return {pointer.x, pointer.y + h / 2};
    if (arrow == TU_AR)
        return {pointer.x + w - 1, pointer.y + h / 2};
    if (arrow == TU_AD)
        return {pointer.x + w / 2, pointer.y + h - 1};
    return {pointer.x + w / 2, pointer.y};
}

Rect ShownPart(Image* picture)
{
    const int w = picture->GetWidth();
    const int h = picture->GetHeight();
    std::vector<uint32_t> pixels;
    if (w <= 0 || h <= 0 || !picture->ReadPixels(Rect(0, 0, w, h), pixels))
        return Rect();
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pixels[size_t(y) * size_t(w) + size_t(x)] >> 24) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect() : Rect(left, top, right - left + 1, bottom - top + 1);
}

TutorialWalker::TutorialWalker(GameApp& game, Send send) : mGame(game), mSend(std::move(send)) {}

void TutorialWalker::Note(const std::string& problem)
{
    if (std::find(mProblems.begin(), mProblems.end(), problem) == mProblems.end())
        mProblems.push_back(problem);
}

GamePhase* TutorialWalker::Phase() const
{
    return dynamic_cast<GamePhase*>(mGame.screens[SCREEN_GAME]);
}

TutorFrame* TutorialWalker::Frame() const
{
    GamePhase* phase = Phase();
    return phase == nullptr ? nullptr : dynamic_cast<TutorFrame*>(phase->mPanels[PANEL_TUTOR]);
}

bool TutorialWalker::Usable(const Widget* widget) const
{
    return OnScreen(widget, mGame.mWidgetManager);
}

bool TutorialWalker::Click(const Widget* widget)
{
    if (mLook && !mLook(ScreenRect(widget)))
        return false;
    ClickOn(mSend, widget);
    mLastAct = mGame.mUpdateCount;
    return true;
}

TutorialWalker::Target TutorialWalker::Find(GamePhase& phase, TutorFrame& frame, int step)
{
    const TutorStep& s = frame.mSteps.at(step);
    Target t;
    auto field = [&](int panel, int slot, char digit) {
        if (auto* trade = dynamic_cast<TradePanel*>(phase.mPanels[panel]); trade && size_t(slot) < trade->mSlots.size())
            t.widget = trade->mSlots[size_t(slot)].field;
        t.what = "quantity field " + std::to_string(slot);
        t.type = digit;
    };
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    MgSkeleton* mini = host != nullptr ? host->mGame : nullptr;
    if (const FieldStep* f = FieldOfStep(step)) {
        auto* trade = dynamic_cast<TradePanel*>(phase.mPanels[f->panel]);
        const bool empty = trade != nullptr && size_t(f->slot) < trade->mSlots.size() &&
                           trade->mSlots[size_t(f->slot)].field->mString.empty();
        if (!f->add || empty) {
            field(f->panel, f->slot, f->digit);
            return t;
        }
    }
    switch (step) {
    case 67:
        if (!mTyped) {
            field(PANEL_SUPPLIER, 1, '5');
            return t;
        }
        break;
    case 504:
    case 505:
    case 602:
    case 603: {
        // The first click picks a piece, the second swaps it with the one holding its place.
        if (mPairFirst < 0) {
            std::string unclear;
            auto [a, b] = DrawnPair(phase, &unclear);
            if (!unclear.empty()) {
                Note("step " + std::to_string(step) + ": " + unclear);
                mDone = true;
            }
            if (auto* piece = dynamic_cast<MgWinePiece*>(a)) {
                mPairFirst = piece->mPieceId;
                mPairSecond = static_cast<MgWinePiece*>(b)->mPieceId;
            } else if (auto* tile = dynamic_cast<MgPuzzlePiece*>(a)) {
                mPairFirst = tile->mPieceId;
                mPairSecond = static_cast<MgPuzzlePiece*>(b)->mPieceId;
            }
        }
        const int id = step == 504 || step == 602 ? mPairFirst : mPairSecond;
        if (auto* machine = dynamic_cast<MgWine*>(mini); machine && machine->mPieces.count(id))
            t.widget = machine->mPieces.at(id);
        else if (auto* shaping = dynamic_cast<MgPuzzle*>(mini); shaping && shaping->mPieces.count(id))
            t.widget = shaping->mPieces.at(id);
        t.what = "piece " + std::to_string(id);
        return t;
    }
    case 706:
    case 708:
        if (auto* glaze = dynamic_cast<MgGlaze*>(mini)) {
            // A bowl seen to hold a glaze the piece lacks, else any covered one.
            t.widget = mBowls.Next(*glaze, true);
            if (t.widget == nullptr)
                for (auto& [slot, box] : glaze->mBoxes)
                    if (box->mReady && !box->mOpen && !box->mUsed) {
                        t.widget = box;
                        break;
                    }
        }
        t.what = "covered bowl";
        return t;
    default:
        break;
    }
    if (s.Pass == TutorFrame::EVENT_CATCHER) {
        t.widget = frame.mCatcher;
        t.what = "the page";
        t.framesOwn = true;
        return t;
    }
    if (s.Pass == TutorFrame::EVENT_NEXT) {
        t.widget = frame.mNext;
        t.what = "next";
        t.framesOwn = true;
        return t;
    }
    // Events that come by themselves: the timer, the machine's stops, the production's notice.
    if (s.Pass == TutorFrame::EVENT_TIMER || s.Pass == 11504 || s.Pass == 11507 || step == 511) {
        t.what = "wait";
        return t;
    }
    // A mini-game's end button comes when its game is over; until then the player plays.
    if (s.Pass == MgUi::ID_END && host != nullptr) {
        if (mini != nullptr && !mini->mFinished) {
            auto* machine = dynamic_cast<MgWine*>(mini);
            auto* glaze = dynamic_cast<MgGlaze*>(mini);
            if (mIdleLessons && glaze != nullptr) {
                // A covered bowl seen to hold a glaze the piece does not lack: each costs a chance.
                t.widget = mBowls.Spare(*glaze);
                t.what = "a move";
                return t;
            }
            if (mIdleLessons && machine == nullptr) {
                t.what = "a move";  // none comes: the clock runs out
                return t;
            }
            std::string unclear;
            t.widget = machine != nullptr && mWorstMachine ? WorstMove(*machine) : glaze != nullptr ? mBowls.Next(*glaze) : NextMove(phase, &unclear);
            if (!unclear.empty()) {
                Note("step " + std::to_string(step) + ": " + unclear);
                mDone = true;
            }
            // Every bowl covered and no glaze seen long enough to be known: the lesson is a guess.
            if (glaze != nullptr && t.widget == nullptr && mBowls.mLongestShow < BowlMemory::kLookUpdates && glaze->mStarted &&
                !glaze->mBoxes.empty() && std::all_of(glaze->mBoxes.begin(), glaze->mBoxes.end(), [](const auto& b) {
                    return b.second == nullptr || b.second->mUsed || (b.second->mReady && !b.second->mOpen);
                })) {
                Note("step " + std::to_string(step) + ": in Glaze Selection no bowl showed its glaze long enough to be seen (at most " +
                     std::to_string(mBowls.mLongestShow) + " updates in a row, a look takes " + std::to_string(BowlMemory::kLookUpdates) + ")");
                mDone = true;
            }
            t.what = glaze != nullptr ? "a bowl seen to hold a glaze the piece lacks (the glazes of " + std::to_string(mBowls.Known()) +
                                            " bowls taken in)"
                                      : "a move";
            return t;
        }
        if (auto* machine = dynamic_cast<MgWine*>(mini))
            mMachineResult = machine->mFinalScore;
        if (Usable(host->mEndButton)) {
            t.widget = host->mEndButton;
            t.what = "end";
        }
        return t;
    }
    // A button of the screens whose id is the step's event; the topmost when several are there.
    std::vector<ButtonWidget*> buttons;
    Buttons(mGame.mWidgetManager, buttons);
    const Screen screen = ScreenOfStep(step);
    ButtonListener* listener = ListenerOf(screen, phase);
    for (ButtonWidget* button : buttons)
        if (button->mId == s.Pass && button->mButtonListener != static_cast<ButtonListener*>(&frame) &&
            (screen == Screen::Any || button->mButtonListener == listener) && Usable(button))
            t.widget = button;
    t.what = "button " + std::to_string(s.Pass);
    return t;
}

Widget* TutorialWalker::WorstMove(MgWine& machine)
{
    // The second click of a swap begun.
    if (machine.mSelectedPiece >= 0 && machine.mSelectedPiece == mPairFirst && machine.mPieces.count(mPairSecond))
        return machine.mPieces.at(mPairSecond);
    // A row in reach that came in the recipe's order is put out of it: its first two pieces
    // swapped. The rows out of order are left as they come.
    std::map<int, std::map<int, MgWinePiece*>> rows;
    for (auto& [id, piece] : machine.mPieces)
        rows[piece->mRow][piece->mColumn] = piece;
    for (auto& [r, row] : rows) {
        const bool reachable = std::all_of(row.begin(), row.end(), [](const auto& entry) {
            const MgWinePiece* p = entry.second;
            return p->mY >= 110 && p->mY + p->mHeight < 543 && !p->mSwapping;
        });
        const bool ordered = std::all_of(row.begin(), row.end(), [](const auto& entry) { return entry.second->mMaterial == entry.first; });
        if (!reachable || !ordered || row.size() < 2 || row.begin()->second->mMaterial == std::next(row.begin())->second->mMaterial)
            continue;
        mPairFirst = row.begin()->second->mPieceId;
        mPairSecond = std::next(row.begin())->second->mPieceId;
        return row.begin()->second;
    }
    return nullptr;
}

bool TutorialWalker::Check(int step, const Rect& open, const Target& target)
{
    Found found{step, open, ScreenRect(target.widget), target.what};
    if (TutorFrame* frame = Frame(); frame != nullptr && !target.framesOwn) {
        const TutorFrame::Pointer pointer = frame->PointerOf(frame->mSteps.at(step));
        found.tip = ArrowTip(pointer);
        // Where the step names one of many pieces of the chute or the puzzle the arrow points at
        // the board that holds them, the step's open rectangle; where it names a covered bowl, at
        // one of them.
        const bool oneOfMany = target.what.rfind("piece", 0) == 0;
        const Rect named = oneOfMany ? open : found.control;
        if (pointer.arrow != nullptr && !named.Contains(found.tip.mX, found.tip.mY) &&
            !(target.what == "covered bowl" && OnCoveredBowl(found.tip)))
            Note("step " + std::to_string(step) + ": the arrow's tip at (" + std::to_string(found.tip.mX) + ", " +
                 std::to_string(found.tip.mY) + ") lies outside the " + target.what + " at " + Text(found.control));
    }
    mSteps.push_back(found);
    if (target.framesOwn || Inside(found.control, open))
        return true;
    Note("step " + std::to_string(step) + ": " + target.what + " at " + Text(found.control) +
                        " lies outside the open rectangle " + Text(open));
    return false;
}

bool TutorialWalker::Act()
{
    if (mDone)
        return false;
    const int now = mGame.mUpdateCount;
    GamePhase* phase = Phase();
    TutorFrame* frame = Frame();
    if (phase == nullptr) {
        // The main menu's game button.
        std::vector<ButtonWidget*> buttons;
        Buttons(mGame.mWidgetManager, buttons);
        if (now >= mLastAct + kSettle * 4)
            for (ButtonWidget* button : buttons)
                if (button->mId == 0 && mGame.screens[SCREEN_MAIN_MENU] != nullptr &&
                    button->mButtonListener == dynamic_cast<ButtonListener*>(mGame.screens[SCREEN_MAIN_MENU]) &&
                    Usable(button)) {
                    Click(button);
                    break;
                }
        return true;
    }
    if (frame == nullptr || frame->IsClosed()) {
        // The tutorial is over: the walk ends.
        if (mStep != -1000 && mGame.GetCurrentProfile().tutorialStep == TutorialFinished) {
            if (mHiddenSkipClicked)
                Note("at step " + std::to_string(mStep) +
                     " a click where the hidden Skip All stands ended the tutorial while the travel office's refusal showed");
            mDone = true;
            return false;
        }
        return true;
    }
    // The bowls of Glaze Selection are looked at while they show their glazes.
    auto* host = dynamic_cast<MgUi*>(phase->mPanels[PANEL_MINI_GAME]);
    if (host != nullptr) {
        if (auto* glaze = dynamic_cast<MgGlaze*>(host->mGame))
            // A bowl is seen while it is drawn, clickable or not (the lesson holds the board while
            // its pages speak).
            mBowls.Watch(*glaze, [this](const Widget* w) {
                const WidgetContainer* up = w != nullptr && w->mVisible ? w->mParent : nullptr;
                while (up != nullptr && up != mGame.mWidgetManager)
                    up = up->mParent;
                return up != nullptr;
            });
        else
            mBowls.Forget();
    } else {
        mBowls.Forget();
    }
    // A lesson's round begins when its game first runs.
    MgSkeleton* lesson = host != nullptr ? host->mGame : nullptr;
    if (lesson != mRoundGame) {
        mRoundGame = lesson;
        mRoundFrom = -1;
        mEyed = nullptr;
    }
    if (lesson != nullptr && lesson->mStarted && mRoundFrom < 0)
        mRoundFrom = now;
    const int step = frame->mStepId;
    if (auto shown = frame->mSteps.find(step); shown != frame->mSteps.end())
        mLastPage = shown->second.Des;
    if (step != mStep) {
        if (frame->mSteps.count(mStep) != 0) {
            mLeftStep = mStep;
            mLeftOpen = frame->OpenRect(frame->mSteps.at(mStep));
            CheckPassed(*phase, *frame);
            // Every step shows before the next one: only the actions that judge a lesson's
            // result choose the step that follows.
            const TutorStep& left = frame->mSteps.at(mStep);
            if (step != left.Next && left.Action != 608 && left.Action != 702)
                Note("step " + std::to_string(left.Next) + " was skipped unseen: step " + std::to_string(mStep) +
                     " was followed by step " + std::to_string(step));
        }
        mStep = step;
        mSince = now;
        mStillFor = 0;
        mTyped = false;
        mStartMoney = mGame.GetCurrentProfile().money;
        mSeenMoney = mStartMoney;
        mStartGoods = -1;
        if (auto road = mKeyRoads.find(step); road != mKeyRoads.end())
            mKeysDue = road->second;
        else if (mExplore)
            mKeysDue = {"tab", "all", "enter"};
        else
            mKeysDue.clear();
        if (const FieldStep* f = FieldOfStep(step); f != nullptr && f->add) {
            mGoods = GoodsOfStep(*phase, *f);
            mStartGoods = Held(*phase, f->panel, mGoods);
        }
        mMistakesDue = mExplore ? 1 + int(mRandom() % 2) : 0;
        // At a step that asks for a number both of the newcomer's number mistakes come: the
        // number typed before the field is clicked, and a wrong amount traded.
        if ((mExplore && FieldOfStep(step) != nullptr) || mWrongAmounts.count(step) != 0)
            mMistakesDue = 2;
        mMistakesMade = 0;
        if (step != 505 && step != 603)
            mPairFirst = mPairSecond = -1;
    }
    if (frame->mSteps.count(step) == 0)
        return true;
    // In a lesson's round the piece or bowl to click next is looked at at every update, whatever
    // the hands are doing.
    if (lesson != nullptr && lesson->mStarted && !lesson->mFinished) {
        const Target next = Find(*phase, *frame, step);
        if (mDone)
            return false;
        if (next.widget != mEyed) {
            mEyed = next.widget;
            mEyedFrom = now;
        }
    }
    RecordBanners(*phase, *frame, step);
    // A lesson's round is one step as long as its clock gives (the shaping lesson's 500 s), and a
    // person's pace takes about a minute to play it: there the patience is for the next click.
    if (now - (lesson != nullptr ? std::max(mSince, mLastAct) : mSince) > mPatience) {
        const Target t = Find(*phase, *frame, step);
        Note("step " + std::to_string(step) + " did not pass: " + t.what +
                            (t.widget != nullptr ? " at " + Text(ScreenRect(t.widget)) : std::string(" not on the screen")) +
                            ", open rectangle " + Text(frame->OpenRect(frame->mSteps.at(step))));
        mDone = true;
        return false;
    }
    // Money goes only at the steps that ask for a purchase (the supplier's "+" steps) and at the
    // travel office: anything else spent it past what the step left open.
    if (const int money = mGame.GetCurrentProfile().money; money != mSeenMoney) {
        const TutorStep& s = frame->mSteps.at(step);
        const Screen screen = ScreenOfStep(step);
        const bool buys = (screen == Screen::Supplier && s.Pass >= 0 && s.Pass < 12) || screen == Screen::WorldMap;
        if (money < mSeenMoney && !buys)
            Note("step " + std::to_string(step) + ": $" + std::to_string(mSeenMoney - money) +
                 " spent at a step that asks for no purchase");
        mSeenMoney = money;
    }
    if (now < mSince + kSettle || now < mLastAct + (lesson != nullptr ? kLessonPace : kPace))
        return true;
    if (mCovers.empty() || mCovers.back().step != step)
        RecordCover(*phase, *frame, step);
    CheckCardAbove(*phase, step);
    CheckPointing(*phase, *frame, step);
    // A message answered first: the supplier's "not enough money" after too large an order.
    if (auto* supplier = dynamic_cast<Supplier*>(phase->mPanels[PANEL_SUPPLIER]);
        supplier != nullptr && supplier->mMessageShown && Usable(supplier->mMessageOk)) {
        Click(supplier->mMessageOk);
        return true;
    }
    // A ticket refused by the travel office leaves the tutorial waiting for a place abroad that
    // is never reached.
    if (auto* map = dynamic_cast<WorldMap*>(phase->mPanels[PANEL_WORLD_MAP]); map != nullptr && map->mHintShown) {
        if (ClickHiddenSkip(*frame, step))
            return true;
        Note("at step " + std::to_string(step) + " the travel office refused the ticket with $" +
             std::to_string(mGame.GetCurrentProfile().money) + ": " + map->mHintText);
        mDone = true;
        return false;
    }
    // The step that lets the player buy as much as they like before a journey is the one at which
    // the script keeps its ticket back.
    if (mSpendAll && !mSpent && frame->mTicketSteps.count(step) != 0 && SpendAll(*phase, step))
        return true;
    // A mini-game's bonus is taken before anything else: the tutorial goes on only once it is.
    if (GetReward* bonus = BonusPopup(*phase); bonus != nullptr && Usable(bonus->mOkButton)) {
        Click(bonus->mOkButton);
        return true;
    }
    if (!mKeysDue.empty()) {
        const std::string move = mKeysDue.front();
        mKeysDue.erase(mKeysDue.begin());
        KeyMove(*phase, step, move);
        return true;
    }
    if (mMistakesDue > 0) {
        Mistake(*phase, *frame, step);
        --mMistakesDue;
        ++mMistakesMade;
        return true;
    }
    const Target t = Find(*phase, *frame, step);
    if (!Usable(t.widget)) {
        mStillFor = 0;
        // What stands in the way and the step's text asks to be closed first: the award gallery
        // of an award just won, a mini-game's bonus.
        auto* award = dynamic_cast<Award*>(mGame.screens[SCREEN_AWARD]);
        GetReward* bonus = BonusPopup(*phase);
        if (award != nullptr && Usable(award->mCloseButton)) {
            Click(award->mCloseButton);
        } else if (bonus != nullptr && Usable(bonus->mOkButton)) {
            // A bonus is taken before anything else: its OK lies above the step's blockers.
            Click(bonus->mOkButton);
        }
        return true;
    }
    const Rect where = ScreenRect(t.widget);
    mStillFor = where == mLastRect ? mStillFor + 1 : 0;
    mLastRect = where;
    const bool playing = t.what == "a move";
    if (!playing && mStillFor < kStill)
        return true;
    // A piece or bowl of a lesson's game: its round's first second gone, and looked at first.
    const bool piece = playing || t.what.rfind("piece", 0) == 0 || t.what == "covered bowl";
    if (piece && t.widget != mEyed) {
        mEyed = t.widget;
        mEyedFrom = now;
    }
    if (piece && (mRoundFrom < 0 || now < mRoundFrom + walker::kFirstSecond || now < mEyedFrom + walker::kLookUpdates))
        return true;
    if (!playing && (mSteps.empty() || mSteps.back().step != step) &&
        !Check(step, frame->OpenRect(frame->mSteps.at(step)), t)) {
        // The fault is named; the walk goes on past it, so that one run names every fault.
        for (Widget* blocker : frame->mBlockers)
            phase->RemoveWidget(blocker);
    }
    if (!Click(t.widget))
        return true;
    if (mExplore && t.framesOwn) {
        // A double click: the second click comes before the next step has been drawn.
        ClickOn(mSend, t.widget);
        mMistakes.push_back(std::to_string(step) + " double-clicks " + t.what);
    }
    if (t.type != 0) {
        // Whatever the field holds goes first, as a player clears a wrong number.
        Key(kKeyEnd);
        for (int i = 0; i < 4; ++i)
            Key(kKeyBackspace);
        mSend(plat::WM_CHAR, uint32_t(t.type), 0, 0);
        mTyped = true;
    }
    return true;
}

bool TutorialWalker::SpendAll(GamePhase& phase, int step)
{
    // Bone Ash, the second offer: as many as the money pays for at the price shown.
    auto* supplier = dynamic_cast<Supplier*>(phase.mPanels[PANEL_SUPPLIER]);
    if (supplier == nullptr || supplier->mSlots.size() < 2)
        return false;
    const TradePanel::TradeSlot& slot = supplier->mSlots[1];
    if (!slot.active || slot.unitPrice <= 0 || !Usable(slot.field) || !Usable(slot.add) || !Click(slot.field))
        return false;
    const int amount = mGame.GetCurrentProfile().money / slot.unitPrice;
    Key(kKeyEnd);
    for (int i = 0; i < 4; ++i)
        Key(kKeyBackspace);
    for (char digit : std::to_string(amount))
        mSend(plat::WM_CHAR, uint32_t(digit), 0, 0);
    ClickOn(mSend, slot.add);
    mLastAct = mGame.mUpdateCount;
    mSpent = true;
    mMistakes.push_back(std::to_string(step) + " orders all the money pays for (" +
                        std::to_string(amount) + ") and clicks its +");
    return true;
}

void TutorialWalker::KeyMove(GamePhase& phase, int step, const std::string& move)
{
    Widget* focus = mGame.mWidgetManager->mFocusWidget;
    std::string into = "nothing";
    const TradePanel::TradeSlot* focused = nullptr;
    for (int id : {PANEL_SUPPLIER, PANEL_CELLAR})
        if (auto* trade = dynamic_cast<TradePanel*>(phase.mPanels[id]))
            for (const TradePanel::TradeSlot& slot : trade->mSlots)
                if (slot.field == focus) {
                    focused = &slot;
                    into = std::string(id == PANEL_SUPPLIER ? "supplier" : "cellar") + " field " + std::to_string(slot.index);
                }
    if (move == "tab" || move == "enter") {
        Key(move == "tab" ? kKeyTab : kKeyEnter);
        mMistakes.push_back(std::to_string(step) + " presses " + (move == "tab" ? "Tab" : "Enter") + " into " + into);
        return;
    }
    std::string digits = move;
    if (move == "all") {
        int64_t amount = 100;
        const PlayerProfile& p = mGame.GetCurrentProfile();
        if (focused != nullptr && focused->active && phase.mPanels[PANEL_SUPPLIER] != nullptr && focused->unitPrice > 0)
            amount = p.money / focused->unitPrice;
        else if (focused != nullptr && focused->active && focused->item >= 0 && size_t(focused->item) < p.stock.size())
            amount = p.stock[size_t(focused->item)].quantity;
        digits = std::to_string(std::clamp<int64_t>(amount, 1, 9999));
    }
    for (char digit : digits)
        mSend(plat::WM_CHAR, uint32_t(digit), 0, 0);
    mLastAct = mGame.mUpdateCount;
    mMistakes.push_back(std::to_string(step) + " types " + digits + " into " + into);
}

bool TutorialWalker::ClickHiddenSkip(TutorFrame& frame, int step)
{
    if (mHiddenSkipClicked || !frame.mSkipShown)
        return false;
    mHiddenSkipClicked = true;
    const Rect at = ScreenRect(frame.mSkip);
    ClickAt(mSend, at.mX + at.mWidth / 2, at.mY + at.mHeight / 2);
    mLastAct = mGame.mUpdateCount;
    mMistakes.push_back(std::to_string(step) + " clicks where the hidden Skip All stands");
    return true;
}

void TutorialWalker::Explore(uint32_t seed)
{
    mExplore = true;
    mRandom.seed(seed);
}

void TutorialWalker::Key(uint32_t key)
{
    mSend(plat::WM_KEYDOWN, key, 0, 0);
    mSend(plat::WM_KEYUP, key, 0, 0);
    mLastAct = mGame.mUpdateCount;
}

bool TutorialWalker::Mistake(GamePhase& phase, TutorFrame& frame, int step)
{
    const Rect open = frame.OpenRect(frame.mSteps.at(step));
    auto note = [&](const std::string& what) { mMistakes.push_back(std::to_string(step) + " " + what); };
    // A point of the open rectangle (of the screen when there is none) off the frame's own menu
    // and skip buttons, which no mistake presses.
    auto point = [&]() -> std::pair<int, int> {
        const Rect area = open.mWidth > 0 ? open : Rect(0, 0, 1024, 768);
        for (int tries = 0; tries < 20; ++tries) {
            const int x = area.mX + int(mRandom() % uint32_t(std::max(1, area.mWidth)));
            const int y = area.mY + int(mRandom() % uint32_t(std::max(1, area.mHeight)));
            bool onFrame = false;
            for (Widget* own : {static_cast<Widget*>(frame.mMenu), static_cast<Widget*>(frame.mSkip)})
                onFrame = onFrame || (Usable(own) && ScreenRect(own).Contains(x, y));
            if (!onFrame)
                return {x, y};
        }
        return {-1, -1};
    };
    auto clickAt = [&](int x, int y) {
        ClickAt(mSend, x, y);
        mLastAct = mGame.mUpdateCount;
    };
    TradePanel* trade = nullptr;
    for (int id : {PANEL_SUPPLIER, PANEL_CELLAR})
        if (auto* panel = dynamic_cast<TradePanel*>(phase.mPanels[id]))
            trade = panel;
    // At a step that asks for a number, the first mistake is the newcomer's commonest: the number
    // typed before the field is clicked.
    const FieldStep* numberStep = trade != nullptr ? FieldOfStep(step) : nullptr;
    if (numberStep != nullptr && mMistakesMade == 0) {
        mSend(plat::WM_CHAR, uint32_t(numberStep->digit), 0, 0);
        mLastAct = mGame.mUpdateCount;
        note(std::string("types ") + numberStep->digit + " before clicking the field");
        return true;
    }
    if (numberStep != nullptr && mMistakesMade == 1 && size_t(numberStep->slot) < trade->mSlots.size()) {
        // A wrong amount in the field the step opens, traded at once with its "+": fewer, more
        // or none; at a step that asks for "+", fewer is the first of two batches.
        const TradePanel::TradeSlot& slot = trade->mSlots[size_t(numberStep->slot)];
        const int asked = numberStep->digit - '0';
        const int kind = int(mRandom() % 3);
        int amount = kind == 0 ? asked - 1 - int(mRandom() % 2) : kind == 1 ? asked + 2 : 0;
        if (auto forced = mWrongAmounts.find(step); forced != mWrongAmounts.end())
            amount = forced->second;
        Click(slot.field);
        Key(kKeyEnd);
        for (int i = 0; i < 4; ++i)
            Key(kKeyBackspace);
        mSend(plat::WM_CHAR, uint32_t('0' + amount), 0, 0);
        if (Usable(slot.add))
            ClickOn(mSend, slot.add);
        mLastAct = mGame.mUpdateCount;
        note(std::string("types ") + (amount < asked ? "fewer" : amount > asked ? "more" : "the amount") + " (" +
             std::to_string(amount) + ") into field " +
             std::to_string(slot.index) + " and clicks its +");
        return true;
    }
    const uint32_t draw = mRandom() % 10;
    switch (draw) {
    case 0: {
        // Typing before clicking a field: the keys go where the focus was left.
        const char digit = "457"[mRandom() % 3];
        mSend(plat::WM_CHAR, uint32_t(digit), 0, 0);
        mLastAct = mGame.mUpdateCount;
        note(std::string("types ") + digit);
        return true;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
        // A key that does nothing here, or closes or leaves what is in front.
        static const std::pair<uint32_t, const char*> keys[] = {
            {kKeyEnter, "Enter"}, {kKeyEscape, "Escape"}, {kKeyTab, "Tab"}, {kKeyBackspace, "Backspace"}};
        const auto& [key, name] = keys[draw - 1];
        Key(key);
        note(std::string("presses ") + name);
        return true;
    }
    case 5:
    case 6: {
        // A click somewhere in the open rectangle, once or twice.
        auto [x, y] = point();
        if (x < 0)
            return false;
        clickAt(x, y);
        const bool twice = mRandom() % 2 == 1;
        if (twice)
            clickAt(x, y);
        note((twice ? "clicks twice at " : "clicks at ") + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    case 7:
        // A wrong amount in the field the step opens.
        if (trade != nullptr)
            for (const TradePanel::TradeSlot& slot : trade->mSlots)
                if (slot.active && Inside(ScreenRect(slot.field), open)) {
                    Click(slot.field);
                    mSend(plat::WM_CHAR, uint32_t('7'), 0, 0);
                    note("types 7 into field " + std::to_string(slot.index));
                    return true;
                }
        return false;
    case 8:
        // Another material's "+".
        if (trade != nullptr) {
            const TradePanel::TradeSlot& slot = trade->mSlots[mRandom() % trade->mSlots.size()];
            if (slot.active && Usable(slot.add)) {
                Click(slot.add);
                note("clicks + of slot " + std::to_string(slot.index));
                return true;
            }
        }
        return false;
    default: {
        // Closing the screen in front: its exit.
        std::vector<ButtonWidget*> buttons;
        Buttons(mGame.mWidgetManager, buttons);
        for (ButtonWidget* button : buttons)
            if (button->mId == 999 && Usable(button) && button->mButtonListener != static_cast<ButtonListener*>(&frame)) {
                Click(button);
                note("clicks the exit");
                return true;
            }
        return false;
    }
    }
}

void TutorialWalker::CheckPassed(GamePhase& phase, TutorFrame& frame)
{
    const TutorStep& left = frame.mSteps.at(mLeftStep);
    const std::string name = "step " + std::to_string(mLeftStep);
    const Screen screen = ScreenOfStep(mLeftStep);
    // A step that asks for a number in a field passed with that number in the field it opens.
    if (const FieldStep* typed = FieldOfStep(mLeftStep); typed != nullptr && !typed->add) {
        for (int id : {PANEL_SUPPLIER, PANEL_CELLAR})
            if (auto* trade = dynamic_cast<TradePanel*>(phase.mPanels[id]))
                for (const TradePanel::TradeSlot& slot : trade->mSlots)
                    if (slot.active && Inside(ScreenRect(slot.field), mLeftOpen) &&
                        slot.field->mString != std::string(1, typed->digit))
                        Note(name + " passed with \"" + slot.field->mString + "\" in the field it opens");
    }
    // A step that asks for "+" passed on a trade that went through, of the amount its text asked.
    if ((screen == Screen::Supplier || screen == Screen::Cellar) && left.Pass >= 0 && left.Pass < 12 &&
        mGame.GetCurrentProfile().money == mStartMoney)
        Note(name + " passed, but nothing was traded");
    if (const FieldStep* f = FieldOfStep(mLeftStep); f != nullptr && f->add && mStartGoods >= 0) {
        const int64_t traded = Held(phase, f->panel, mGoods) - mStartGoods;
        if (traded != (f->panel == PANEL_CELLAR ? -(f->digit - '0') : f->digit - '0'))
            Note(name + " passed after a trade of " + std::to_string(traded < 0 ? -traded : traded) +
                 " pieces; its text asks for " + std::string(1, f->digit));
    }
}

void TutorialWalker::RecordCover(GamePhase& phase, TutorFrame& frame, int step)
{
    const TutorStep& s = frame.mSteps.at(step);
    Cover cover;
    cover.step = step;
    if (Image* box = TutorStepImage(s.Img); box != nullptr && s.Img == 20001) {
        // What the box covers is the part of its picture that shows, where the step places it.
        const Rect shown = ShownPart(box);
        if (shown.mWidth <= 0)
            Note("step " + std::to_string(step) + ": the text box's pixels cannot be read");
        cover.box = Rect(s.ImgX + shown.mX, s.ImgY + shown.mY, shown.mWidth, shown.mHeight);
    }
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    MgSkeleton* mini = host != nullptr ? host->mGame : nullptr;
    if (mini != nullptr && mini->mFinished)
        cover.screen = "result";
    else if (dynamic_cast<MgWine*>(mini))
        cover.screen = "machine";
    else if (dynamic_cast<MgPuzzle*>(mini))
        cover.screen = "shaping";
    else if (dynamic_cast<MgGlaze*>(mini))
        cover.screen = "glaze";
    else if (ScreenOfStep(step) == Screen::Dialog)
        cover.screen = "dialog";
    else if (ScreenOfStep(step) == Screen::Reward)
        cover.screen = "reward";
    mCovers.push_back(cover);
    const Rect both = cover.box.Intersection(frame.OpenRect(s));
    if (both.mWidth > 0 && both.mHeight > 0)
        Note("step " + std::to_string(step) + ": the text box lies over the open rectangle");
    // The lessons run on their mini-game: a lesson step without one is a dead end.
    const bool lesson = (step >= 501 && step <= 508) || (step >= 601 && step <= 604) || (step >= 701 && step <= 708);
    if (lesson && mini == nullptr)
        Note("step " + std::to_string(step) + " shows without its mini-game");
}

bool TutorialWalker::OnCoveredBowl(const Point& at) const
{
    GamePhase* phase = Phase();
    auto* host = phase != nullptr ? dynamic_cast<MgUi*>(phase->mPanels[PANEL_MINI_GAME]) : nullptr;
    auto* glaze = host != nullptr ? dynamic_cast<MgGlaze*>(host->mGame) : nullptr;
    if (glaze == nullptr)
        return false;
    // A covered bowl that hides a glaze the piece lacks: one that does not costs a chance.
    for (const auto& [slot, bowl] : glaze->mBoxes)
        if (bowl != nullptr && bowl->mReady && !bowl->mOpen && !bowl->mUsed && glaze->Lacks(bowl->mGlaze) && Usable(bowl) &&
            ScreenRect(bowl).Contains(at.mX, at.mY))
            return true;
    return false;
}

void TutorialWalker::CheckPointing(GamePhase& phase, TutorFrame& frame, int step)
{
    // Looked at once in each state of the screen: a reward's card standing over it or not, the
    // step's control there to be clicked or not.
    const bool card = phase.RewardScreenOver();
    const Target t = card ? Target{} : Find(phase, frame, step);
    const bool clickable = Usable(t.widget);
    if (!mPointingSeen.insert({step, int(card) * 2 + int(clickable)}).second)
        return;
    std::string none;
    if (card)
        none = "a reward's card stands over the screen";
    else if (!clickable)
        none = "nothing on the screen passes the step (" + t.what + ")";
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    CheckArrow(frame, step, host != nullptr ? host->mGame : nullptr, none, clickable ? &t : nullptr);
}

void TutorialWalker::CheckArrow(TutorFrame& frame, int step, const MgSkeleton* mini, const std::string& none, const Target* target)
{
    // The screen drawn whole as the player sees it: the step's arrow and every text drawn under it.
    std::vector<DrawWatch::Drawn> shown;
    DrawWatch::Set([&shown](const DrawWatch::Drawn& drawn) { shown.push_back(drawn); }, true);
    ScreenReader::DrawWhole(mGame);
    DrawWatch::Set({});
    const Image* const arrows[] = {TU_AL, TU_AD, TU_AR, TU_AU};
    auto isArrow = [&](const DrawWatch::Drawn& d) {
        return d.mImage != nullptr && std::find(std::begin(arrows), std::end(arrows), d.mImage) != std::end(arrows);
    };
    const auto arrow = std::find_if(shown.begin(), shown.end(), isArrow);
    const std::string name = "step " + std::to_string(step);
    CheckLineBreaks(frame, step, shown);
    if (arrow == shown.end())
        return;
    // One arrow a step.
    if (const auto count = std::count_if(shown.begin(), shown.end(), isArrow); count > 1) {
        std::string where;
        for (const DrawWatch::Drawn& d : shown)
            if (isArrow(d))
                where += " " + Text(d.mRect);
        Note(name + ": " + std::to_string(count) + " arrows drawn, at" + where);
    }
    // While a lesson's round plays, a step that names nothing leaves the board to the player.
    if (mini != nullptr && mini->mStarted && !mini->mFinished && frame.mSteps.at(step).Des.empty())
        Note(name + ": an arrow points into the lesson's board while its round plays");
    // An arrow only while the screen shows what it points at, open to a click.
    if (!none.empty())
        Note(name + ": an arrow at " + Text(arrow->mRect) + " while " + none);
    // Its tip on the control the walker would click: a field where the step types, a covered
    // bowl where it names one (any of them); a piece's board is the open rectangle.
    const TutorFrame::Pointer drawn{const_cast<Image*>(arrow->mImage), arrow->mRect.mX, arrow->mRect.mY};
    const Point tip = ArrowTip(drawn);
    if (target != nullptr && !target->framesOwn && target->what != "a move") {
        const bool board = target->what.rfind("piece", 0) == 0;
        const Rect named = board ? frame.OpenRect(frame.mSteps.at(step)) : ScreenRect(target->widget);
        if (!named.Contains(tip.mX, tip.mY) && !(target->what == "covered bowl" && OnCoveredBowl(tip)))
            Note(name + ": the arrow's tip at (" + std::to_string(tip.mX) + ", " + std::to_string(tip.mY) + ") lies outside the " +
                 target->what + " at " + Text(named));
    }
    // What the arrow covers is its picture's opaque pixels (a head and a shaft), not its cel.
    const Rect part = arrow->mPart.mWidth > 0 ? arrow->mPart : Rect(0, 0, arrow->mRect.mWidth, arrow->mRect.mHeight);
    auto* image = dynamic_cast<MemoryImage*>(const_cast<Image*>(arrow->mImage));
    const uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits == nullptr) {
        Note(name + ": the arrow's pixels cannot be read");
        return;
    }
    // The arrow's opaque pixels in the rectangle.
    auto cover = [&](const Rect& r) {
        const Rect both = r.Intersection(arrow->mRect);
        int covered = 0;
        for (int y = both.mY; y < both.mY + both.mHeight; ++y)
            for (int x = both.mX; x < both.mX + both.mWidth; ++x)
                covered += (bits[size_t(part.mY + y - arrow->mRect.mY) * size_t(image->mWidth) + size_t(part.mX + x - arrow->mRect.mX)] >> 24) >= 128;
        return covered;
    };
    // Where it points at a quantity field or its "+", it lies on neither the "+" nor the field
    // beside: the arrow shows which of the two the words ask for.
    if (target != nullptr && Usable(target->widget))
        for (int id : {PANEL_SUPPLIER, PANEL_CELLAR})
            if (auto* trade = dynamic_cast<TradePanel*>(Phase()->mPanels[id]))
                for (const TradePanel::TradeSlot& slot : trade->mSlots) {
                    const Widget* partner = target->widget == slot.field ? static_cast<const Widget*>(slot.add)
                                            : target->widget == slot.add ? static_cast<const Widget*>(slot.field)
                                                                         : nullptr;
                    if (partner == nullptr || !Usable(partner))
                        continue;
                    if (const int covered = cover(ScreenRect(partner)); covered > 0)
                        Note(name + ": the arrow at " + Text(arrow->mRect) + " pointing at the " + target->what +
                             " lies on its " + (partner == slot.add ? "\"+\"" : "field") + " at " + Text(ScreenRect(partner)) +
                             " (" + std::to_string(covered) + " pixels)");
                }
    // A rating's stars are read as a text is.
    auto read = [](const DrawWatch::Drawn& d) {
        return !d.mText.empty() || d.mImage == GM_I_LV0 || d.mImage == GM_I_LV1 || d.mImage == GM_I_LV2 ||
               d.mImage == GM_I_LV3;
    };
    for (auto text = shown.begin(); text != arrow; ++text) {
        const Rect both = text->mRect.Intersection(arrow->mRect);
        if (!read(*text) || both.mWidth <= 0 || both.mHeight <= 0)
            continue;
        int covered = 0;
        for (int y = both.mY; y < both.mY + both.mHeight; ++y)
            for (int x = both.mX; x < both.mX + both.mWidth; ++x)
                covered += (bits[size_t(part.mY + y - arrow->mRect.mY) * size_t(image->mWidth) + size_t(part.mX + x - arrow->mRect.mX)] >> 24) >= 128;
        if (covered > 0)
            Note(name + ": the arrow at " + Text(arrow->mRect) + " covers " +
                 (text->mText.empty() ? std::string("a rating's stars") : "the text \"" + text->mText + "\"") + " at " +
                 Text(text->mRect) + " (" + std::to_string(covered) + " pixels)");
    }
}

void TutorialWalker::CheckLineBreaks(TutorFrame& frame, int step, const std::vector<DrawWatch::Drawn>& shown)
{
    // The step's words as the frame wrote them: the lines of its first block, the plain words
    // that lead into what to click, each a text drawn at the block's left edge.
    const TutorStep& at = frame.mSteps.at(step);
    const std::vector<TutorTextRun> runs = CutTutorText(at.Des, mGame.GetCurrentProfile().name);
    if (runs.size() < 2 || runs[0].kind == 2)
        return;
    const int left = at.ImgX + 40;
    std::vector<std::string> lines;
    std::string rest = runs[0].text;
    for (const DrawWatch::Drawn& drawn : shown) {
        if (drawn.mText.empty() || drawn.mRect.mX != left)
            continue;
        const size_t where = rest.find(drawn.mText);
        if (where == std::string::npos || rest.find_first_not_of(' ') < where)
            continue;
        lines.push_back(drawn.mText);
        rest = rest.substr(where + drawn.mText.size());
    }
    // A person does not leave the last word before what to click alone on its line ("To accept
    // it," / "click" / "OK").
    if (lines.size() < 2)
        return;
    const std::string last = lines.back().substr(0, lines.back().find_last_not_of(' ') + 1);
    if (last.find(' ') == std::string::npos)
        Note("step " + std::to_string(step) + ": its words end with \"" + last + "\" alone on a line, after \"" +
             lines[lines.size() - 2] + "\"");
}

namespace {

// Whether a reward's card (a quest's reward or a mini-game's bonus) stands whole: faded in and
// showing its reward.
bool CardStandsWhole(GamePhase& phase)
{
    for (Widget* child : phase.mWidgets) {
        if (!child->mVisible)
            continue;
        if (auto* quest = dynamic_cast<MissionReward*>(child); quest && quest->mShown && quest->mFade.mAlpha == 255)
            return true;
        if (auto* bonus = dynamic_cast<GetReward*>(child);
            bonus && bonus->mShown && !bonus->mFadingIn && !bonus->mFadingOut)
            return true;
    }
    return false;
}

// Within two steps in each channel: a card that stands at 254 of 255 lets what lies under it
// show by a step.
bool Alike(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2)
            return false;
    return true;
}

} // namespace

void TutorialWalker::CheckCardAbove(GamePhase& phase, int step)
{
    if (mCardsChecked.count(step) != 0 || !CardStandsWhole(phase) || GR_BG == nullptr)
        return;
    mCardsChecked.insert(step);
    const int w = GR_BG->GetWidth();
    const int h = GR_BG->GetHeight();
    std::vector<uint32_t> card;
    if (!GR_BG->ReadPixels(Rect(0, 0, w, h), card)) {
        Note("step " + std::to_string(step) + ": the reward card's pixels cannot be read");
        return;
    }
    // Both drawn into memory; the game's own screen is drawn whole again at its next frame.
    WidgetManager& widgets = *mGame.mWidgetManager;
    auto* screen = widgets.mImage;
    widgets.SetAllDirty();
    const std::vector<uint32_t> with = quortest::DrawWholeScreen(widgets);
    GamePanel* frame = std::exchange(phase.mPanels[PANEL_TUTOR], nullptr);
    widgets.SetAllDirty();
    const std::vector<uint32_t> without = quortest::DrawWholeScreen(widgets);
    phase.mPanels[PANEL_TUTOR] = frame;
    widgets.mImage = screen;
    widgets.SetAllDirty();
    const int left = (phase.mWidth - w) / 2;
    constexpr int kTop = 50;  // where both reward screens stand their card
    int differ = 0;
    for (int y = 0; y < h && kTop + y < 768; ++y)
        for (int x = 0; x < w && left + x < 1024; ++x) {
            const size_t at = size_t(kTop + y) * 1024 + size_t(left + x);
            if ((card[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0xFF && !Alike(with[at], without[at]))
                ++differ;
        }
    if (differ > 0)
        Note("step " + std::to_string(step) + ": the tutorial's frame shows over the reward's card (" +
             std::to_string(differ) + " pixels)");
    // The step's words stay readable beside the card: none of the lines its box writes lies
    // under the card's pixels.
    TutorFrame* tutor = Frame();
    if (tutor == nullptr || tutor->mSteps.count(step) == 0 || tutor->mSteps.at(step).Type == 0)
        return;
    const TutorStep& at = tutor->mSteps.at(step);
    std::string words;
    for (const TutorTextRun& run : CutTutorText(at.Des, mGame.GetCurrentProfile().name))
        words += run.text;
    std::vector<DrawWatch::Drawn> shown;
    DrawWatch::Set([&shown](const DrawWatch::Drawn& drawn) { shown.push_back(drawn); }, true);
    ScreenReader::DrawWhole(mGame);
    DrawWatch::Set({});
    for (const DrawWatch::Drawn& line : shown) {
        if (line.mText.empty() || line.mRect.mX != at.ImgX + 40 || words.find(line.mText) == std::string::npos)
            continue;
        int hidden = 0;
        for (int y = std::max(line.mRect.mY, kTop); y < std::min(line.mRect.mY + line.mRect.mHeight, kTop + h); ++y)
            for (int x = std::max(line.mRect.mX, left); x < std::min(line.mRect.mX + line.mRect.mWidth, left + w); ++x)
                hidden += (card[size_t(y - kTop) * size_t(w) + size_t(x - left)] >> 24) == 0xFF;
        if (hidden > 0)
            Note("step " + std::to_string(step) + ": the reward's card hides the step's words \"" + line.mText + "\" at " +
                 Text(line.mRect));
    }
}

void TutorialWalker::RecordBanners(GamePhase& phase, TutorFrame& frame, int step)
{
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    if (host == nullptr || host->mEffects == nullptr || host->mGame == nullptr)
        return;
    MgSkeleton* mini = host->mGame;
    auto* glaze = dynamic_cast<MgGlaze*>(mini);
    for (const auto& effect : host->mEffects->mEffects) {
        std::string what;
        if (effect->mNotifyId == MgUi::ID_READY_SIGN)
            what = "ready-sign";
        else if (glaze != nullptr && effect->mNotifyId == MgGlaze::ID_DEAL)
            what = "memory-sign";
        else
            continue;
        auto banner = std::find_if(mBanners.begin(), mBanners.end(),
                                   [&](const Banner& b) { return b.step == step && b.what == what; });
        if (banner == mBanners.end()) {
            Banner b;
            b.step = step;
            b.what = what;
            b.screen = glaze != nullptr ? "glaze" : dynamic_cast<MgWine*>(mini) ? "machine" : "shaping";
            const TutorStep& s = frame.mSteps.at(step);
            if (Image* box = TutorStepImage(s.Img); box != nullptr && s.Img == 20001)
                b.box = Rect(s.ImgX, s.ImgY, box->GetWidth(), box->GetHeight());
            mBanners.push_back(b);
            banner = mBanners.end() - 1;
        }
        // The whole cel: the effect grows to it and shrinks from it.
        banner->area = Rect(effect->mX, effect->mY, effect->mCelWidth, effect->mCelHeight);
        auto add = [&](const Rect& r) {
            if (std::find(banner->pieces.begin(), banner->pieces.end(), r) == banner->pieces.end())
                banner->pieces.push_back(r);
        };
        if (glaze != nullptr) {
            for (const auto& [slot, bowl] : glaze->mBoxes)
                add(ScreenRect(bowl));
            // The line the game writes at (450, 300) while the required glazes show.
            if (glaze->mShowingRequired != 0)
                add(Rect(450, 285, 360, 20));
        } else if (auto* machine = dynamic_cast<MgWine*>(mini)) {
            for (const auto& [id, piece] : machine->mPieces)
                add(ScreenRect(piece));
        } else if (auto* shaping = dynamic_cast<MgPuzzle*>(mini)) {
            for (const auto& [id, piece] : shaping->mPieces)
                add(ScreenRect(piece));
        }
    }
}

} // namespace xdesk
