// A player who does what each tutorial text asks, on the real screens of a running game: at every
// update it looks for the control the current step names (a button of the screen in front, a
// quantity field, a mini-game piece, the frame's own next button), checks that it lies inside the
// step's open rectangle and, once it stands still, clicks it or types into it through the window's
// messages, as a recorded demo takes them. It never clicks what it has not found on the screen.
// As an explorer it first makes, at every step, one or two of the mistakes a newcomer makes
// (drawn from a seeded generator) and tries the keys into whatever holds the focus (Tab, as large
// a number as the money pays for, Enter), then does what the text asks. Either way it checks that
// a step passes only when what it asks has happened (the field holds the amount, the trade went
// through, the mini-game opened) and that no money goes at a step that asks for no purchase. At
// every step it reads the screen as drawn: the arrow hides no text and no rating's stars, and the
// step's words leave no word alone on the line before what to click.
#pragma once

#include "game/quests/TutorFrame.h"
#include "graphics/DrawWatch.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"
#include "tests/desktop/BowlMemory.h"
#include "tests/desktop/ScreenMoves.h"

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Quor {
class GameApp;
class MgSkeleton;
class MgWine;
class GamePhase;
class Image;
class Widget;
} // namespace Quor

namespace xdesk {

// The part of a picture that shows: the smallest rectangle round its pixels that are not clear;
// empty when its pixels cannot be read.
Quor::Rect ShownPart(Quor::Image* picture);
// Where the tip of a step's arrow lies on the screen; (-1, -1) for no arrow.
Quor::Point ArrowTip(const Quor::TutorFrame::Pointer& pointer);

class TutorialWalker {
public:
    // What the walker found for a step.
    struct Found {
        int step = 0;
        Quor::Rect open;     // the step's open rectangle on the screen; empty for none
        Quor::Rect control;  // where the named control lay when it was used
        std::string what;    // the control's name
        Quor::Point tip{-1, -1};  // where the step's arrow points; (-1, -1) for none
    };

    TutorialWalker(Quor::GameApp& game, Send send);

    // Makes mistakes before each step's right action, drawn from a generator with this seed.
    void Explore(uint32_t seed);
    // Steps at which a wrong amount is traded before the right one, with the amount: made also
    // when the walker does not explore.
    std::map<int, int> mWrongAmounts;
    // Keys pressed at a step before anything else, into whatever holds the focus, one a look:
    // "tab", "enter", "all" (as many as the money pays for, or the stock holds, in the trade field
    // that holds the focus; 100 elsewhere) or the digits of a number. Made also when the walker
    // does not explore; an explorer presses "tab", "all", "enter" at every step it has no road for.
    std::map<int, std::vector<std::string>> mKeyRoads;

    // Looks at the game after an update and acts when the step's control is ready. False once the
    // walk is over: the tutorial ended, or a step did not pass.
    bool Act();

    // At the step that lets the player buy as much Bone Ash as they like, the walker first orders
    // all its money pays for, as a player who forgets the train ticket, then does as asked.
    bool mSpendAll = false;
    // In the shaping lesson's free play the walker moves nothing and lets the clock run out; in
    // the glazing lesson's it opens only bowls of glazes the recipe does not need: no star, no
    // bonus.
    bool mIdleLessons = false;
    // In the Production Machine's lesson, once its free play begins, the walker plays for the worst
    // result a player can reach: it puts out of order the rows that come in order and sorts none.
    bool mWorstMachine = false;
    // What the lesson's Production Machine ended with (its rate); -1 before it ended.
    int mMachineResult = -1;
    // The words of the last page the tutorial showed.
    std::string mLastPage;
    // One line per fault: a named control outside its open rectangle, a step that did not pass.
    std::vector<std::string> mProblems;
    // The steps in the order they were met, and what each one named.
    std::vector<Found> mSteps;
    // Updates a step may wait for its control before the walk gives up; in a lesson's round,
    // updates since the last click (a move, most often).
    int mPatience = 6000;
    // When set, asked before every click with the place of what is clicked: true when it is seen
    // there on the screen. A control not seen is not clicked; it is looked for again.
    std::function<bool(const Quor::Rect& control)> mLook;
    // The mistakes made, one line each: "<step> <mistake>".
    std::vector<std::string> mMistakes;

    // What covers the screen at a step: the text box, and the screen under it (a lesson's result
    // once its game is over).
    struct Cover {
        int step = 0;
        Quor::Rect box;        // the part of the tutorial's text box that shows; empty for none
        std::string screen;    // "machine", "shaping", "glaze", "result", "dialog", "reward" or "" for others
    };
    std::vector<Cover> mCovers;
    std::set<int> mCardsChecked;  // the steps at which a card was seen standing whole
    // A mini-game's banner seen at a step (the ready sign, the glaze game's memory sign): where
    // its effect lies, the step's text box, and the pieces the game drew while it showed.
    struct Banner {
        int step = 0;
        std::string what;      // "ready-sign" or "memory-sign"
        std::string screen;    // "machine", "shaping" or "glaze"
        Quor::Rect area;
        Quor::Rect box;        // the tutorial's text box; empty for none
        std::vector<Quor::Rect> pieces;
    };
    std::vector<Banner> mBanners;

private:
    struct Target {
        Quor::Widget* widget = nullptr;
        std::string what;
        char type = 0;        // a character typed into the widget after the click
        bool framesOwn = false;  // the frame's own control: the open rectangle does not apply
    };

