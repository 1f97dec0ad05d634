/*
 * Shows the award gallery: one button per award, enabled when the current profile has earned it,
 * and a selected award's picture that fades in, grows out of its button and closes on a click
 * anywhere. Construction loads the "MenuAward" resource group and reads the pictures only if that
 * load succeeds; AddedToManager then builds the buttons. Update runs Tick on every second update,
 * and Tick steps the fade by 10 and calls FadeInDone or FadeOutDone when it reaches an end.
 * Leaving uses the same fade: Close clears mPictureShown, and FadeOutDone then closes the screen
 * and, by the mode, opens the main menu or the next quest reward.
 */
#include "game/shell/Award.h"

#include "game/shell/GameApp.h"
#include "game/shell/GameScreenAccess.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ParticleSet.h"
#include "game/shell/ParticleSystem.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Quor {

namespace {

// Addresses of the picture globals, read only after the group has loaded, so the values copied are
// the ones present after the load.
Image** const kPictures[Award::kAwardCount] = {&MA_P0,  &MA_P1,  &MA_P2,  &MA_P3,  &MA_P4,  &MA_P5,
                                               &MA_P6,  &MA_P7,  &MA_P8,  &MA_P9,  &MA_P10, &MA_P11,
                                               &MA_P12, &MA_P13, &MA_P14, &MA_P15, &MA_P16};

Image* ImageNamed(const std::string& name)
{
    // The button loop checks each result for null and skips the award when any of its three images
    // is missing.
    return ResourceImageById(ResourceIdByName(name.c_str()));
}

} // namespace

Award::Award(GameApp* app, int mode) : mApp(app), mMode(mode)
{
    // Made before the load, so the destructor and Tick have a particle set even when loading
    // fails.
    mParticles = new ParticleSet(mApp);
    if (!mApp->LoadGroupInForeground("MenuAward", &BindMenuAwardResources))
        return;
    for (int i = 0; i < kAwardCount; ++i)
        mPictures[i] = *kPictures[i];
    mLoaded = true;
    // Starting at 254, the first Tick steps the fade to 264, clamps it to 255 and runs FadeInDone.
    mFade = 254;
    mFadeIn = true;
}

Award::~Award()
{
    delete mParticles;
    for (ButtonWidget* button : mAwardButtons)
        DeleteChild(this, button);
    for (ButtonWidget* button : {mCloseButton, mPictureButton})
        DeleteChild(this, button);
    ReleaseScreenGroup(mApp, "MenuAward");
}

void Award::AddedToManager(WidgetManager* manager)
{
    (void)manager;
    mCloseButton = MakeImageButton(ID_CLOSE, this, BTN_OK, BTN_OK_O, BTN_OK_C, mWidth - ImageWidth(BTN_OK) - 10,
                                   mHeight - ImageHeight(BTN_OK) - 10);
    mCloseButton->mDoFinger = true;
    AddWidget(mCloseButton);
    if (!mLoaded)
        return;
    // With no profiles, no award counts as earned and every button starts disabled.
    const PlayerProfile* profile = mApp->profiles.empty() ? nullptr : &mApp->GetCurrentProfile();
    for (int id = 0; id < kAwardCount; ++id) {
        // An award without its record or its picture has no button.
        auto record = mApp->awardTable.find(id);
        if (record == mApp->awardTable.end())
            continue;
        const std::string& img = record->second.Img;
        Image* normal = ImageNamed(img);
        Image* over = ImageNamed(img + "_O");
        Image* disabled = ImageNamed(img + "_D");
        if (!normal || !over || !disabled)
            continue;
        // The normal image doubles as the pressed image; the _D image shows for awards not yet
        // earned.
        ButtonWidget* button = MakeImageButton(id, this, normal, over, normal, record->second.X, record->second.Y);
        button->mDisabledImage = disabled;
        button->mDoFinger = true;
        bool earned = false;
        if (profile) {
            auto flag = profile->awards.find(id);
            earned = flag != profile->awards.end() && flag->second;
        }
        button->SetDisabled(!earned);
        mAwardButtons[id] = button;
        AddWidget(button);
    }
}

void Award::Select(int awardId)
{
    mSelected = awardId;
    // Reselecting restarts the fade at 254 and cancels any fade-out, so the picture appears almost
    // full size on the next Tick.
    mFade = 254;
    mFadeIn = true;
    mFadeOut = false;
}

void Award::StartAwardGet(int awardId)
{
    if (awardId < 0 || awardId >= kAwardCount)
        return;
    Select(awardId);
    mApp->PlaySample(SE_CYCLE_GET);
    auto* system = new ParticleSystem("particle/FX_award_get.psi", 0);
    // A negative result means the set did not take the system, so it is deleted here; otherwise it
    // is left to the set.
    if (mParticles->Add(-1, system) < 0) {
        delete system;
        return;
    }
    system->StartPath();
}

