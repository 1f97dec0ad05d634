// Mission: the character dialog (speech, paging, accepting and handing in quest steps, the step
// effects and fireworks, the way on to the reward screen).
#include "game/world/Mission.h"

#include "game/quests/MissionReward.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ParticleSet.h"
#include "game/shell/ParticleSystem.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/EffectConstruction.h"
#include "game/world/GamePhase.h"
#include "game/world/MissionHouse.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/Sys.h"
#include "widgets/ButtonWidget.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Quor {

namespace {

// Only the red, green and blue are fixed; the alpha is taken from the graphics' current colour
// when the speech is drawn, so the text fades with whatever alpha is already set.
const Color kSpeechColor(80, 20, 0);
constexpr double kTimerSeconds = 1.0;  // a step effect and the stand-in for a missing one
constexpr double kSecondFirework = 0.32;
constexpr double kLastFireworkToHandIn = 0.2;
constexpr int kDialogCentreX = 512;
constexpr int kDialogCentreY = 384;

// Formats up to two ints into a 160-byte line, cutting off anything longer, and sends it to the
// debug output; formats with a single %d ignore b.
void Log(const char* format, int a, int b = 0)
{
    char line[160];
    std::snprintf(line, sizeof(line), format, a, b);
    plat::DebugOutput(line);
}

// Replaces every "%name" with the player's name. The search resumes just past the inserted name,
// so a name that itself contains "%name" is not replaced again: "Hi %name, %name!" with "Ann"
// gives "Hi Ann, Ann!".
std::string ReplaceName(std::string text, const std::string& name)
{
    static const std::string kMark = "%name";
    for (size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + name.size()))
        text.replace(at, kMark.size(), name);
    return text;
}

// A one-image effect of one cel that ends after the seconds; the notify id is posted then.
FXObject* TimedEffect(Image* image, int x, int y, double seconds, int notifyId)
{
    // A null image gives a zero-sized effect, so the timer and its notify still run without
    // anything to show.
    return new FXObject(x, y, image ? image->GetWidth() : 0, image ? image->GetHeight() : 0, image, 1, false, 1,
                        notifyId, seconds, FXObject::kNoHoldTime, 0.0, FXObject::kDeriveNotifyTime);
}

// Each (time, alpha) pair becomes one alpha keyframe, and the built list replaces the effect's
// track.
void SetAlphaTrack(FXObject* effect, std::initializer_list<std::pair<double, double>> keys)
{
    std::vector<Keyframe*> track;
    for (auto [time, alpha] : keys)
        PushKeyframe(track, Keyframe::ALPHA, 0, time, alpha);
    effect->SetTrack(std::move(track), false);
}

} // namespace

Mission::Mission(GamePhase* owner) : GamePanel(owner)
{
    // OK and Next share one spot at 549, 417; SetDialogMode and the Next handling never have both
    // added at once.
    mOkButton = MakeImageButton(ID_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C, 549, 417);
    mCloseButton = MakeImageButton(ID_CLOSE, this, BTN_CANCEL2, BTN_CANCEL2_O, BTN_CANCEL2_C, 689, 417);
    mNextButton = MakeImageButton(ID_NEXT, this, BTN_NEXT, BTN_NEXT_O, BTN_NEXT_C, 549, 417);
    // The panel takes all three buttons here; each mode later only adds or removes them as
    // controls.
    for (ButtonWidget* button : {mOkButton, mCloseButton, mNextButton})
        TakeControl(button);
}

Mission::~Mission()
{
    // The screen is taken off the game screen before it is deleted, so the game screen keeps no
    // pointer to freed memory; unlike CloseNpcDialog, it is deleted at once.
    if (mRewardScreen != nullptr) {
        if (mOwner != nullptr)
            mOwner->RemoveWidget(mRewardScreen);
        delete mRewardScreen;
        mRewardScreen = nullptr;
    }
}

void Mission::OpenNpcDialog(int country, int slot)
{
    // When panel 5 is not a MissionHouse, the cast gives null: the dialog is then drawn at full
    // size and the fade writes are skipped.
    OpenNpcDialog(country, slot, dynamic_cast<MissionHouse*>(mOwner->mPanels[PANEL_MISSION_HOUSE]));
}

