/*
 * Shows a paged help popup over the main menu. It loads the MenuHelp resource group when built and
 * releases it when destroyed, adds OK, previous and next buttons once in the manager, and draws
 * one page image at a time. Opening and closing both run through a fade: AddedToManager starts it
 * from alpha 0, OK starts it back from 255, Update advances it and FadeOutDone closes the help
 * screen. The fade alpha drives both the zoom and the shade in Draw.
 */
#include "game/shell/PopupHelp.h"

#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <cstdio>

namespace Quor {

PopupHelp::PopupHelp(GameApp* app) : mApp(app)
{
    // Its shade and its fade blend over the screen under it.
    mHasAlpha = true;
    // The page fields keep their first values whatever the group does; a failed group ends the
    // program.
    mApp->LoadGroupInForeground("MenuHelp", &BindMenuHelpResources);
}

PopupHelp::~PopupHelp()
{
    // The buttons left the popup when it left the manager; none is queued for later deletion,
    // as this runs during the deferred deletion itself.
    for (ButtonWidget* button : {mOkButton, mPrevButton, mNextButton})
        DeleteChild(this, button);
    ReleaseScreenGroup(mApp, "MenuHelp");
}

void PopupHelp::AddedToManager(WidgetManager* manager)
{
    (void)manager;
    mOkButton = MakeImageButton(ID_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C, 456, 647);
    AddWidget(mOkButton);
    mPrevButton = MakeImageButton(ID_PREV, this, MH_BTN_LEFT, MH_BTN_LEFT_O, MH_BTN_LEFT_C, 326, 647);
    AddWidget(mPrevButton);
    // Previous starts hidden because the popup opens on page 0.
    mPrevButton->SetVisible(false);
    mNextButton = MakeImageButton(ID_NEXT, this, MH_BTN_RIGHT, MH_BTN_RIGHT_O, MH_BTN_RIGHT_C, 586, 647);
    AddWidget(mNextButton);
    // The fade-in starts from nothing, so the first Draw shows a zero-scaled panel with no shade.
    mFadeAlpha = 0;
    mFadingIn = true;
}

void PopupHelp::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    RemoveAllWidgets(false, false);
}

void PopupHelp::Update()
{
    // Widget::Tick gets 0.02 only on even update counts while a fade runs, so the fade moves on
    // every other update and stops while the app is inactive.
    if (mApp->mActive && (mFadingIn || mFadingOut) && mApp->mUpdateCount % 2 == 0)
        Widget::Tick(0.02);
}

void PopupHelp::Draw(Graphics* g)
{
    // The buttons are null before AddedToManager, so nothing is drawn until then.
    if (!mApp->mActive || !mOkButton)
        return;
    DrawMainMenuBelow(mApp, g);
    // Alpha 255 gives scale 1 and a shade alpha of 128; alpha 128 gives about 0.5 and 64, zoomed
    // around (512, 280).
    const float f = float(mFadeAlpha) / 255.0f;
    g->SetScale(f, f, 512, 280);
    g->SetColorizeImages(true);
    g->SetColor(Color(0, 0, 0, mFadeAlpha * 128 / 255));
    g->FillRect(0, 0, mApp->mWidth, mApp->mHeight);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    char name[16];
    // Page 0 looks up MH_1; a name with no image draws no page but still draws the buttons.
    std::snprintf(name, sizeof(name), "MH_%d", mPage + 1);
    if (Image* page = ResourceImageById(ResourceIdByName(name)))
        g->DrawImage(page, 20, 18);
    mOkButton->DrawIfVisible(g);
    mPrevButton->DrawIfVisible(g);
    mNextButton->DrawIfVisible(g);
    g->SetColorizeImages(false);
    g->SetScale(1, 1, 512, 280);
}

void PopupHelp::ButtonDepress(int id)
{
    mApp->PlaySample(SE_UI_CLICK);
    switch (id) {
    case ID_OK:
        mFadeAlpha = 255;
        mFadingOut = true;
        mFadingIn = false;
        break;
    case ID_PREV:
        if (mPage > 0) {
            --mPage;
            mNextButton->SetVisible(true);
        }
        if (mPage == 0)
            mPrevButton->SetVisible(false);
        break;
    case ID_NEXT:
        // Next is hidden on the last page, so this bound only guards extra presses.
        if (mPage < mLastPage) {
            ++mPage;
            mPrevButton->SetVisible(true);
        }
        if (mPage == mLastPage) {
            mNextButton->SetVisible(false);
            mOkButton->SetVisible(true);
        }
        break;
    default:
        break;
    }
    SetDirty();
}

void PopupHelp::ButtonMouseEnter(int id)
{
    (void)id;
    ShowButtonHover(mApp, this);
}

void PopupHelp::ButtonMouseLeave(int id)
{
    (void)id;
    ShowFinger(false);
}

void PopupHelp::FadeOutDone()
{
    CloseScreen(mApp, this, SCREEN_HELP);
}

} // namespace Quor