    Quor::GamePhase* Phase() const;
    Quor::TutorFrame* Frame() const;
    // The control the step names now; none while it is not on the screen.
    Target Find(Quor::GamePhase& phase, Quor::TutorFrame& frame, int step);
    bool Usable(const Quor::Widget* widget) const;
    // The worst move of the machine's free play; none when no row in reach is in order.
    Quor::Widget* WorstMove(Quor::MgWine& machine);
    // False, and nothing sent, when the look did not see the widget.
    bool Click(const Quor::Widget* widget);
    // Records what the step named; false when it lies outside the open rectangle.
    bool Check(int step, const Quor::Rect& open, const Target& target);
    // Adds a problem once.
    void Note(const std::string& problem);
    void Key(uint32_t key);
    // Orders all the Bone Ash the money pays for; false when the supplier's field is not there.
    bool SpendAll(Quor::GamePhase& phase, int step);
    // Makes one mistake of the step; false when none fits.
    bool Mistake(Quor::GamePhase& phase, Quor::TutorFrame& frame, int step);
    // Presses one key of a road (see mKeyRoads) into whatever holds the focus.
    void KeyMove(Quor::GamePhase& phase, int step, const std::string& move);
    // While the travel office's refusal shows and the tutorial's frame stands aside: a click where
    // its Skip All stands, which must do nothing; false once it was made.
    bool ClickHiddenSkip(Quor::TutorFrame& frame, int step);
    // What a step that just passed asked for, checked on the screen it leaves.
    void CheckPassed(Quor::GamePhase& phase, Quor::TutorFrame& frame);
    void RecordCover(Quor::GamePhase& phase, Quor::TutorFrame& frame, int step);
    // Whether a covered bowl of Glaze Selection, one a click lifts and that hides a glaze the piece
    // lacks, lies at the point.
    bool OnCoveredBowl(const Quor::Point& at) const;
    // The step's arrow, looked at once in each state of the screen (a reward's card over it or
    // not, the step's control there or not): see CheckArrow.
    void CheckPointing(Quor::GamePhase& phase, Quor::TutorFrame& frame, int step);
    // The step's arrow, read from the whole screen drawn: one at most; none while `none` says
    // why nothing can be clicked; its tip on the target the walker would click (the board for a
    // piece); it covers no text drawn under it, and while a lesson's round plays it shows only
    // where the step names something.
    void CheckArrow(Quor::TutorFrame& frame, int step, const Quor::MgSkeleton* mini, const std::string& none,
                    const Target* target);
    // The step's words, as drawn on the screen, leave no word alone on the last line before what
    // to click.
    void CheckLineBreaks(Quor::TutorFrame& frame, int step, const std::vector<Quor::DrawWatch::Drawn>& shown);
    // Looks for a banner of the open mini-game at every update.
    void RecordBanners(Quor::GamePhase& phase, Quor::TutorFrame& frame, int step);
    // Once a reward's card stands whole at a step: the card lies above the tutorial's frame
    // (its pixels are the same whether the frame is drawn or not).
    void CheckCardAbove(Quor::GamePhase& phase, int step);

    Quor::GameApp& mGame;
    Send mSend;
    BowlMemory mBowls;    // Glaze Selection's bowls as seen
    int mStep = -1000;    // the step being walked
    int mSince = 0;       // the update it came
    int mLastAct = 0;     // the update of the last message sent
    const Quor::MgSkeleton* mRoundGame = nullptr;  // the lesson's game on the screen
    int mRoundFrom = -1;  // the update it began to run; -1 before
    const Quor::Widget* mEyed = nullptr;  // the piece or bowl to click next, looked at
    int mEyedFrom = 0;    // since this update
    Quor::Rect mLastRect; // where the control lay at the last look
    int mStillFor = 0;    // looks it has stood there
    int mPairFirst = -1;  // a mini-game piece picked, to be swapped at the next step
    int mPairSecond = -1;
    bool mTyped = false;  // the step's character went in (steps that type, then click)
    bool mDone = false;
    bool mExplore = false;
    bool mSpent = false;  // the order of all the money was sent
    std::mt19937 mRandom;
    std::vector<std::string> mKeysDue;  // keys of the step's road still to press
    bool mHiddenSkipClicked = false;    // the click on the hidden Skip All was made
    int mMistakesDue = 0;     // mistakes still to make at this step
    int mMistakesMade = 0;    // mistakes made at this step
    int mStartMoney = 0;      // the money when the step came
    int mSeenMoney = 0;       // the money at the last look
    int mGoods = -1;          // what a "+" step trades: a material or a product
    int64_t mStartGoods = -1; // how many of them were held when the step came; -1 none
    Quor::Rect mLeftOpen;     // the open rectangle of the step that passed
    std::set<std::pair<int, int>> mPointingSeen;  // the states CheckPointing looked at, by step
    int mLeftStep = -1000;
};

} // namespace xdesk