void Mission::OpenNpcDialog(int country, int slot, MissionHouse* opener)
{
    mCountry = country;
    mSlot = slot;
    mOpener = opener;
    mHandedIn = false;
    mNoRoom.clear();
    // The place id is (country + 1) * 10 + slot, e.g. country 2, slot 1 gives 31. With offeredOnly
    // false, a character whose talk step is already done can still speak about that quest.
    mQuestId = FindOfferedQuest((country + 1) * 10 + slot, false);
    if (mQuestId == -1)
        PickIdleSpeech();
    else
        mSpeech = PickQuestSpeech(mQuestId);
    SetDialogMode();
}

void Mission::PickIdleSpeech()
{
    const GameApp& app = *mOwner->mApp;
    std::vector<int> characters;
    // Collects every character of the country whose slot entry matches mSlot.
    if (auto record = app.countryMapTable.find(mCountry); record != app.countryMapTable.end())
        for (const NpcSlot& pair : record->second.npcSlots)
            if (pair.Rid == mSlot)
                characters.push_back(pair.Nid);
    // The speech is cleared before any early return, so a failed pick never leaves a stale speech
    // showing.
    mSpeech = -1;
    if (characters.empty()) {
        mCharacterId = -1;
        Log("Country %d has no character for slot %d; the dialog only closes\n", mCountry, mSlot);
        return;
    }
    mCharacterId = characters[size_t(std::rand()) % characters.size()];
    auto character = app.npcTable.find(mCharacterId);
    if (character == app.npcTable.end() || character->second.Speech.empty()) {
        Log("Character %d has no speech; the dialog only closes\n", mCharacterId);
        return;
    }
    auto speech = character->second.Speech.begin();
    // Picks any of the character's speeches by walking a random count of entries from the start;
    // the entry's key is the speech id.
    std::advance(speech, size_t(std::rand()) % character->second.Speech.size());
    mSpeech = speech->first;
}

const NpcSpeech* Mission::CurrentSpeech() const
{
    // Null also when the character or speech id is not found, so a stale id reads as no speech at
    // all.
    if (mSpeech == -1)
        return nullptr;
    const auto& npcs = mOwner->mApp->npcTable;
    auto character = npcs.find(mCharacterId);
    if (character == npcs.end())
        return nullptr;
    auto speech = character->second.Speech.find(mSpeech);
    return speech == character->second.Speech.end() ? nullptr : &speech->second;
}

void Mission::RemoveButtons()
{
    for (ButtonWidget* button : {mOkButton, mCloseButton, mNextButton})
        RemoveControl(button);
}

void Mission::SetDialogMode()
{
    RemoveButtons();
    mPage = 0;
    const NpcSpeech* speech = CurrentSpeech();
    if (speech == nullptr) {
        // Nothing to say: the player can only leave.
        AddControl(mCloseButton);
        return;
    }
    // A speech of two or more lines pages with Next first, whatever its Type; the buttons for its
    // Type are set when Next reaches the last line.
    if (speech->Des.size() >= 2) {
        mDialogMode = 3;
        AddControl(mNextButton);
        AddControl(mCloseButton);
    } else if (speech->Type == 1) {
        mDialogMode = 1;
        AddControl(mOkButton);
    } else if (speech->Type == 2) {
        mDialogMode = 2;
        AddControl(mOkButton);
        AddControl(mCloseButton);
    } else if (speech->Type == 4) {
        mDialogMode = 4;
        AddControl(mOkButton);
    } else {
        // A one-line speech of another kind has no button of its own; close keeps the player
        // from being shut in.
        AddControl(mCloseButton);
    }
}

