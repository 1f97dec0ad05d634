#include "game/quests/TutorFrame.h"

#include "app/Common.h"
#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgSkeleton.h"
#include "game/minigames/MgUi.h"
#include "game/quests/TutorialQuests.h"
#include "game/quests/TutorialSteps.h"
#include "game/shell/DCapResource.h"
#include "game/shell/DataAttributes.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameScreenAccess.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GamePhase.h"
#include "game/world/Mission.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/Sys.h"
#include "resources/XMLParser.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <cstdio>
#include <iterator>
#include <memory>

namespace Quor {

namespace {

constexpr const char* kScriptFile = "properties/DataTutor.xml";
constexpr int kMenuImage = 20001;  // steps with this picture offer the menu and skip buttons

// Script coordinates go through 64 bits: a sum of two script values cannot overflow there, and
// a place far off the screen is held where drawing and hit tests still add offsets safely.
constexpr int64_t kFar = int64_t(1) << 20;

int Held(int64_t value)
{
    return int(std::clamp<int64_t>(value, -kFar, kFar));
}

int64_t Sum(int64_t a, int64_t b)
{
    return a + b;
}

void Log(const char* format, int value)
{
    char line[160];
    std::snprintf(line, sizeof(line), format, value);
    plat::DebugOutput(line);
}

// Word-wrapped, left-aligned text whose first line stands on the baseline; the height it took.
int WriteFromBaseline(Graphics* g, const std::string& text, int x, int baseline, int width, int lineSpacing)
{
    const bool old = g->mWriteColoredString;
    g->mWriteColoredString = true;
    const int height = g->DrawWrappedTextAt(text, x, baseline, width, lineSpacing, -1);
    g->mWriteColoredString = old;
    return height;
}

ButtonWidget* MakeButton(int id, ButtonListener* listener, Image* normal, Image* over, Image* down)
{
    auto* button = new ButtonWidget(id, listener);
    button->mButtonImage = normal;
    button->mOverImage = over;
    button->mDownImage = down;
    if (normal)
        button->Resize(0, 0, normal->GetWidth(), normal->GetHeight());
    button->mDoFinger = true;
    button->mZOrder = kTutorLayer;
    return button;
}

} // namespace

Image* TutorStepImage(int img)
{
    switch (img) {
    case 10001:
        return TU_S1;
    case 10002:
        return TU_S2;
    case 10003:
        return TU_S3;
    case 10009:
        return TU_S4;
    case kMenuImage:
        return TU_BG;
    default:
        return nullptr;
    }
}

std::vector<TutorTextRun> CutTutorText(const std::string& des, const std::string& name)
{
    std::string text = des;
    // Resumes behind the inserted name, so a name that holds "%name" is not replaced again.
    for (std::size_t at = text.find("%name"); at != std::string::npos; at = text.find("%name", at + name.size()))
        text.replace(at, 5, name);

    std::vector<TutorTextRun> runs;
    auto add = [&runs](int kind, std::string part) {
        if (!part.empty())
            runs.push_back({kind, std::move(part)});
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        add(1, text.substr(start, i - start));
        const std::size_t amp = text.find('&', i + 1);
        if (amp == std::string::npos) {
            // No closing sign: the rest is one emphasis run.
            add(2, text.substr(i + 1));
            return runs;
        }
        add(2, text.substr(i + 1, amp - i - 1));
        start = amp + 1;
        i = amp;
    }
    add(1, text.substr(std::min(start, text.size())));
    return runs;
}

TutorFrame::TutorFrame(GamePhase* owner, int stepId) : GamePanel(owner), mStepId(stepId)
{
    GameApp* app = owner->mApp;
    mUsable = app->LoadGroupInForeground("Tutor", &BindTutorResources);
    const int width = owner->mWidth;
    const int height = owner->mHeight;
    // The buttons are the panel's controls from the start; each step puts its own in the tree.
    mCatcher = MakeButton(EVENT_CATCHER, this, nullptr, nullptr, nullptr);
    mCatcher->Resize(0, 0, width, height);
    mCatcher->mBtnNoDraw = true;
    mNext = MakeButton(EVENT_NEXT, this, TU_NEXT, TU_NEXT_O, TU_NEXT_C);
    mNext->mDisabledImage = TU_NEXT_D;
    mMenu = MakeButton(EVENT_MENU, this, BTN_MENU, BTN_MENU_O, BTN_MENU_C);
    mMenu->Move(880, 676);
    mSkip = MakeButton(EVENT_SKIP, this, BTN_SKIPALL, BTN_SKIPALL_O, BTN_SKIPALL_C);
    mSkip->Move(width - mSkip->mWidth - 4, 3);
    // The text box draws these two itself, under its text.
    mMenu->mBtnNoDraw = true;
    mSkip->mBtnNoDraw = true;
    mControls = {mCatcher, mNext, mMenu, mSkip};

    LoadTutorScript();
    ShowStep();
    mAlpha = 254;
    mFadingIn = true;
    mFadingOut = false;
}

TutorFrame::~TutorFrame()
{
    CloseStep();
    mEffectMap.clear();
    mEffects.DeleteAll();
    mOwner->mApp->resourceManager->DeleteResources("Tutor");
    UnbindResourceGroup("Tutor");
}

void TutorFrame::LoadTutorScript()
{
    GameApp* app = mOwner->mApp;
    auto parser = std::make_unique<XMLParser>();
    if (!parser->OpenFile(kScriptFile)) {
        app->mShutdownRequested = true;
        app->MsgBox(std::string("Couldn't open ") + kScriptFile + ". Error returned:\n\"" + parser->GetErrorText() + "\"",
                    "Error", 0);
        return;
    }
    ReadTutorScript(*parser);
}

void TutorFrame::ReadTutorScript(XMLParser& parser)
{
    mSteps.clear();
    mTicketSteps.clear();
    mDigitSteps.clear();
    XMLElement e;
    while (parser.NextElement(&e)) {
        if (e.mType != XMLElement::TYPE_START || e.mSection != "DataTutor")
            continue;
        if (e.mValue == "KeepTicket") {
            mTicketSteps.emplace(IntAttr(e, "Step"), IntAttr(e, "Travel"));
            continue;
        }
        if (e.mValue != "Tutor")
            continue;
        TutorStep step;
        step.Id = IntAttr(e, "Id");
        step.Next = IntAttr(e, "Next");
        step.Type = IntAttr(e, "Type");
        step.Pass = IntAttr(e, "Pass");
        step.Des = Attr(e, "Des");
        step.Time = DoubleAttr(e, "Time");
        step.X = IntAttr(e, "X");
        step.Y = IntAttr(e, "Y");
        step.W = IntAttr(e, "W");
        step.H = IntAttr(e, "H");
        step.Img = IntAttr(e, "Img");
        step.ImgX = IntAttr(e, "ImgX");
        step.ImgY = IntAttr(e, "ImgY");
        step.Action = IntAttr(e, "Action");
        mSteps.emplace(step.Id, step);
    }
    // A step passed by a typed digit asks for that digit, and the step after it trades it: both
    // hold the field to it. The typing step's own entry wins where the two meet.
    for (const auto& [id, step] : mSteps)
        if (step.Pass >= EVENT_TYPED && step.Pass <= EVENT_TYPED + 9)
            mDigitSteps[id] = char('0' + (step.Pass - EVENT_TYPED));
    const std::map<int, char> typing = mDigitSteps;
    for (const auto& [id, digit] : typing)
        mDigitSteps.emplace(mSteps.at(id).Next, digit);
    if (parser.HasFailed()) {
        const std::string line = SyntaxErrorLine(kScriptFile, parser);
        mOwner->mApp->LogScreenError(line);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

const TutorStep* TutorFrame::CurrentStep() const
{
    auto it = mSteps.find(mStepId);
    return it == mSteps.end() ? nullptr : &it->second;
}

void TutorFrame::Close()
{
    CloseStep();
    mClosed = true;
    if (mOwner->mPanels[PANEL_TUTOR] == this)
        mOwner->ClosePanel(PANEL_TUTOR);
}

void TutorFrame::AddButton(ButtonWidget* button)
{
    AddControl(button);
}

namespace {

Rect ScreenRectOf(Widget* widget)
{
    const Point at = widget->GetAbsPos();
    return Rect(at.mX, at.mY, widget->mWidth, widget->mHeight);
}

// The shown buttons of the tree that a click reaches (not disabled, not empty).
void ShownButtonWidgets(WidgetContainer* root, std::vector<ButtonWidget*>& out)
{
    for (Widget* child : root->mWidgets) {
        if (!child->mVisible)
            continue;
        if (auto* button = dynamic_cast<ButtonWidget*>(child); button != nullptr && !button->mDisabled &&
                                                                button->mWidth > 0 && button->mHeight > 0)
            out.push_back(button);
        ShownButtonWidgets(child, out);
    }
}

// The shown buttons of the tree with their screen rectangles and listeners.
void ShownButtons(WidgetContainer* root, std::vector<std::pair<Rect, ButtonListener*>>& out)
{
    std::vector<ButtonWidget*> buttons;
    ShownButtonWidgets(root, buttons);
    for (ButtonWidget* button : buttons)
        out.emplace_back(ScreenRectOf(button), button->mButtonListener);
}

} // namespace

Rect TutorFrame::OpenRect(const TutorStep& step) const
{
    const int64_t width = mOwner->mWidth;
    const int64_t height = mOwner->mHeight;
    if (step.W <= 0)
        return Rect(0, 0, 0, 0);
    // The open rectangle as far as it lies on the screen.
    const int64_t left = std::clamp<int64_t>(step.X, 0, width);
    const int64_t top = std::clamp<int64_t>(step.Y, 0, height);
    const int64_t right = std::clamp<int64_t>(Sum(step.X, step.W), left, width);
    const int64_t bottom = std::clamp<int64_t>(Sum(step.Y, step.H), top, height);
    return Rect(int(left), int(top), int(right - left), int(bottom - top));
}

bool TutorFrame::TutorOpens(const Rect& area) const
{
    const TutorStep* step = CurrentStep();
    if (step == nullptr || mClosed)
        return false;
    const Rect open = OpenRect(*step);
    return open.mWidth > 0 && open.mHeight > 0 && area.mX >= open.mX && area.mY >= open.mY &&
           int64_t(area.mX) + area.mWidth <= int64_t(open.mX) + open.mWidth &&
           int64_t(area.mY) + area.mHeight <= int64_t(open.mY) + open.mHeight;
}

void TutorFrame::BuildBlockers(const TutorStep& step)
{
    const int width = mOwner->mWidth;
    const int height = mOwner->mHeight;
    std::vector<Rect> areas;
    if (step.W <= 0) {
        areas = {Rect(0, 0, width, height)};
    } else {
        const Rect open = OpenRect(step);
        const int right = open.mX + open.mWidth;
        const int bottom = open.mY + open.mHeight;
        areas = {Rect(0, 0, width, open.mY), Rect(0, bottom, width, height - bottom), Rect(0, open.mY, open.mX, open.mHeight),
                 Rect(right, open.mY, width - right, open.mHeight)};
    }
    for (const Rect& area : areas) {
        auto* blocker = new Widget();
        blocker->mZOrder = kTutorLayer;
        blocker->Resize(area.mX, area.mY, area.mWidth, area.mHeight);
        mOwner->AddWidget(blocker);
        mBlockers.push_back(blocker);
    }
    RemoveGuard();
    if (const Rect open = OpenRect(step); open.mWidth > 0 && open.mHeight > 0) {
        mGuard = new Widget();
        mGuard->mZOrder = kTutorLayer;
        mGuard->Resize(open.mX, open.mY, open.mWidth, open.mHeight);
        mOwner->AddWidget(mGuard);
    }
}

void TutorFrame::RemoveGuard()
{
    if (mGuard == nullptr)
        return;
    mOwner->RemoveWidget(mGuard);
    delete mGuard;
    mGuard = nullptr;
}

void TutorFrame::PlaceOnScreen(ButtonWidget* button, int64_t x, int64_t y)
{
    // A step button stays wholly on the screen, whatever the script's anchor.
    const int64_t maxX = std::max<int64_t>(0, int64_t(mOwner->mWidth) - button->mWidth);
    const int64_t maxY = std::max<int64_t>(0, int64_t(mOwner->mHeight) - button->mHeight);
    button->Move(int(std::clamp<int64_t>(x, 0, maxX)), int(std::clamp<int64_t>(y, 0, maxY)));
}

void TutorFrame::ShowStep()
{
    const TutorStep* step = CurrentStep();
    if (step == nullptr) {
        Log("Tutorial step %d is not in the script; the tutorial ends\n", mStepId);
        mStepId = TutorialFinished;
        mOwner->mProfile->tutorialStep = TutorialFinished;
        Close();
        return;
    }
    mTimer = step->Time;
    BuildBlockers(*step);
    if (step->Type == 0) {
        AddButton(mCatcher);
        mCatcherState = 0;
    } else if (step->Type == 2) {
        PlaceOnScreen(mNext, Sum(step->ImgX, 40), Sum(step->ImgY, 216));
        AddButton(mNext);
    }
    if (step->Img == kMenuImage) {
        if (step->Id < kPagesFrom) {
            PlaceOnScreen(mSkip, Sum(step->ImgX, 180), Sum(step->ImgY, 216));
            AddButton(mSkip);
            mSkipShown = true;
        }
        AddButton(mMenu);
        mMenuShown = true;
    }
    const auto& withoutMenu = TutorialSteps::kWithoutMenu;
    if (step->Id == 0 || std::find(std::begin(withoutMenu), std::end(withoutMenu), step->Id) != std::end(withoutMenu)) {
        RemoveControl(mMenu);
        RemoveControl(mSkip);
        if (step->Id == 0)
            mMenuShown = mSkipShown = false;
    }
    if (mAside)
        HoldButtons();
    mAlpha = 254;
    mFadingIn = true;
    mShownFor = 0.0;
}

void TutorFrame::CloseStep()
{
    for (Widget* blocker : mBlockers) {
        mOwner->RemoveWidget(blocker);
        delete blocker;
    }
    mBlockers.clear();
    RemoveGuard();
    for (ButtonWidget* button : {mCatcher, mNext, mMenu, mSkip})
        RemoveControl(button);
    mMenuShown = mSkipShown = false;
}

bool TutorFrame::TutorPassEvent(int event)
{
    // Typed digits come by TutorTyped alone: a button whose id fell in their range stands for none.
    if (event >= EVENT_TYPED && event <= EVENT_TYPED + 9)
        return mClosed;
    return PassStep(event);
}

bool TutorFrame::TutorTyped(char digit)
{
    if (digit < '0' || digit > '9')
        return mClosed;
    return PassStep(EVENT_TYPED + (digit - '0'));
}

int TutorFrame::TravelKeptFor() const
{
    if (mClosed)
        return 0;
    auto it = mTicketSteps.find(mStepId);
    return it == mTicketSteps.end() ? 0 : it->second;
}

char TutorFrame::TutorDigit() const
{
    if (mClosed)
        return 0;
    auto it = mDigitSteps.find(mStepId);
    return it == mDigitSteps.end() ? 0 : it->second;
}

bool TutorFrame::StandsAside() const
{
    // A journey's show is the map and the train alone; what stays of the box undrawn would still
    // take clicks (one on Skip All ended the tutorial unseen).
    GamePanel* map = mOwner->mPanels[PANEL_WORLD_MAP];
    return map != nullptr && (map->IsMessageShown() || map->IsTravelRunning());
}

void TutorFrame::HoldButtons()
{
    for (ButtonWidget* button : {mCatcher, mNext, mMenu, mSkip})
        button->SetVisible(!mAside);
    // The hover is looked at again: a finger shown over a button that went is taken back.
    if (WidgetManager* manager = mOwner->mApp->mWidgetManager)
        manager->RehupMouse();
}

std::optional<int32_t> TutorFrame::StepToKeep() const
{
    if (mClosed || mStepId == TutorialFinished)
        return TutorialFinished;
    if (mStepId >= kPagesFrom)
        return mStepId;
    const PlayerProfile& profile = *mOwner->mProfile;
    for (int id : kTutorialQuests) {
        auto quest = profile.quests.find(id);
        if (quest == profile.quests.end() || !quest->second.finished)
            return std::nullopt;
    }
    int id = mStepId;
    // Each step is passed once at most: a script that loops ends the tutorial instead.
    for (size_t passed = 0; passed < mSteps.size(); ++passed) {
        auto step = mSteps.find(id);
        if (step == mSteps.end())
            break;
        id = step->second.Next;
        if (id >= kPagesFrom)
            return id;
    }
    return TutorialFinished;
}

bool TutorFrame::PassStep(int event)
{
    if (mClosed)
        return true;
    const TutorStep* step = CurrentStep();
    if (step == nullptr || event != step->Pass)
        return false;
    CloseStep();
    if (step->Action != 0 && RunTutorAction(step->Action))
        return true;
    step = CurrentStep();
    mStepId = step ? step->Next : TutorialFinished;
    mOwner->mProfile->tutorialStep = mStepId;
    if (mStepId == TutorialFinished) {
        Close();
        return true;
    }
    ShowStep();
    return mClosed;
}

void TutorFrame::Tick(double dt)
{
    mEffects.UpdateAll(mOwner->mApp->mUpdateCount, dt);
    // An effect that ended is gone from the list: forget its key too.
    for (auto it = mEffectMap.begin(); it != mEffectMap.end();) {
        const bool listed = std::any_of(mEffects.mEffects.begin(), mEffects.mEffects.end(),
                                        [&](const std::unique_ptr<FXObject>& fx) { return fx.get() == it->second; });
        it = listed ? std::next(it) : mEffectMap.erase(it);
    }
    if (mClosed) {
        Close();
        return;
    }
    if (const bool aside = StandsAside(); aside != mAside) {
        mAside = aside;
        HoldButtons();
    }
    mShownFor += dt;
    if (mShownFor >= kOpenGuard)
        RemoveGuard();
    // A reward's card is answered first: while one stands over the screen the box's Next cannot
    // act, and it shows so.
    if (const bool card = mOwner->RewardScreenOver(); mNext->mDisabled != card)
        mNext->SetDisabled(card);
    if (mTimer > 0.0) {
        mTimer -= dt;
        if (mTimer <= 0.0) {
            mTimer = 0.0;
            if (TutorPassEvent(EVENT_TIMER) && mClosed)
                return;
        }
    }
    if (mFadingIn && mAlpha < 255) {
        mAlpha = int(mAlpha + dt * 300.0);
        if (mAlpha >= 255) {
            mAlpha = 255;
            mFadingIn = false;
            FadeInDone();
        }
    }
    if (mFadingOut && mAlpha > 0) {
        mAlpha = int(mAlpha - dt * 300.0);
        if (mAlpha <= 0) {
            mAlpha = 0;
            mFadingOut = false;
            FadeOutDone();
        }
    }
}

void TutorFrame::Draw(Graphics* g)
{
    const TutorStep* step = CurrentStep();
    if (step == nullptr || mClosed)
        return;
    // The travel office's refusal is answered first: the box would cover its words.
    if (StandsAside())
        return;
    const int width = mOwner->mWidth;
    const int height = mOwner->mHeight;
    const Color shade(255, 255, 255, mAlpha);
    if (step->Type == 0) {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, width, height);
    }
    g->SetColor(shade);
    g->SetColorizeImages(true);
    if (Image* picture = TutorStepImage(step->Img))
        g->DrawImage(picture, Held(step->ImgX), Held(step->ImgY));
    mEffects.DrawAll(g);
    if (step->Type > 0)
        DrawStepText(g, *step);
    g->SetColor(shade);
    g->SetColorizeImages(true);
    DrawPointer(g, *step);
    if (step->Type == 0 && TU_CONTINUE) {
        Image* pictures[] = {TU_CONTINUE, TU_CONTINUE_O, TU_CONTINUE_C};
        if (Image* picture = pictures[std::clamp(mCatcherState, 0, 2)])
            g->DrawImage(picture, (1024 - TU_CONTINUE->GetWidth()) / 2, height - TU_CONTINUE->GetHeight() - 15);
    }
    g->SetColorizeImages(false);

    // The player's name on the letter (step 1, once it has slid in) and on the first page.
    const std::string& name = mOwner->mProfile->name;
    auto letter = mEffectMap.find(3);
    const bool letterInPlace = letter != mEffectMap.end() && letter->second->mX == 0;
    if ((step->Id == 1 && letterInPlace) || step->Id == 0) {
        g->SetFont(FONT_B18);
        g->SetColor(Color(71, 45, 19, mAlpha));
        if (step->Id == 1)
            WriteFromBaseline(g, name + ",", 285, 131, 205, 32);
        else
            WriteFromBaseline(g, name + "!", 506, 642, 160, 32);
    }
}

void TutorFrame::DrawPointer(Graphics* g, const TutorStep& step)
{
    const Pointer pointer = PointerOf(step);
    if (pointer.arrow != nullptr)
        g->DrawImageAnim(pointer.arrow, pointer.x, pointer.y, mOwner->mApp->mUpdateCount);
}

bool TutorFrame::LessonResultWaits() const
{
    auto* host = dynamic_cast<MgUi*>(mOwner->mPanels[PANEL_MINI_GAME]);
    return host != nullptr && host->mGame != nullptr && host->mGame->mFinished;
}

std::string TutorFrame::StepWords(const TutorStep& step) const
{
    const std::string& des = step.Des;
    const size_t close = des.find(kWhileBonusClose);
    if (des.empty() || des[0] != kWhileBonusOpen || close == std::string::npos)
        return des;
    std::string rest = des.substr(close + 1);
    auto* host = dynamic_cast<MgUi*>(mOwner->mPanels[PANEL_MINI_GAME]);
    if (host != nullptr && host->mGame != nullptr && host->mGame->BonusShown())
        return des.substr(1, close - 1) + rest;
    if (!rest.empty())
        rest[0] = char(std::toupper(static_cast<unsigned char>(rest[0])));
    return rest;
}

namespace {

// Whether the widget and all its parents show, and it hangs in the manager's tree.
bool ShownInTree(const Widget* widget, const WidgetManager* manager)
{
    if (widget == nullptr)
        return false;
    for (const WidgetContainer* up = widget; up != nullptr; up = up->mParent) {
        if (up == manager)
            return true;
        if (auto* w = dynamic_cast<const Widget*>(up); w != nullptr && !w->mVisible)
            return false;
    }
    return false;
}

// The shown quantity fields of the tree whose middle lies in the area, with their texts.
void FieldsIn(WidgetContainer* root, const Rect& area, std::vector<std::pair<Rect, const EditWidget*>>& out)
{
    for (Widget* child : root->mWidgets) {
        if (!child->mVisible)
            continue;
        if (auto* field = dynamic_cast<EditWidget*>(child); field != nullptr && field->mWidth > 0 && field->mHeight > 0) {
            const Rect r = ScreenRectOf(field);
            if (area.Contains(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2))
                out.emplace_back(r, field);
        }
        FieldsIn(child, area, out);
    }
}

// The shown widgets of the tree that lie above the tutorial's blockers: a message's answer, which
// takes the clicks until it is given.
void AnswersWaiting(WidgetContainer* root, std::vector<Widget*>& out)
{
    for (Widget* child : root->mWidgets) {
        if (!child->mVisible)
            continue;
        if (child->mZOrder >= kAnswerLayer)
            out.push_back(child);
        AnswersWaiting(child, out);
    }
}

} // namespace

std::vector<Rect> TutorFrame::PointedRects(const TutorStep& step) const
{
    const Rect open = OpenRect(step);
    if (open.mWidth <= 0 || open.mHeight <= 0)
        return {};
    // A reward's card stands over the screen, the frame under it: its OK is the card's own, and
    // what the step opens cannot be clicked until the card has gone.
    if (mOwner->RewardScreenOver())
        return {};
    // A step passed by the box's own Next points at what its words show (the money, the tabs).
    WidgetManager* manager = mOwner->mApp->mWidgetManager;
    // A message that must be answered first (a refused order, a warning) lies above the blockers
    // and takes the clicks: the arrow points at its answer where that passes the step, else at
    // nothing, and never at what lies under the message.
    std::vector<Widget*> answers;
    if (manager != nullptr)
        AnswersWaiting(manager, answers);
    if (!answers.empty()) {
        std::vector<Rect> pointed;
        for (Widget* answer : answers)
            if (auto* button = dynamic_cast<ButtonWidget*>(answer);
                button != nullptr && button->mId == step.Pass && !button->mDisabled && button->mButtonListener != this)
                if (const Rect r = ScreenRectOf(button); r.mWidth > 0 && r.mHeight > 0)
                    pointed.push_back(r);
        return pointed;
    }
    if (step.Pass == EVENT_NEXT || step.Pass == EVENT_CATCHER)
        return {open};
    auto* host = dynamic_cast<MgUi*>(mOwner->mPanels[PANEL_MINI_GAME]);
    MgSkeleton* game = host != nullptr ? host->mGame : nullptr;
    // A lesson's result: its OK once it shows; while the round plays the board is the player's,
    // and an arrow left on it would point at a bowl or a piece no step names.
    if (host != nullptr && host->mEndButton != nullptr && host->mEndButton->mId == step.Pass) {
        ButtonWidget* end = host->mEndButton;
        if (!ShownInTree(end, manager) || end->mDisabled)
            return {};
        const Rect r = ScreenRectOf(end);
        return r.mWidth > 0 && r.mHeight > 0 && open.Intersection(r) == r ? std::vector<Rect>{r} : std::vector<Rect>{};
    }
    // A covered bowl of Glaze Selection, where the step asks for one: each that a click lifts and
    // that hides a glaze the piece still lacks, so that following the arrow never costs a chance.
    if (auto* glaze = dynamic_cast<MgGlaze*>(game);
        glaze != nullptr && (step.Pass == MgGlaze::TUTOR_STEP_OPEN_BOWL || step.Pass == MgGlaze::TUTOR_STEP_OPEN_BOWL_AGAIN)) {
        std::vector<Rect> bowls;
        for (const auto& [slot, bowl] : glaze->mBoxes)
            if (bowl != nullptr && glaze->mStarted && bowl->mReady && !bowl->mOpen && !bowl->mUsed && glaze->Lacks(bowl->mGlaze) &&
                ShownInTree(bowl, manager))
                if (const Rect r = ScreenRectOf(bowl); open.Intersection(r) == r)
                    bowls.push_back(r);
        return bowls;
    }
    // A field the step opens: typed into first. A step passed by a typed digit points at its
    // field whatever it holds; one that types and then trades, at its field while it is empty.
    std::vector<std::pair<Rect, const EditWidget*>> fields;
    if (manager != nullptr)
        FieldsIn(manager, open, fields);
    const bool typed = step.Pass >= EVENT_TYPED && step.Pass <= EVENT_TYPED + 9;
    std::vector<Rect> pointed;
    for (const auto& [r, field] : fields)
        if (typed || field->mString.empty())
            pointed.push_back(open.Intersection(r));
    if (!pointed.empty() || typed)
        return pointed;
    // A button of the screen whose id is the step's event, shown and open to a click.
    std::vector<ButtonWidget*> buttons;
    if (manager != nullptr)
        ShownButtonWidgets(manager, buttons);
    for (ButtonWidget* button : buttons) {
        if (button->mId != step.Pass || button->mButtonListener == this)
            continue;
        const Rect r = ScreenRectOf(button);
        if (r.mWidth > 0 && r.mHeight > 0 && open.Contains(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2))
            pointed.push_back(open.Intersection(r));
    }
    // One button the open rectangle holds whole: the rectangle, drawn round it by the script;
    // the button alone where a field shares the rectangle (a "+" after its number).
    if (pointed.size() == 1 && open.Intersection(pointed[0]) == pointed[0] && fields.empty())
        return {open};
    if (!pointed.empty())
        return pointed;
    // A lesson's piece the step names: the board that holds them, the open rectangle.
    if (game != nullptr && game->mStarted && !game->mFinished)
        return {open};
    return {};
}

TutorFrame::Pointer TutorFrame::PointerOf(const TutorStep& step) const
{
    if (step.W <= 0)
        return {};
    const int64_t width = mOwner->mWidth;
    const int64_t height = mOwner->mHeight;
    const Rect open = OpenRect(step);
    const std::vector<Rect> targets = PointedRects(step);
    if (targets.empty())
        return {};
    auto wide = [](Image* image) { return int64_t(image->GetWidth()); };
    auto high = [](Image* image) { return int64_t(image->GetHeight()); };
    // Each side of each target with its tip well into it, then each with its tip just inside it,
    // for a target whose texts lie close to every side; each at the middle of its side first,
    // then slid along the side's part on the screen (the tip still kPointerReach inside its
    // ends), for a target with a text beside its middle. The slide is kept with each, the less
    // the better, and the target the side points into.
    struct Side {
        Pointer pointer;
        int64_t slide = 0;
        size_t target = 0;
    };
    std::vector<Side> sides;
    constexpr int64_t kSlideStep = 4;
    for (size_t t = 0; t < targets.size(); ++t) {
        // The open rectangle is taken whole, as the script gives it.
        const bool own = targets[t] == open;
        const int64_t x = own ? step.X : targets[t].mX;
        const int64_t y = own ? step.Y : targets[t].mY;
        const int64_t w = own ? step.W : targets[t].mWidth;
        const int64_t h = own ? step.H : targets[t].mHeight;
        // from, length: the side; end: the screen's size along it; across: the arrow's size
        // along it, its tip at the middle of that; at: the arrow placed that far from the side's
        // start.
        auto along = [&](int64_t from, int64_t length, int64_t end, int64_t across, auto at) {
            const int64_t middle = (length - across) / 2;
            sides.push_back({at(middle), 0, t});
            const int64_t first = std::max<int64_t>(from, 0) + kPointerReach;
            const int64_t last = std::min<int64_t>(from + length, end) - kPointerReach;
            const int64_t middleTip = from + middle + across / 2;
            for (int64_t tip = first; tip <= last; tip += kSlideStep)
                if (tip != middleTip)
                    sides.push_back({at(tip - across / 2 - from), tip > middleTip ? tip - middleTip : middleTip - tip, t});
        };
        // A target wide or high enough also takes the tip deeper, for room beside the texts
        // round a small control. A side has room where the arrow's cel lies on the screen.
        for (const int64_t reach : {int64_t(kPointerReach), int64_t(kPointerNearReach), int64_t(kPointerDeepReach)}) {
            const bool deep = reach > kPointerReach;
            if (TU_AL && x + w - reach + wide(TU_AL) / 2 <= width && (!deep || w > 2 * reach))
                along(y, h, height, high(TU_AL), [&](int64_t d) { return Pointer{TU_AL, Held(x + w - reach), Held(y + d)}; });
            if (TU_AD && y - high(TU_AD) + reach >= 0 && (!deep || h > 2 * reach))
                along(x, w, width, wide(TU_AD) / 2,
                      [&](int64_t d) { return Pointer{TU_AD, Held(x + d), Held(y - high(TU_AD) + reach)}; });
            if (TU_AR && x - wide(TU_AR) / 2 + reach >= 0 && (!deep || w > 2 * reach))
                along(y, h, height, high(TU_AR),
                      [&](int64_t d) { return Pointer{TU_AR, Held(x - wide(TU_AR) / 2 + reach), Held(y + d)}; });
            if (TU_AU && y + h - reach + high(TU_AU) <= height && (!deep || h > 2 * reach))
                along(x, w, width, wide(TU_AU) / 2,
                      [&](int64_t d) { return Pointer{TU_AU, Held(x + d), Held(y + h - reach)}; });
        }
    }
    if (sides.empty())
        return {};
    // The controls on the screen, the buttons and the quantity fields; the arrow keeps off all
    // but its target.
    std::vector<std::pair<Rect, ButtonListener*>> buttons;
    std::vector<std::pair<Rect, const EditWidget*>> fields;
    if (WidgetManager* manager = mOwner->mApp->mWidgetManager) {
        ShownButtons(manager, buttons);
        FieldsIn(manager, Rect(0, 0, int(width), int(height)), fields);
    }
    auto meet = [](const Rect& a, const Rect& b) {
        const Rect both = a.Intersection(b);
        return both.mWidth > 0 && both.mHeight > 0;
    };
    std::vector<Rect> controls;
    for (const auto& [r, listener] : buttons)
        if (listener != this)
            controls.push_back(r);
    for (const auto& [r, field] : fields)
        controls.push_back(r);
    // The arrow covers no text the screen wrote (a name, a price, a label of the bar) and lies on
    // no other control; where no side does both, it covers the least of the texts, then the
    // least of the controls.
    const std::vector<Rect>& texts = mOwner->mTextsUnderTutor;
    const Side* best = nullptr;
    std::tuple<int64_t, int64_t, int64_t> bestCost;
    for (const Side& side : sides) {
        const Rect cel(side.pointer.x, side.pointer.y, side.pointer.arrow->GetWidth() / 2, side.pointer.arrow->GetHeight());
        int64_t covered = 0;
        for (const Rect& text : texts)
            if (const Rect both = text.Intersection(cel); both.mWidth > 0 && both.mHeight > 0)
                covered += int64_t(both.mWidth) * both.mHeight;
        // Where every side meets a control (a field between its neighbour's "+" and its own),
        // the one that lies on the least of them.
        const Rect& target = targets[side.target];
        int64_t onOthers = 0;
        for (const Rect& control : controls)
            if (const Rect both = control.Intersection(cel); both.mWidth > 0 && both.mHeight > 0 && !meet(control, target))
                onOthers += int64_t(both.mWidth) * both.mHeight;
        // The other targets (the covered bowls beside the one pointed at) are controls too.
        for (size_t t = 0; t < targets.size(); ++t)
            if (const Rect both = targets[t].Intersection(cel); t != side.target && both.mWidth > 0 && both.mHeight > 0)
                onOthers += int64_t(both.mWidth) * both.mHeight;
        const std::tuple<int64_t, int64_t, int64_t> cost{covered, onOthers, side.slide};
        if (best == nullptr || cost < bestCost) {
            best = &side;
            bestCost = cost;
        }
    }
    return best->pointer;
}

void TutorFrame::DrawStepText(Graphics* g, const TutorStep& step)
{
    g->SetColor(Color(250, 250, 240, mAlpha));
    for (auto [button, shown] : {std::pair{mMenu, mMenuShown}, {mSkip, mSkipShown}}) {
        if (!shown)
            continue;
        Graphics at(*g);
        at.Translate(button->mX, button->mY);
        button->DrawContent(&at, false);
    }
    int x = Held(Sum(step.ImgX, 40));
    int width = kTextWidth;
    int y = Held(Sum(step.ImgY, 35));
    // A reward's card stands over the frame, its picture in the middle of the screen from
    // kCardTop down: the words keep to the part of their column beside it, so that they read
    // whole while the card waits for its OK.
    if (GR_BG != nullptr && mOwner->RewardScreenOver() && y - kLineHeight < kCardTop + GR_BG->GetHeight()) {
        const int cardLeft = (mOwner->mWidth - GR_BG->GetWidth()) / 2;
        const int cardRight = cardLeft + GR_BG->GetWidth();
        const int left = std::min(x + width, cardLeft - kCardGap) - x;
        const int right = x + width - std::max(x, cardRight + kCardGap);
        if (left > 0 && left >= right) {
            width = left;
        } else if (right > 0) {
            x = x + kTextWidth - right;
            width = right;
        }
    }
    for (const TutorTextRun& run : CutTutorText(StepWords(step), mOwner->mProfile->name)) {
        g->SetFont(run.kind == 2 ? FONT_S16_L : FONT_S14);
        y = Held(Sum(y, WriteFromBaseline(g, run.text, x, y, width, kLineHeight)));
    }
}

void TutorFrame::SkipTutorial()
{
    CloseStep();
    PlayerProfile& p = *mOwner->mProfile;
    mStepId = TutorialFinished;
    p.tutorialStep = TutorialFinished;
    p.money = SaturatingAdd(p.money, 10000);
    // Only what the profile already lists is set.
    for (int recipe : {1, 2, 3, 4})
        if (auto it = p.recipes.find(recipe); it != p.recipes.end())
            it->second = true;
    if (auto germany = p.countries.find(1); germany != p.countries.end())
        germany->second = true;
    p.miniGameOpen1 = p.miniGameOpen2 = true;
    int32_t left = 0;
    for (auto [material, first] : {std::pair{1, 30}, {7, 30}, {25, 10}})
        left += AddMaterialUpTo(p, material, p.materials.count(material) ? 30 : first, kMaxStoredCount);
    mOwner->TellNoRoom(false, left);

    const auto& questTable = mOwner->mApp->questTable;
    auto allDone = [&](QuestState& state) {
        state.finished = true;
        if (auto quest = questTable.find(state.questId); quest != questTable.end())
            for (std::size_t i = 0; i < quest->second.Target.size(); ++i)
                state.targets[int32_t(i)] = true;
    };
    auto isOpen = [&](int id) {
        auto it = p.quests.find(id);
        return it != p.quests.end() && !it->second.finished;
    };
    // Every tutorial quest still open is closed with its targets done, at whatever step the skip
    // comes, and the ones after it not yet taken on are added as done: none of them can be handed
    // in later and pay again what the skip gives.
    for (size_t i = 0; i < std::size(kTutorialQuests); ++i) {
        if (!isOpen(kTutorialQuests[i]))
            continue;
        allDone(p.quests.at(kTutorialQuests[i]));
        for (size_t later = i + 1; later < std::size(kTutorialQuests); ++later) {
            const int id = kTutorialQuests[later];
            if (p.quests.count(id))
                continue;
            QuestState& state = p.quests[id];
            state.questId = id;
            allDone(state);
        }
    }
    if (auto* mission = dynamic_cast<Mission*>(mOwner->mPanels[PANEL_MISSION])) {
        // A character's dialog left open on a tutorial quest (its hand-in, say) speaks of a quest
        // the skip has closed: it goes with the frame.
        if (IsTutorialQuest(mission->mQuestId))
            mission->CloseNpcDialog();
        mission->CheckQuestUnlocks(std::end(kTutorialQuests)[-1]);
    }
    // A message box of a screen the tutorial led to (the supplier's refusal of an order, say)
    // answers a step that is gone: it goes with the frame.
    for (GamePanel* panel : mOwner->mPanels)
        if (panel != nullptr && panel != this)
            panel->CloseMessage();
    if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
        info->RebuildQuestList();
    if (auto* miniGame = dynamic_cast<MgUi*>(mOwner->mPanels[PANEL_MINI_GAME]))
        miniGame->ReturnToFactory();
    Close();
}

void TutorFrame::RemoveStoryEffect(int key)
{
    if (auto it = mEffectMap.find(key); it != mEffectMap.end()) {
        mEffects.Remove(it->second);
        mEffectMap.erase(it);
    }
}

void TutorFrame::AddStoryEffect(int key, Image* image, int kind, std::vector<std::pair<double, double>> keys)
{
    if (image == nullptr) {
        Log("The tutorial's story picture of effect %d is missing\n", key);
        return;
    }
    auto* effect = new FXObject(0, 0, image->GetWidth(), image->GetHeight(), image, 1, true, -1, 0, 999.0,
                                FXObject::kNoHoldTime, 0.0, FXObject::kDeriveNotifyTime);
    std::vector<Keyframe*> track;
    for (auto [time, value] : keys)
        track.push_back(new Keyframe{kind, kind == Keyframe::TRANSLATE ? int(Keyframe::TRANS_X) : 0, time, value});
    effect->SetTrack(std::move(track), false);
    if (auto old = mEffectMap.find(key); old != mEffectMap.end())
        mEffects.Remove(old->second);
    mEffects.Add(effect);
    mEffectMap[key] = effect;
}

bool TutorFrame::RunTutorAction(int code)
{
    PlayerProfile& profile = *mOwner->mProfile;
    auto* miniGame = dynamic_cast<MgUi*>(mOwner->mPanels[PANEL_MINI_GAME]);
    switch (code) {
    case 1:
        AddStoryEffect(2, TU_S5, Keyframe::ALPHA, {{0.0, 0.0}, {1.0, 255.0}, {999.0, 255.0}});
        if (TU_S2)
            AddStoryEffect(3, TU_S2, Keyframe::TRANSLATE, {{1.0, -double(TU_S2->GetWidth())}, {1.5, 0.0}, {999.0, 0.0}});
        return false;
    case 2:
        if (TU_S3)
            AddStoryEffect(kGuideEffect, TU_S3, Keyframe::TRANSLATE, {{0.0, -double(TU_S3->GetWidth())}, {0.5, 600.0}});
        return false;
    case 3:
        for (int key : {2, 3})
            RemoveStoryEffect(key);
        return false;
    case 503:
    case 506:
    case 701:
    case 10002:
        if (miniGame == nullptr)
            Log("Tutorial action %d needs an open mini-game\n", code);
        else if (code == 503 || code == 506)
            miniGame->ContinueTutorialGame();
        else
            miniGame->ShowReadySign();
        return false;
    case 608:
    case 702: {
        const ProductionRecord* record = profile.FindProductRecord(4);
        if (record == nullptr) {
            Log("Tutorial action %d needs a production record of product 4\n", code);
            return false;
        }
        const int rating = code == 608 ? record->rating1 : record->rating2;
        if (rating >= 1 && rating <= 3)
            mStepId = (code == 608 ? TutorialSteps::kShapingResults : TutorialSteps::kGlazingResults)[rating - 1];
        profile.tutorialStep = mStepId;
        ShowStep();
        return true;
    }
    case 10001:
        mOwner->mApp->PlayMusicFile("music/bgm" + std::to_string(profile.country + 1) + ".ogg");
        return false;
    case 99999: {
        // The finished tutorial is saved as finished, so no later game replays its last step.
        profile.tutorialStep = TutorialFinished;
        mStepId = TutorialFinished;
        GameApp* app = mOwner->mApp;
        auto* game = dynamic_cast<GameScreenAccess*>(mOwner);
        mClosed = true;
        if (game == nullptr) {
            Log("Tutorial action %d: the game screen cannot leave the game\n", code);
            return true;
        }
        game->ReturnToMainMenu(true);
        app->ShowScreen(SCREEN_CREDIT, 0);
        return true;
    }
    default:
        return false;
    }
}

void TutorFrame::ButtonPress(int id)
{
    if (id == EVENT_CATCHER)
        mCatcherState = 2;
}

void TutorFrame::ButtonDepress(int id)
{
    // The second click of a double click must not pass the page it brought up unseen; and a
    // lesson's result, or its bonus, is answered before the tutorial goes on.
    if ((id == EVENT_CATCHER || id == EVENT_NEXT) && (mShownFor < kClickGuard || LessonResultWaits()))
        return;
    TutorPassEvent(id);
    if (mClosed)
        return;
    GameApp* app = mOwner->mApp;
    if (id == EVENT_SKIP) {
        app->PlaySample(SE_UI_MENUCLICK);
        SkipTutorial();
    } else if (id == EVENT_MENU) {
        // Inside the tutorial the question says it is not saved; on a page between quests there
        // is nothing half-done, and leaving unsaved would lose the game played since it was last
        // saved: the game's own question, which saves.
        app->ShowScreen(SCREEN_QUIT, mStepId < kPagesFrom ? 4 : 2);
    }
}

void TutorFrame::ButtonMouseEnter(int id)
{
    ShowButtonHover(mOwner->mApp, mOwner);
    if (id == EVENT_CATCHER)
        mCatcherState = 1;
}

void TutorFrame::ButtonMouseLeave(int id)
{
    mOwner->ShowFinger(false);
    if (id == EVENT_CATCHER)
        mCatcherState = 0;
}

} // namespace Quor
