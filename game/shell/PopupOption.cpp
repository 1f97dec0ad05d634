/*
 * Shows the options popup over the main menu, with music and effect volume sliders, a full-screen
 * checkbox, and OK and credits buttons that both close it. AddedToManager builds every control,
 * but the sliders and checkbox join the popup only when the fade-in ends, and every control leaves
 * it as soon as a close begins. mCloseTarget records which button closed it. FadeOutDone then
 * applies the checkbox to the screen mode, closes the popup and, for credits, opens the credits
 * screen.
 */
#include "game/shell/PopupOption.h"

#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"
#include "widgets/WidgetManager.h"

namespace Quor {

PopupOption::PopupOption(GameApp* app) : mApp(app)
{
    // Its shade and its fade blend over the screen under it.
    mHasAlpha = true;
}

PopupOption::~PopupOption()
{
    // Takes out each control still in the popup before deleting it, whether or not it was ever
    // added.
    RemoveControls();
    // Deleted here rather than queued: the popup itself goes in the deferred deletion.
    delete mOkButton;
    delete mCreditsButton;
    delete mMusicSlider;
    delete mEffectsSlider;
    delete mFullScreen;
}

void PopupOption::AddedToManager(WidgetManager* manager)
{
    (void)manager;
    const int w = mApp->mWidth;
    // Centred across the screen: a 1024-wide screen and a 200-wide image give x = 412.
    mOkButton = MakeImageButton(ID_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C, (w - ImageWidth(BTN_OK2)) / 2, 495);
    mOkButton->mDoFinger = true;
    mCreditsButton = MakeImageButton(ID_CREDITS, this, BTN_CREDIT, BTN_CREDIT_O, BTN_CREDIT_C,
                                     (w - ImageWidth(BTN_CREDIT)) / 2, 425);
    mCreditsButton->mDoFinger = true;

    const int sliderX = (w - ImageWidth(MP_SLIDE_1)) / 2;
    Slider** sliders[2] = {&mMusicSlider, &mEffectsSlider};
    for (int i = 0; i < 2; ++i) {
        // The second slider gets ID_MUSIC + 1, which SliderValueChanged must see as ID_EFFECTS.
        Slider* slider = new Slider(ID_MUSIC + i, this);
        slider->mFillImage = MP_SLIDE_1;
        slider->mThumbImage = MP_SLIDE_TAB_1;
        // Music sits at y 235 and effects at 305, matching the track images Draw puts under them.
        slider->Resize(sliderX, i == 0 ? 235 : 305, ImageWidth(MP_SLIDE_1), ImageHeight(MP_SLIDE_TAB_1));
        *sliders[i] = slider;
    }
    mMusicSlider->SetValue(mApp->GetMusicVolume());
    mEffectsSlider->SetValue(mApp->GetSfxVolume());
    mFullScreen = new Checkbox(IMG_NONE, MP_TICK2, ID_FULLSCREEN, this);
    mFullScreen->Resize(550, 340, ImageWidth(MP_TICK2), ImageHeight(MP_TICK2));
    mFullScreen->SetChecked(!mApp->mWindowed, false);

    // Only the buttons are added now; the sliders and checkbox wait for FadeInDone.
    AddWidget(mOkButton);
    AddWidget(mCreditsButton);
    mFadeAlpha = 0;
    mFadingIn = true;
}

void PopupOption::RemoveControls()
{
    for (Widget* control : std::initializer_list<Widget*>{mOkButton, mCreditsButton, mMusicSlider, mEffectsSlider,
                                                          mFullScreen})
        if (control)
            RemoveWidget(control);
}

void PopupOption::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    RemoveControls();
}

void PopupOption::Update()
{
    // Besides the fade rules of the help popup, this also waits for the loading thread to finish.
    if (mApp->mActive && mApp->mLoadingThreadCompleted && (mFadingIn || mFadingOut) && mApp->mUpdateCount % 2 == 0)
        Widget::Tick(0.02);
}