void Mission::DrawNpcDialog(Graphics* g)
{
    // The opener's fade alpha doubles as a zoom: 255 draws at full size and 127 at about half,
    // scaled around the screen centre.
    const int fade = mOpener != nullptr ? mOpener->mFadeAlpha : 255;
    const float scale = float(fade) / 255.0f;
    g->SetScale(scale, scale, kDialogCentreX, kDialogCentreY);
    if (GM_MIS_BG1 != nullptr)
        g->DrawImage(GM_MIS_BG1, 249, 117);
    for (ButtonWidget* button : {mOkButton, mNextButton, mCloseButton})
        if (mOwner->HasWidget(button))
            button->DrawIfVisible(g);
    const NpcSpeech* speech = CurrentSpeech();
    if (speech != nullptr) {
        // at() cannot miss here, because CurrentSpeech has just found this character.
        const NpcRecord& character = mOwner->mApp->npcTable.at(mCharacterId);
        if (Image* portrait = ResourceImageById(ResourceIdByName(character.Img.c_str())))
            g->DrawImage(portrait, 284, 187);
        const Color saved = g->GetColor();
        g->SetColor(Color(kSpeechColor.mRed, kSpeechColor.mGreen, kSpeechColor.mBlue, saved.mAlpha));
        if (mPage >= 0 && size_t(mPage) < speech->Des.size() && FONT_S14 != nullptr) {
            g->SetFont(FONT_S14);
            g->DrawWrappedTextAt(ReplaceName(speech->Des[size_t(mPage)], mOwner->mProfile->name), 529, 222, 270, 23,
                                 -1);
        }
        if (FONT_B18 != nullptr) {
            g->SetFont(FONT_B18);
            g->DrawWrappedTextAt(character.Name + ":", 529, 172, 270, 25, -1);
        }
        g->SetColor(saved);
    }
    // Restores the normal scale so later drawing is not shrunk.
    g->SetScale(1.0f, 1.0f, kDialogCentreX, kDialogCentreY);
}

void Mission::ButtonDepress(int id)
{
    // The tutor sees the press first whenever its panel is open.
    if (mOwner->mPanels[PANEL_TUTOR] != nullptr)
        mOwner->TutorPassEvent(id);
    mOwner->mApp->PlaySample(SE_UI_CLICK);
    const auto& quests = mOwner->mApp->questTable;
    const auto quest = quests.find(mQuestId);
    const bool talksAboutQuest = quest != quests.end() && mTargetIndex >= 0;
    // Close always ends the talk, OK in mode 1 does as well, and OK in modes 2 and 4 ends it when
    // no quest target is being talked about. After a hand-in in this dialog, the reward screen
    // opens instead of closing.
    if (id == ID_CLOSE || (id == ID_OK && mDialogMode == 1) ||
        (id == ID_OK && (mDialogMode == 2 || mDialogMode == 4) && !talksAboutQuest)) {
        // An idle speech has no step to take: its OK only ends the talk.
        if (mHandedIn)
            OpenRewardScreen();
        else
            CloseNpcDialog();
        return;
    }
    if (id == ID_OK && (mDialogMode == 2 || mDialogMode == 4)) {
        // With a single target, index 0 is also the last; the accept branch is tested first and
        // wins.
        const int last = int(quest->second.Target.size()) - 1;
        // Removing the buttons keeps a second press from starting the chain again while the
        // effects play.
        RemoveButtons();
        if (mTargetIndex == 0) {
            // Accept chain: effect 4 posts NOTIFY_ACCEPT, OnNotify plays effect 5, and that posts
            // NOTIFY_ACCEPT_DONE, which hands in target 0.
            StartStepEffect(4, 532, 399, NOTIFY_ACCEPT);
            mOwner->mApp->PlaySample(SE_MIS_ACCEPT);
        } else if (mTargetIndex == last) {
            mOwner->mApp->PlaySample(SE_MIS_FIN);
            LaunchFirework();
            // One firework goes now and ten more follow by timer, eleven in all, before
            // NOTIFY_STEP_DONE hands in the step.
            mFireworksLeft = kFireworks - 1;
            StartTimer(kSecondFirework, NOTIFY_FIREWORK);
        } else {
            FXObject* effect = TimedEffect(FX_C_MISSION_STEP_FIN, 228, 723, kTimerSeconds, NOTIFY_STEP_DONE);
            // The step badge blinks twice within 0.3 seconds, then fades out by 1.0, when the
            // hand-in notify fires.
            SetAlphaTrack(effect, {{0.0, 0.0}, {0.1, 255.0}, {0.2, 0.0}, {0.3, 255.0}, {1.0, 0.0}});
            mOwner->mEffects->Add(effect);
            mOwner->mApp->PlaySample(SE_MIS_STEP_FIN);
        }
        return;
    }
    if (id == ID_NEXT) {
        const NpcSpeech* speech = CurrentSpeech();
        // With three lines, Next goes from page 0 to 1 and then to 2; on page 2 it does nothing.
        if (speech == nullptr || size_t(mPage) + 1 >= speech->Des.size())
            return;  // the last line stays
        ++mPage;
        // Not on the last line yet, so Next stays.
        if (speech->Des.size() > size_t(mPage) + 1)
            return;
        // On the last line, Type 1 leaves only OK and Type 2 shows OK beside Close; any other Type
        // keeps Next and Close.
        if (speech->Type == 1) {
            mDialogMode = 1;
            RemoveControl(mNextButton);
            RemoveControl(mCloseButton);
            AddControl(mOkButton);
        } else if (speech->Type == 2) {
            mDialogMode = 2;
            RemoveControl(mNextButton);
            AddControl(mOkButton);
        }
    }
}