void Award::ButtonDepress(int id)
{
    mApp->PlaySample(SE_UI_CLICK);
    if (id == ID_CLOSE) {
        // Close: mPictureShown is cleared and the fade set to 1, so the next Tick drops it to 0
        // and FadeOutDone leaves the screen.
        RemoveAllWidgets(false, false);
        mPictureShown = false;
        mFade = 1;
        mFadeOut = true;
        mFadeIn = false;
    } else if (id == ID_PICTURE) {
        if (mLoaded) {
            // Picture click: the same one-Tick fade-out, but mPictureShown stays true, so
            // FadeOutDone only drops the picture and the screen stays.
            mFade = 1;
            mFadeOut = true;
            mFadeIn = false;
        }
    } else if (id >= 0 && id < kAwardCount) {
        Select(id);
    }
}

void Award::ButtonMouseEnter(int id)
{
    if (id < 0 || id >= kAwardCount)
        return;
    ShowButtonHover(mApp, this);
}

void Award::ButtonMouseLeave(int id)
{
    if (id >= 0 && id < kAwardCount)
        ShowFinger(false);
}

void Award::Update()
{
    // Each Tick is a fixed 0.02 seconds, run on every second update, only after loading has
    // finished and while the app is active.
    if (mApp->mLoadingThreadCompleted && mApp->mActive && mApp->mUpdateCount % 2 == 0)
        Tick(0.02);
}

void Award::Tick(double dt)
{
    if (!mParticles->mSystems.empty()) {
        mParticles->Update(dt);
        SetDirty();
    }
    if (mFadeIn && mFade < 255) {
        mFade += 10;
        if (mFade >= 255) {
            mFade = 255;
            mFadeIn = false;
            FadeInDone();
        }
    }
    if (mFadeOut && mFade > 0) {
        mFade -= 10;
        if (mFade < 1) {
            mFade = 0;
            mFadeOut = false;
            FadeOutDone();
        }
    }
    SetDirty();
}

void Award::FadeInDone()
{
    mPictureShown = true;
    // When nothing is selected, only mPictureShown is set and no picture button is made.
    if (mSelected != -1 && !mPictureButton) {
        mPictureButton = new ButtonWidget(ID_PICTURE, this);
        // It has no images and covers the whole app, so it catches a click anywhere as ID_PICTURE.
        mPictureButton->mButtonImage = IMG_NONE;
        mPictureButton->mOverImage = IMG_NONE;
        mPictureButton->mDownImage = IMG_NONE;
        mPictureButton->mDisabledImage = IMG_NONE;
        mPictureButton->Resize(0, 0, mApp->mWidth, mApp->mHeight);
        AddWidget(mPictureButton);
    }
}

void Award::FadeOutDone()
{
    if (mPictureButton) {
        RemoveWidget(mPictureButton);
        mApp->SafeDeleteWidget(mPictureButton);
        mPictureButton = nullptr;
    }
    mSelected = -1;
    if (mPictureShown)
        return;
    // App and mode are read into locals first, so nothing after CloseScreen touches this screen's
    // members.
    GameApp* app = mApp;
    const int mode = mMode;
    CloseScreen(app, this, SCREEN_AWARD);
    if (mode == MODE_MAIN_MENU) {
        app->ShowScreen(SCREEN_MAIN_MENU, 0);
    } else if (mode == MODE_NEXT_REWARD) {
        if (auto* game = dynamic_cast<GameScreenAccess*>(app->screens[SCREEN_GAME]))
            game->ShowNextQuestReward();
    }
}

void Award::Draw(Graphics* g)
{
    if (!mApp->mLoadingThreadCompleted || !mApp->mActive)
        return;
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(255, 255, 255, mFade));
    // The background is tinted by the fade only while the picture state is not shown.
    g->SetColorizeImages(!mPictureShown);
    if (MA_BG)
        g->DrawImage(MA_BG, 0, 0);
    if (mCloseButton)
        mCloseButton->DrawIfVisible(g);
    for (ButtonWidget* button : mAwardButtons)
        if (button)
            button->DrawIfVisible(g);
    if (mSelected >= 0 && mSelected < kAwardCount) {
        // Half-dark veil: at full fade, 255 × 128 / 255 gives 128.
        g->SetColor(Color(0, 0, 0, mFade * 128 / 255));
        g->FillRect(0, 0, mApp->mWidth, mApp->mHeight);
        // The picture scales with the fade about the award button's corner, or about the screen
        // point 512, 384 when there is no button; a fade of 128 gives a scale of about 0.5.
        const float s = float(mFade) / 255.0f;
        ButtonWidget* origin = mAwardButtons[mSelected];
        const float ox = origin ? float(origin->mX) : 512.0f;
        const float oy = origin ? float(origin->mY) : 384.0f;
        g->SetScale(s, s, ox, oy);
        g->SetColor(Color(255, 255, 255, mFade));
        g->SetColorizeImages(true);
        if (Image* picture = mPictures[mSelected])
            g->DrawImage(picture, (mWidth - picture->GetWidth()) / 2, (mHeight - picture->GetHeight()) / 2);
        g->SetScale(1, 1, ox, oy);
        g->SetColor(Color(255, 255, 230, mFade));
        // The light turns once every 500 updates: at update 250 the angle is 3.14.
        if (MA_LIGHT)
            g->DrawRotatedAwardImage(MA_LIGHT, (mApp->mUpdateCount % 500) * 6.28 / 500);
    }
    g->SetColorizeImages(false);
    // Particles are drawn last, above the picture, without tinting.
    mParticles->Draw(g);
}

} // namespace Quor
