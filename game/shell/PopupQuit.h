// The quit popup (screen 8): asks to confirm leaving the program (mode 1, from the main menu),
// the game (2), a mini-game (3) or the tutorial (4), with a note below the question when the
// asker gives one (what leaving drops). It grows from the centre while it fades in, and carries
// out the answer once it has faded out again.
#pragma once

#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

#include <string>

namespace Quor {

class ButtonWidget;
class GameApp;

class PopupQuit : public Widget, public ButtonListener {
public:
    enum { ID_OK = 1, ID_CANCEL = 2, ACTION_CANCEL = 999, ACTION_OK = 10000 };
    // The answers sent to the mini-game panel.
    enum { MINIGAME_QUIT = 999, MINIGAME_RESUME = 991 };

    PopupQuit(GameApp* app, int mode);
    ~PopupQuit() override;

    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void FadeOutDone() override;

    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;

    // The question of a mode; null outside 1-4.
    static const char* Question(int mode);
    // What the answer yes leads to, said below the question; the buttons move down to make room.
    void SetNote(const std::string& note);
    // The question and the note as the popup writes them.
    std::string Words() const;

    // Where the buttons stand, without and with a note; where the words are written with a note
    // (the first line's baseline, under the picture's rule).
    static constexpr int kButtonTop = 330;
    static constexpr int kButtonTopUnderNote = 368;
    static constexpr int kNoteLeft = 332;
    static constexpr int kNoteTop = 284;
    static constexpr int kNoteWidth = 360;

    GameApp* mApp;
    int mMode;
    ButtonWidget* mOkButton = nullptr;
    ButtonWidget* mCancelButton = nullptr;
    int mPendingAction = -1;
    std::string mNote;
};

} // namespace Quor
