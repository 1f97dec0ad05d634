/*
 * AddReward loads the reward's picture and, once per popup, the "GameReward" group, then starts
 * the widget's fade in; Tick forwards to that fade only after a reward arrived. FadeInDone puts OK
 * on the owner screen, OK starts the fade out from 255, and FadeOutDone queues EVENT_DONE for
 * PopEvent. The OK button is a child of the game screen rather than of this widget, so it is
 * added, removed and handed to deferred deletion there. Every drawn layer follows mFadeAlpha, and
 * nothing is drawn unless the group loaded.
 */
#include "game/world/GetReward.h"
#include "game/world/GamePanel.h"

#include "display/DDImage.h"
#include "game/shell/DCapResource.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GamePhase.h"
#include "game/world/RewardView.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"

namespace Quor {

namespace {

constexpr int kCaptionWidth = 340;
constexpr int kCaptionBaseline = 444;
constexpr int kCaptionSpacing = 23;
// The top of the reward panel's background picture.
constexpr int kPanelY = 50;
constexpr float kGrowX = 512.0f;  // the point the panel grows about
constexpr float kGrowY = 280.0f;

} // namespace

GetReward::GetReward(GamePhase* owner) : mOwner(owner)
{
    // Centred on the screen's width; it stays off the screen's tree until the fade in ends, so it
    // cannot be pressed mid-fade.
    mOkButton = MakeImageButton(ID_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C, (owner->mWidth - ImageWidth(BTN_OK2)) / 2,
                                kOkY);
    mOkButton->SetVisible(false);
    // The reward is taken before anything else, also while a tutorial step blocks the screen.
    mOkButton->mZOrder = kAnswerLayer;
    mFadeAlpha = 0;
    mFadingIn = false;
    mFadingOut = false;
}

GetReward::~GetReward()
{
    GameApp* app = mOwner->mApp;
    mOwner->RemoveWidget(mOkButton);
    app->SafeDeleteWidget(mOkButton);
    delete mPicture;
    // Freed whenever this popup asked for the group, whether the load succeeded or not.
    if (mGroupAsked)
        app->resourceManager->DeleteResources("GameReward");
}

bool GetReward::AddReward(const std::vector<int>& reward)
{
    GameApp* app = mOwner->mApp;
    mReward = reward;
    mShown = true;
    LoadRewardPicture();
    // A later reward does not ask again for a group that failed.
    if (!mGroupAsked) {
        mGroupAsked = true;
        // A failure reports the resource error and asks the program to end; nothing of the
        // group is drawn then.
        mGroupLoaded = app->LoadGroupInForeground("GameReward", &BindGameRewardResources);
    }
    // A fade out in progress is called off; the new reward fades in from nothing.
    mFadeAlpha = 0;
    mFadingOut = false;
    mFadingIn = true;
    app->PlaySample(SE_TRADE_FIN);
    return true;
}

void GetReward::LoadRewardPicture()
{
    delete mPicture;
    mPicture = nullptr;
    const std::string path = RewardPicturePath(mReward, kRewardPopupLook);
    if (!path.empty())
        mPicture = mOwner->mApp->LoadImageFile(path);
    // Set even when the reward has no picture or its file did not load, so ticking starts with any
    // reward.
    mStarted = true;
}

int GetReward::PopEvent()
{
    // 0 means empty; EVENT_DONE is never 0.
    if (mEvents.empty())
        return 0;
    const int event = mEvents.front();
    mEvents.pop_front();
    return event;
}

void GetReward::Tick(double dt)
{
    // The widget's fade: 10 a tick towards 255 or 0, then FadeInDone or FadeOutDone.
    if (mStarted)
        Widget::Tick(dt);
}

void GetReward::FadeInDone()
{
    mOkButton->SetVisible(true);
    mOwner->AddWidget(mOkButton);
}

void GetReward::FadeOutDone()
{
    mEvents.push_back(EVENT_DONE);
}

void GetReward::ButtonDepress(int id)
{
    if (id != ID_OK)
        return;
    // The caption and picture go at once; the empty panel fades out from full.
    mShown = false;
    mOkButton->SetVisible(false);
    mOwner->RemoveWidget(mOkButton);
    mFadeAlpha = 255;
    mFadingIn = false;
    mFadingOut = true;
    mOwner->mApp->PlaySample(SE_UI_CLICK);
    // A tutorial step that waits for OK moves on.
    if (mOwner->mPanels[PANEL_TUTOR] != nullptr)
        mOwner->TutorPassEvent(ID_OK);
}

void GetReward::ButtonMouseEnter(int id)
{
    (void)id;
    ShowButtonHover(mOwner->mApp, mOwner);
}

void GetReward::ButtonMouseLeave(int id)
{
    (void)id;
    mOwner->ShowFinger(false);
}

void GetReward::Draw(Graphics* g)
{
    // Without the group nothing is drawn, yet ticking and EVENT_DONE go on.
    if (mGroupLoaded)
        DrawCard(g);
}

void GetReward::DrawCard(Graphics* g)
{
    // The dimming reaches half black at most: a fade of 100 gives alpha 50.
    g->SetColor(Color(0, 0, 0, mFadeAlpha * 128 / 255));
    g->FillRect(0, 0, mWidth, mHeight);
    // The panel grows from nothing about (512, 280): at fade 128 it is drawn at about half size.
    const float scale = float(mFadeAlpha / 255.0);
    g->SetScale(scale, scale, kGrowX, kGrowY);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    g->SetColorizeImages(true);
    if (GR_BG != nullptr)
        g->DrawImage(GR_BG, (mOwner->mWidth - GR_BG->GetWidth()) / 2, kPanelY);
    mOkButton->DrawIfVisible(g);
    if (mShown)
        DrawReward(g);
    g->SetColorizeImages(false);
    // The scale is reset so later drawing on the screen is not scaled.
    g->SetScale(1.0f, 1.0f, kGrowX, kGrowY);
}

void GetReward::DrawReward(Graphics* g)
{
    const int width = mOwner->mWidth;
    // Without the font the caption is left out; the picture still draws.
    if (FONT_S14 != nullptr) {
        g->SetFont(FONT_S14);
        g->SetColor(Color(255, 255, 255, mFadeAlpha));
        g->DrawWrappedTextAt(RewardCaption(*mOwner->mApp, mReward, kRewardPopupLook), (width - kCaptionWidth) / 2,
                             kCaptionBaseline, kCaptionWidth, kCaptionSpacing, 0);
    }
    if (mPicture != nullptr) {
        g->SetColor(Color(255, 255, 255, mFadeAlpha));
        g->DrawImage(mPicture, (width - mPicture->GetWidth()) / 2, RewardPictureRow(mReward, kRewardPopupLook));
    }
}

} // namespace Quor