void Mission::ButtonMouseEnter(int id)
{
    (void)id;
    ShowButtonHover(mOwner->mApp, mOwner);
}

void Mission::ButtonMouseLeave(int id)
{
    (void)id;
    // Entering a button shows the hover pointer; leaving hides the finger again.
    mOwner->ShowFinger(false);
}

void Mission::StartTimer(double seconds, int notifyId)
{
    // IMG_NONE makes the effect invisible; it exists only to post the notify id when its time runs
    // out.
    mOwner->mEffects->Add(TimedEffect(IMG_NONE, 0, 0, seconds, notifyId));
}

void Mission::StartStepEffect(int fxId, int x, int y, int notifyId)
{
    const GameApp& app = *mOwner->mApp;
    // Without effect definitions, a null is passed; a missing effect falls back to a one-second
    // timer with the same id, so the chain still goes on.
    FXObject* effect = CreateFXObject(app.fxDefs ? &*app.fxDefs : nullptr, fxId);
    if (effect == nullptr) {
        Log("Effect %d is missing; an invisible timer stands in for it\n", fxId);
        StartTimer(kTimerSeconds, notifyId);
        return;
    }
    effect->mX = x;
    effect->mY = y;
    // The notify fires once every cel has played: 20 cels at 0.05 seconds each post it after 1.0
    // second.
    effect->SetNotify(notifyId, effect->mFrameCount * effect->mTimePerFrame);
    mOwner->mEffects->Add(effect);
}

void Mission::LaunchFirework()
{
    // Random point with a 50-pixel margin: y from 50 to 717, x from 50 to 973.
    const int y = 50 + std::rand() % 668;
    const int x = 50 + std::rand() % 924;
    auto* system = new ParticleSystem("particle/FX_fireworks.psi", 0);
    // When the particle list refuses the system, it is deleted here and no sound plays.
    if (mOwner->mParticles->Add(-1, system) < 0) {
        delete system;
        return;
    }
    system->StartAt(float(x), float(y));
    mOwner->mApp->PlaySample(SE_FIREWORK);
}

void Mission::OnNotify(int id)
{
    switch (id) {
    case NOTIFY_ACCEPT:
        StartStepEffect(5, 300, 420, NOTIFY_ACCEPT_DONE);
        mOwner->mApp->PlaySample(SE_MIS_ACCEPT2);
        break;
    case NOTIFY_ACCEPT_DONE:
        HandInAndContinue(4);
        break;
    case NOTIFY_ACCEPT_SHOWN:
        // The dialog may have been closed under the plaque.
        if (mQuestId != -1)
            ContinueSpeech(4);
        break;
    case NOTIFY_STEP_DONE:
        HandInAndContinue(5);
        break;
    case NOTIFY_FIREWORK:
        LaunchFirework();
        --mFireworksLeft;
        // Each notify launches one firework and counts down; at zero, the hand-in follows after
        // kLastFireworkToHandIn.
        if (mFireworksLeft > 0)
            StartTimer((10 + std::rand() % 20) / 100.0, NOTIFY_FIREWORK);
        else
            StartTimer(kLastFireworkToHandIn, NOTIFY_STEP_DONE);
        break;
    default:
        break;
    }
}

