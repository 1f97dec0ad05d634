// The tutorial frame, panel 12 of the game screen: runs the script "properties/DataTutor.xml"
// step by step. A step shows a picture and a text, blocks the screen around one clickable
// rectangle (an arrow points at it) and waits for its Pass event; then its action runs and the
// Next step shows. The profile's tutorial step follows every change, so a saved game resumes in
// the tutorial.
#pragma once

#include "game/shell/EffectList.h"
#include "game/world/GamePanel.h"
#include "graphics/Rect.h"
#include "widgets/ButtonListener.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quor {

class ButtonWidget;
class FXObject;
class Image;
class XMLParser;

struct TutorStep {
    int Id = 0;
    int Next = 1;  // -999 ends the tutorial
    int Type = 0;  // 0 full-screen page, 1 text box, 2 text box with a next button
    int Pass = 0;  // the event that completes the step
    double Time = -999.0;  // seconds until the step passes 55503 by itself; 0 or less: none
    int X = 0;     // the clickable rectangle; W 0 or less: the whole screen is blocked
    int Y = 0;
    int W = 0;
    int H = 0;
    std::string Des;
    int Img = 0;
    int ImgX = 0;  // the picture, the text and the step buttons are placed from here
    int ImgY = 0;
    int Action = 0;
};

// A part of a step text: kind 1 normal, kind 2 emphasised.
struct TutorTextRun {
    int kind = 1;
    std::string text;

    bool operator==(const TutorTextRun&) const = default;
};

// The picture of a step's Img number; null for a number that names none.
Image* TutorStepImage(int img);
// Every "%name" replaced by the name, then the text cut at "%" (emphasis up to the next "&").
std::vector<TutorTextRun> CutTutorText(const std::string& des, const std::string& name);

class TutorFrame : public GamePanel, public ButtonListener {
public:
    enum {
        EVENT_CATCHER = 55501,
        EVENT_NEXT = 55502,
        EVENT_TIMER = 55503,
        EVENT_MENU = 10004,
        EVENT_SKIP = 10001,
        // + the digit: the digit typed into the quantity field a step opens. Only TutorTyped
        // reports these, so that a typed digit and a button's id are never taken for each other.
        EVENT_TYPED = 70000,
    };

    // Loads "Tutor", builds the buttons, reads the script and shows the step.
    TutorFrame(GamePhase* owner, int stepId);
    // Takes the blockers and buttons out of the widget tree and frees "Tutor".
    ~TutorFrame() override;

    // The events every screen reports. True when the tutorial has ended (the frame is closed) or
    // an action took over the flow; false when it goes on or the event is not the step's Pass.
    bool TutorPassEvent(int event) override;
    // A digit typed into the field a step opens: passes a step whose Pass is EVENT_TYPED + the
    // digit, and no other.
    bool TutorTyped(char digit) override;
    // The travel mode of the journey the script names for the current step (its "KeepTicket"
    // element); 0 for a step it names none for.
    int TravelKeptFor() const override;
    // The digit a typing step (its Pass EVENT_TYPED + the digit) asks for, there and at the step
    // it leads on to, which trades what was typed; 0 at any other step.
    char TutorDigit() const override;
    // Whether the area lies wholly in the current step's open rectangle; false for a step that
    // opens none.
    bool TutorOpens(const Rect& area) const override;
    void ShowStep();
    void CloseStep();
    // Ends the tutorial with the goods a finished tutorial leaves the player.
    void SkipTutorial();
    // The per-frame update: effects, the step timer, the fades.
    void Tick(double dt) override;
    void Draw(Graphics* g) override;

    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void ButtonMouseLeave(int id) override;