void PopupOption::FadeInDone()
{
    // OK or credits pressed during the fade-in has begun the close: no control comes back.
    if (mCloseTarget != 0)
        return;
    AddWidget(mMusicSlider);
    AddWidget(mEffectsSlider);
    AddWidget(mFullScreen);
}

void PopupOption::FadeOutDone()
{
    GameApp* app = mApp;
    // An unchecked or missing checkbox switches to windowed mode.
    const bool fullScreen = mFullScreen && mFullScreen->IsChecked();
    app->SwitchScreenMode(!fullScreen, app->Is3DAccelerated(), false);
    // The target and the app are held in locals before CloseScreen, so nothing of the popup is
    // read after it is closed.
    const int target = mCloseTarget;
    CloseScreen(app, this, SCREEN_OPTION);
    if (target == CLOSE_CREDITS)
        app->ShowScreen(SCREEN_CREDIT, 0);
}

void PopupOption::ButtonDepress(int id)
{
    if (id != ID_OK && id != ID_CREDITS)
        return;
    mApp->PlaySample(SE_UI_CLICK);
    // The controls go at once, so no slider or checkbox can change during the fade-out.
    RemoveControls();
    mCloseTarget = id == ID_OK ? CLOSE_OK : CLOSE_CREDITS;
    mFadeAlpha = 255;
    mFadingOut = true;
}

void PopupOption::ButtonMouseEnter(int id)
{
    (void)id;
    ShowButtonHover(mApp, this);
}

void PopupOption::SliderValueChanged(int id, double value)
{
    if (id == ID_MUSIC) {
        mApp->SetMusicVolume(value);
    } else if (id == ID_EFFECTS) {
        mApp->SetSfxVolume(value);
        // The sample plays for a click on the track but not on every move of a drag.
        if (!mEffectsSlider->mDragging)
            mApp->PlaySample(SE_CLICK);
    }
}

void PopupOption::CheckboxChecked(int id, bool checked)
{
    mApp->PlaySample(SE_CLICK);
    SetDirty();
    // When full screen is forced, an unticked box is ticked again with a warning sound, so
    // FadeOutDone can only keep full screen.
    if (id == ID_FULLSCREEN && mApp->mForceFullscreen && !checked) {
        mApp->PlaySample(SE_OVER);
        mFullScreen->SetChecked(true, true);
    }
}

void PopupOption::Draw(Graphics* g)
{
    // Nothing is drawn until loading has finished and the buttons exist.
    if (!mApp->mLoadingThreadCompleted || !mApp->mActive || !mOkButton)
        return;
    DrawMainMenuBelow(mApp, g);
    const float s = float(mFadeAlpha) / 255.0f;
    g->SetScale(s, s, 512, 280);
    g->SetColorizeImages(true);
    g->SetColor(Color(0, 0, 0, mFadeAlpha * 128 / 255));
    g->FillRect(0, 0, mApp->mWidth, mApp->mHeight);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    if (MP_BG_OPTION)
        g->DrawImage(MP_BG_OPTION, (mApp->mWidth - MP_BG_OPTION->GetWidth()) / 2, 100);
    // The tick background sits 5 pixels up and left of the checkbox at (550, 340).
    if (MP_TICK2_BG)
        g->DrawImage(MP_TICK2_BG, 545, 335);
    if (MP_SLIDE_BG_1) {
        const int x = (mApp->mWidth - ImageWidth(MP_SLIDE_1)) / 2;
        g->DrawImage(MP_SLIDE_BG_1, x, 235);
        g->DrawImage(MP_SLIDE_BG_1, x, 305);
    }
    mOkButton->DrawIfVisible(g);
    mCreditsButton->DrawIfVisible(g);
    g->SetColorizeImages(false);
    g->SetScale(1, 1, 512, 280);
}

} // namespace Quor
