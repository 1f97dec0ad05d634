/*
 * Shows a fading confirmation popup whose question depends on the mode, with an optional note that
 * moves the buttons lower. Adding it to a manager attaches the buttons and fades in from alpha 0.
 * A button press records the pending action and fades out from 255. FadeOutDone then closes the
 * popup before carrying that action out on the app, the game screen or the mini-game.
 */
#include "game/shell/PopupQuit.h"

#include "game/shell/GameApp.h"
#include "game/shell/GameScreenAccess.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Quor {

PopupQuit::PopupQuit(GameApp* app, int mode) : mApp(app), mMode(mode)
{
    // Its soft corners and its fade blend over the screen under it.
    mHasAlpha = true;
    // The OK button's right edge sits at x 502 and Cancel starts at 522, leaving a 20-pixel gap
    // around the centre 512.
    mOkButton = MakeImageButton(ID_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C, 502 - ImageWidth(BTN_OK2), kButtonTop);
    mCancelButton = MakeImageButton(ID_CANCEL, this, BTN_CANCEL2, BTN_CANCEL2_O, BTN_CANCEL2_C, 522, kButtonTop);
}

PopupQuit::~PopupQuit()
{
    RemoveWidget(mOkButton);
    RemoveWidget(mCancelButton);
    delete mOkButton;
    delete mCancelButton;
}

const char* PopupQuit::Question(int mode)
{
    switch (mode) {
    case 1:
        return "Are you sure you want to quit?";
    case 2:
        return "Return to main menu?";
    case 3:
        return "Are you sure to quit this mini game?";
    case 4:
        return "Are you sure to quit? \n(Tutorial will not be saved until you finish it.)";
    default:
        return nullptr;
    }
}

void PopupQuit::SetNote(const std::string& note)
{
    mNote = note;
    // Below the picture's rule the question and a note of three lines fit above the buttons.
    for (ButtonWidget* button : {mOkButton, mCancelButton})
        button->Move(button->mX, mNote.empty() ? kButtonTop : kButtonTopUnderNote);
}

std::string PopupQuit::Words() const
{
    const char* question = Question(mMode);
    // A mode outside 1-4 gives no question, so the note alone is returned without a leading line
    // break.
    std::string words = question != nullptr ? question : "";
    if (!mNote.empty())
        words += (words.empty() ? "" : "\n") + mNote;
    return words;
}

void PopupQuit::AddedToManager(WidgetManager* manager)
{
    (void)manager;
    AddWidget(mOkButton);
    AddWidget(mCancelButton);
    mFadeAlpha = 0;
    mFadingIn = true;
}

void PopupQuit::Update()
{
    // Ticking only on even update counts halves the fade's pace; nothing ticks while the app is
    // inactive or no fade runs.
    if (mApp->mActive && (mFadingIn || mFadingOut) && mApp->mUpdateCount % 2 == 0)
        Widget::Tick(0.02);
}

void PopupQuit::Draw(Graphics* g)
{
    if (!mApp->mActive)
        return;
    // The fade alpha doubles as the zoom: alpha 0 draws at scale 0 and 128 at about 0.5, so the
    // popup grows from the centre as it fades in.
    const float s = float(mFadeAlpha) / 255.0f;
    g->SetScale(s, s, 512, 280);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    g->SetColorizeImages(true);
    if (MP_BG_QUIT)
        g->DrawImage(MP_BG_QUIT, (1024 - MP_BG_QUIT->GetWidth()) / 2, (600 - MP_BG_QUIT->GetHeight()) / 2);
    mOkButton->DrawIfVisible(g);
    mCancelButton->DrawIfVisible(g);
    g->SetFont(FONT_S16);
    g->SetColor(Color(0, 0, 0, mFadeAlpha));
    // Without a question no text is drawn, even when a note is set.
    if (Question(mMode) != nullptr && FONT_S16) {
        if (mNote.empty())
            g->DrawWrappedTextAt(Question(mMode), 362, 280, 300, 20, 0);
        else
            g->DrawWrappedTextAt(Words(), kNoteLeft, kNoteTop, kNoteWidth, 20, 0);
    }
    g->SetColorizeImages(false);
    g->SetScale(1, 1, 512, 280);
}

void PopupQuit::ButtonDepress(int id)
{
    mApp->PlaySample(SE_UI_CLICK);
    // OK with a valid mode records ACTION_OK plus the mode (mode 2 gives 10002); OK in any other
    // mode returns without starting the fade-out.
    if (id == ID_OK && Question(mMode))
        mPendingAction = ACTION_OK + mMode;
    else if (id == ID_CANCEL)
        mPendingAction = ACTION_CANCEL;
    else
        return;
    mFadingOut = true;
    mFadingIn = false;
    mFadeAlpha = 255;
}

void PopupQuit::ButtonMouseEnter(int id)
{
    (void)id;
    ShowButtonHover(mApp, this);
}

void PopupQuit::FadeOutDone()
{
    GameApp* app = mApp;
    // The answer is copied into locals before CloseScreen, so nothing after it reads the popup's
    // own members.
    const int action = mPendingAction;
    const int mode = mMode;
    mPendingAction = -1;
    CloseScreen(app, this, SCREEN_QUIT);
    // The game screen is reached only while it is open; without it (or without an open
    // mini-game) the answer has nothing to act on.
    auto* game = dynamic_cast<GameScreenAccess*>(app->screens[SCREEN_GAME]);
    switch (action) {
    case ACTION_OK + 1:
        if (Widget* menu = app->screens[SCREEN_MAIN_MENU])
            CloseScreen(app, menu, SCREEN_MAIN_MENU);
        app->Shutdown();
        break;
    case ACTION_OK + 2:
        if (game)
            game->ReturnToMainMenu(true);
        break;
    case ACTION_OK + 3:
        if (ButtonListener* miniGame = game ? game->GetMiniGameListener() : nullptr)
            miniGame->ButtonDepress(MINIGAME_QUIT);
        break;
    case ACTION_OK + 4:
        if (game)
            game->ReturnToMainMenu(false);
        break;
    // Cancelling only tells the mini-game to resume when it was the one asked about.
    case ACTION_CANCEL:
        if (mode == 3)
            if (ButtonListener* miniGame = game ? game->GetMiniGameListener() : nullptr)
                miniGame->ButtonDepress(MINIGAME_RESUME);
        break;
    default:
        break;
    }
}

} // namespace Quor