    // Reads the script from an open parser into the step map (the first of a repeated Id wins),
    // the steps that keep a ticket back and the digits of the typing steps; a syntax error keeps
    // the steps before it and is logged.
    void ReadTutorScript(XMLParser& parser);
    // Runs a step's action; true when it took over the flow.
    bool RunTutorAction(int code);
    // The step's clickable rectangle as far as it lies on the screen; empty for none.
    Rect OpenRect(const TutorStep& step) const;
    // What the arrow may point at now, the things a click passes the step with: a lesson's OK
    // once its result shows; a covered bowl where the step asks for one; the quantity field the
    // step types into (while it is empty at a step that types and then trades); the shown
    // buttons whose id is the step's event; a lesson's board while its round plays; the open
    // rectangle at a step its box's Next passes. None while nothing on the screen passes the
    // step (a hand-in's fireworks, a reward's card over the screen) or the step opens nothing;
    // while a message that must be answered first shows, its answer where that passes the step,
    // else none.
    std::vector<Rect> PointedRects(const TutorStep& step) const;
    // Where a step's arrow is drawn: the picture and its top-left corner; no picture when
    // nothing is pointed at or no arrow fits. The arrow comes from the first side of a target
    // with room where it covers none of the texts the panels wrote at the last draw and lies on
    // no control of the screen but its target, its tip reaching kPointerReach pixels into it,
    // else kPointerNearReach, else kPointerDeepReach (into a target more than twice as deep);
    // where no side keeps off both, from the one that covers the least of the texts, then the
    // one clear of the controls.
    struct Pointer {
        Image* arrow = nullptr;
        int x = 0;
        int y = 0;
    };
    Pointer PointerOf(const TutorStep& step) const;
    // Whether a lesson's game is over and its result or bonus still waits for its OK.
    bool LessonResultWaits() const;
    // The step's words as they stand now. The script marks, in braces at their start, the words
    // said only while a lesson's bonus shows ("{If your bonus still shows, take it with OK first.
    // Then }start ..."): without a bonus the words after the braces start the text, with a
    // capital.
    std::string StepWords(const TutorStep& step) const;
    static constexpr char kWhileBonusOpen = '{';
    static constexpr char kWhileBonusClose = '}';
    static constexpr int kPointerReach = 12;
    static constexpr int kPointerNearReach = 6;
    static constexpr int kPointerDeepReach = 20;
    // The step's words: the column's width and a line's height in the box.
    static constexpr int kTextWidth = 324;
    static constexpr int kLineHeight = 20;
    // Where a reward's card stands its picture (GR_BG, in the middle of the screen), and the gap
    // the step's words keep from it while it shows.
    static constexpr int kCardTop = 50;
    static constexpr int kCardGap = 8;
    // Whether the frame has ended and only waits to be freed.
    bool IsClosed() const { return mClosed; }
    // The step a game saved now keeps: on a page between quests, the page (nothing is half-done
    // there); once every tutorial quest is handed in, the tutorial is played through and what
    // its last hand-in paid is the player's, so the steps left before its closing pages (the
    // hand-in's award and cards) give way to the first page the script leads on to, or to the
    // tutorial's end when it leads to none; after the end, the end. Nothing while the tutorial
    // is half-way: it is not saved then.
    std::optional<int32_t> StepToKeep() const;

    std::map<int, TutorStep> mSteps;
    // The steps at which the supplier keeps the ticket of a journey back: step id -> travel mode.
    std::map<int, int> mTicketSteps;
    // The steps that take a typed digit, and the steps they lead on to: step id -> the digit.
    std::map<int, char> mDigitSteps;
    int mStepId;
    double mTimer = 0.0;
    int mCatcherState = 0;  // 0 normal, 1 mouse over, 2 pressed
    EffectList mEffects;
    std::map<int, FXObject*> mEffectMap;  // the effects of the story pages, in mEffects
    static constexpr int kGuideEffect = 4;  // the key of the guide's picture
    // Steps from this id on are pages between quests (the tutorial's last words, the pages a
    // quest's reward opens later in the game): they offer no Skip All, and their menu button
    // leaves the game saved, as the game's own menu does.
    static constexpr int kPagesFrom = 1000;
    int mAlpha = 254;
    bool mFadingIn = true;
    // Seconds the step has shown; a page or a next button passes on a click only after the
    // guard, longer than the slowest double click.
    double mShownFor = 0.0;
    static constexpr double kClickGuard = 0.5;
    bool mFadingOut = false;
    std::vector<Widget*> mBlockers;  // owned; in the tree while their step shows
    // Owned; covers the step's open rectangle until the step has shown for kOpenGuard seconds,
    // so that the second click of a double click cannot pass the step the first one brought up.
    // Shorter than the page's guard: a quick player's first deliberate click on the rectangle
    // comes soon after the step shows, and a refused one would have to be made again.
    Widget* mGuard = nullptr;
    static constexpr double kOpenGuard = 0.25;
    ButtonWidget* mCatcher;  // owned through the panel's controls
    ButtonWidget* mNext;
    ButtonWidget* mMenu;
    ButtonWidget* mSkip;
    bool mMenuShown = false;  // the text box draws the menu and skip buttons
    bool mSkipShown = false;
    // The frame stands aside (draws nothing, and its buttons are out of reach) while a message
    // the player must answer first shows (the travel office's refusal of a ticket) and while a
    // journey's show runs.
    bool StandsAside() const;
    bool mAside = false;

private:
    void LoadTutorScript();
    // The step's event, whatever reported it.
    bool PassStep(int event);
    // Hides the step buttons while the frame stands aside and shows them again after.
    void HoldButtons();
    void BuildBlockers(const TutorStep& step);
    void RemoveGuard();
    void AddButton(ButtonWidget* button);
    // Moves a step button to the anchor, held wholly on the screen.
    void PlaceOnScreen(ButtonWidget* button, int64_t x, int64_t y);
    void DrawPointer(Graphics* g, const TutorStep& step);
    void DrawStepText(Graphics* g, const TutorStep& step);
    void AddStoryEffect(int key, Image* image, int kind, std::vector<std::pair<double, double>> keys);
    // Takes the story effect under the key out of the list; nothing when there is none.
    void RemoveStoryEffect(int key);
    // Ends the frame: closes its step and its panel slot; the handlers stop after this.
    void Close();
    const TutorStep* CurrentStep() const;

    bool mClosed = false;
    bool mUsable = false;  // "Tutor" loaded and bound
};

} // namespace Quor