void Mission::HandInAndContinue(int propIndex)
{
    PlayerProfile& profile = *mOwner->mProfile;
    const auto& quests = mOwner->mApp->questTable;
    const auto quest = quests.find(mQuestId);
    auto state = profile.quests.find(mQuestId);
    // A missing quest, a missing state or a refused hand-in all end the dialog without paying
    // anything.
    if (quest == quests.end() || state == profile.quests.end() || !HandInQuest(state->second, mTargetIndex)) {
        // Nothing was taken, so nothing is paid either.
        Log("Quest %d: target %d could not be handed in; the dialog closes\n", mQuestId, mTargetIndex);
        CloseNpcDialog();
        return;
    }
    // The character speaks on only once the tutorial is finished and for quests other than 4;
    // otherwise the dialog ends after the hand-in.
    const bool goesOn = profile.tutorialStep == TutorialFinished && mQuestId != 4;
    if (mTargetIndex == 0) {
        // Only a quest taken is called accepted, and a character who goes on speaks once the
        // plaque has shown: the letter beside it offers nothing, not a Cancel that reads as if
        // the quest could still be turned down.
        FXObject* effect = TimedEffect(FX_C_MISSION_FIN3, 50, 510, kTimerSeconds, goesOn ? NOTIFY_ACCEPT_SHOWN : 0);
        SetAlphaTrack(effect, {{0.0, 0.0}, {0.5, 255.0}, {1.0, 0.0}});
        mOwner->mEffects->Add(effect);
        if (goesOn)
            return;
    }
    if (goesOn) {
        ContinueSpeech(propIndex);
        return;
    }
    // A recorded hand-in leads to the reward screen; otherwise the dialog just closes.
    if (mHandedIn)
        OpenRewardScreen();
    else
        CloseNpcDialog();
}

void Mission::ContinueSpeech(int propIndex)
{
    const auto& quests = mOwner->mApp->questTable;
    const auto quest = quests.find(mQuestId);
    // A target index outside the quest's list ends the dialog rather than reading past it.
    if (quest == quests.end() || mTargetIndex < 0 || size_t(mTargetIndex) >= quest->second.Target.size()) {
        CloseNpcDialog();
        return;
    }
    const QuestEntry& target = quest->second.Target[size_t(mTargetIndex)];
    int speech = -1;
    // When the target has too few Props, the speech becomes -1 and SetDialogMode offers only
    // Close.
    mSpeech = Prop(quest->second, target, size_t(propIndex), speech) ? speech : -1;
    SetDialogMode();
    if (mOpener != nullptr) {
        // Restarts the opener's fade-in, so the dialog zooms in again with the new speech.
        mOpener->mFadeAlpha = 254;
        mOpener->mFadingIn = true;
    }
}

void Mission::OpenRewardScreen()
{
    const auto& quests = mOwner->mApp->questTable;
    const auto quest = quests.find(mQuestId);
    if (quest == quests.end()) {
        CloseNpcDialog();
        return;
    }
    RemoveButtons();
    // A previous reward screen may still be the one calling in; it is freed after the current
    // update rather than at once.
    if (mRewardScreen != nullptr) {
        mOwner->RemoveWidget(mRewardScreen);
        mOwner->mApp->SafeDeleteWidget(mRewardScreen);
    }
    // The new screen gets the quest, the target handed in and what found no room.
    mRewardScreen = new MissionReward(mOwner, &quest->second, mTargetIndex, mNoRoom);
    // The screen covers the whole game screen.
    mRewardScreen->Resize(0, 0, mOwner->mWidth, mOwner->mHeight);
    mOwner->AddWidget(mRewardScreen);
}

void Mission::ShowNextReward()
{
    if (mRewardScreen == nullptr)
        return;
    // The index moves on before the screen shows the entry it points to.
    ++mRewardScreen->mIndex;
    mRewardScreen->ShowNextReward();
}

void Mission::CloseNpcDialog()
{
    if (mRewardScreen != nullptr) {
        // The screen may be the caller: it is freed after the current update.
        mOwner->RemoveWidget(mRewardScreen);
        mOwner->mApp->SafeDeleteWidget(mRewardScreen);
        mRewardScreen = nullptr;
    }
    // mHandedIn and mNoRoom are not reset here; the next OpenNpcDialog clears them.
    mCountry = mSlot = mQuestId = -1;
    mCharacterId = mTargetIndex = mSpeech = mPage = -1;
    RemoveButtons();
    if (mOpener != nullptr) {
        // Starts the opener's fade-out so the place screen slides away, and cancels any fade-in
        // still running.
        mOpener->mFadeAlpha = 1;
        mOpener->mFadingOut = true;
        mOpener->mFadingIn = false;
        mOpener->mFadeInDone = false;
    }
}

} // namespace Quor
