// The profile popup over the main menu: picks the current one of the five player profiles,
// names a free one, renames and deletes; page 1 lists the slots, page 2 confirms a deletion and
// page 3 asks for a name, both as a panel zooming in over page 1. Closing saves all five.
#pragma once

#include "game/shell/PlayerProfile.h"
#include "widgets/ButtonListener.h"
#include "widgets/EditListener.h"
#include "widgets/Widget.h"

#include <string>

namespace Quor {

class ButtonWidget;
class EditWidget;
class GameApp;

class PopupAccount : public Widget, public ButtonListener, public EditListener {
public:
    enum {
        ID_OK = 10001,
        ID_DELETE = 10002,
        ID_EDIT = 10003,
        ID_NAME_OK = 10011,
        ID_CANCEL = 999,
        ID_NAME_FIELD = 20001,
    };

    explicit PopupAccount(GameApp* app);
    ~PopupAccount() override;

    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void FadeInDone() override;
    void FadeOutDone() override;

    // Escape on the list page says how to leave it (OK, once a profile with a name is chosen).
    void KeyDown(int key) override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void EditWidgetText(int id, const std::string& text) override;
    // The name field takes what every place that shows a name can draw: letters, digits, spaces
    // and . ' -. A paste with any other character is refused whole.
    bool AllowChar(int id, char c) override;
    // A refused key, or a paste refused for a character in it, is named on the page at once.
    void CharRefused(int id, char c) override;
    // The name's room, judged on the whole name an edit would leave, however it comes (typed,
    // pasted, cut or undone): a name that would not fit is refused whole.
    bool AllowText(int id, const std::string& text) override;
    // The page says why a name was refused for its room.
    void TextRefused(int id, const std::string& text) override;
    // A note speaks of the last edit tried: one the field took makes it go.
    void ActOnEdit(int id, const std::string& text) override;
    // Whether a name fits every place that shows it: at most kNameChars characters, and kNameRoom
    // wide.
    static bool NameFits(const std::string& name);
    static constexpr int kNameChars = 15;
    // The width a name may take in FONT_B18 with the "!" the greeting puts after it: the room the
    // popup gives the current name (150) and the greeting and the letter give it and its mark.
    static constexpr int kNameRoom = 150;
    static constexpr const char* kRefusedLetter = "Only letters A-Z, digits, spaces and . ' - can be used.";
    // A typed character with no room left.
    static constexpr const char* kNoRoom = "The name is as long as it can be.";
    // Any other edit that would leave a name too long (a paste, an undo).
    static constexpr const char* kTooLong = "That name is too long to fit. Please use a shorter one.";
    static constexpr const char* kNoName = "Please type your name first.";

    // What the player reads under the panel about a save of the profiles that failed and every
    // slot that keeps the files of a profile the game could not take, with how to bring its
    // last good save back (never into a file another note names, nor once its profile is in a
    // slot again) and where the files are; empty when there is nothing to say.
    std::string DamageNotes() const;
    // Why OK, delete and edit do nothing while the current slot has no profile, and what to do.
    std::string NoProfileNote() const;
    static constexpr const char* kLeaveWithOk = "Press OK to keep these profiles and close this window.";

    // Shows the widgets of the current page.
    void SetupPage();
    // Takes the shown values from the current profile.
    void RefreshValues();

    GameApp* mApp;
    ButtonWidget* mOkButton = nullptr;      // page 1
    ButtonWidget* mNameOkButton = nullptr;  // page 3
    ButtonWidget* mConfirmButton = nullptr; // page 2
    ButtonWidget* mCancelButton = nullptr;  // page 2
    ButtonWidget* mDeleteButton = nullptr;
    ButtonWidget* mEditButton = nullptr;
    ButtonWidget* mSlotButtons[5] = {};
    EditWidget* mNameField = nullptr;
    int mPage = 1;  // 1 select, 2 confirm deletion, 3 enter a name
    bool mAllSlotsFree = false;
    int mOriginX = 0;
    int mOriginY = 0;
    int mCollectionCount = 0;
    int mWeeks = 0;
    int mWeekday = 0;
    int mMoney = 0;
    bool mShown = false;
    int mPendingAction = -1;
    std::string mNameNote;  // what the name page says about a refused key or name; empty for none
    // What the list page says about a button or key that did nothing; empty for none.
    std::string mListNote;
    // Per slot: its save file held no named profile when the popup opened (SlotFileFree). The
    // popup writes nothing before it closes, so only such a file may be named as a place to
    // copy a backup to, whichever way the popup is left.
    bool mFileFree[5] = {};
    // Per damaged slot: the profile its backup holds as the popup opened (a blank one with no
    // name when none reads whole). A slot holding that very save has the profile back, and so
    // has the slot of the profile brought back with it and played on since
    // (GameApp::restoredSlot); one that only has its name has another.
    PlayerProfile mBackup[5];

private:
    bool CurrentNamed() const;
    void DrawDamageNotes(Graphics* g);
    // Confirms the typed name: false, with the page's note, when it is empty and taking it would
    // leave the game without a named profile.
    bool ConfirmName();
    void StartFade(bool in);
};

} // namespace Quor
