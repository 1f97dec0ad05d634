#include "game/shell/PopupAccount.h"

#include "game/shell/DCapResource.h"
#include "game/shell/GameApp.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdio>

namespace Quor {

namespace {

const Color kTextColor(111, 153, 33);
// Names a slot whose save file could not be taken, and says why.
const Color kDamageColor(240, 110, 90);

ButtonWidget* MakeButton(int id, ButtonListener* listener, Image* normal, Image* over, Image* down)
{
    auto* button = new ButtonWidget(id, listener);
    button->mButtonImage = normal;
    button->mOverImage = over;
    button->mDownImage = down;
    // Drawn by the popup itself, inside its zoom.
    button->mBtnNoDraw = true;
    return button;
}

int Width(Image* image) { return image ? image->GetWidth() : 0; }
int Height(Image* image) { return image ? image->GetHeight() : 0; }

} // namespace

PopupAccount::PopupAccount(GameApp* app) : mApp(app)
{
    // Its shade and its fade blend over the screen under it.
    mHasAlpha = true;
    // A damaged slot is shown on the list page first, with what became of its file.
    mAllSlotsFree = !mApp->AnyProfileNamed() && !mApp->AnyProfileDamaged();
    mPage = mAllSlotsFree ? 3 : 1;
    if (!mAllSlotsFree)
        RefreshValues();

    mApp->LoadGroupInForeground("MenuAcc", &BindMenuAccResources);

    for (int slot = 0; slot < 5; ++slot) {
        mFileFree[slot] = mApp->SlotFileFree(slot);
        if (!mApp->slotDamage[slot].empty())
            mApp->SlotBackupProfile(slot, &mBackup[slot]);
    }

    mOriginX = (mApp->mWidth - Width(MC_BG_T1)) / 2;
    mOriginY = (mApp->mHeight - Height(MC_BG_T1)) / 2;
}

PopupAccount::~PopupAccount()
{
    ButtonWidget* buttons[] = {mOkButton,     mNameOkButton,   mConfirmButton,   mCancelButton,
                               mDeleteButton, mEditButton,     mSlotButtons[0],  mSlotButtons[1],
                               mSlotButtons[2], mSlotButtons[3], mSlotButtons[4]};
    for (ButtonWidget* button : buttons) {
        if (button) {
            RemoveWidget(button);
            delete button;
        }
    }
    if (mNameField) {
        RemoveWidget(mNameField);
        delete mNameField;
    }
    mApp->resourceManager->DeleteResources("MenuAcc");
    UnbindResourceGroup("MenuAcc");
}

void PopupAccount::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    mOkButton = MakeButton(ID_OK, this, MC_BTN_OK, MC_BTN_OK_O, MC_BTN_OK_C);
    mOkButton->Resize(mOriginX + 527, mOriginY + 240, Width(MC_BTN_OK), Height(MC_BTN_OK));
    mDeleteButton = MakeButton(ID_DELETE, this, MC_BTN_DELETE, MC_BTN_DELETE_O, MC_BTN_DELETE_C);
    mDeleteButton->Resize(mOriginX + 495, mOriginY + 20, Width(MC_BTN_DELETE), Height(MC_BTN_DELETE));
    mEditButton = MakeButton(ID_EDIT, this, MC_BTN_EDIT, MC_BTN_EDIT_O, MC_BTN_EDIT_C);
    mEditButton->Resize(mOriginX + 248, mOriginY + 20, Width(MC_BTN_EDIT), Height(MC_BTN_EDIT));
    for (int i = 0; i < 5; ++i) {
        mSlotButtons[i] = MakeButton(i, this, IMG_NONE, MC_SELECT_O, MC_SELECT_O);
        mSlotButtons[i]->Resize(254, 203 + 41 * i, 170, 41);
    }
    mConfirmButton = MakeButton(ID_OK, this, MC_BTN_OK, MC_BTN_OK_O, MC_BTN_OK_C);
    mConfirmButton->Resize(mOriginX + 220, mOriginY + 250, Width(MC_BTN_OK), Height(MC_BTN_OK));
    mCancelButton = MakeButton(ID_CANCEL, this, MC_BTN_CANCEL, MC_BTN_CANCEL_O, MC_BTN_CANCEL_C);
    mCancelButton->Resize(mOriginX + 340, mOriginY + 255, Width(MC_BTN_CANCEL), Height(MC_BTN_CANCEL));
    mNameOkButton = MakeButton(ID_NAME_OK, this, MC_BTN_OK, MC_BTN_OK_O, MC_BTN_OK_C);
    mNameOkButton->Resize(mOriginX + (Width(MC_BG_T1) - Width(MC_BTN_OK)) / 2, mOriginY + 230, Width(MC_BTN_OK),
                          Height(MC_BTN_OK));
    mNameField = new EditWidget(ID_NAME_FIELD, this);
    mNameField->SetFont(FONT_S16);
    mNameField->Resize(mOriginX + (Width(MC_BG_T1) - 150) / 2, mOriginY + 182, 150, 30);

    SetupPage();
    StartFade(true);
}

void PopupAccount::SetupPage()
{
    ButtonWidget* all[] = {mOkButton,       mNameOkButton,   mConfirmButton,  mCancelButton,
                           mDeleteButton,   mEditButton,     mSlotButtons[0], mSlotButtons[1],
                           mSlotButtons[2], mSlotButtons[3], mSlotButtons[4]};
    for (ButtonWidget* button : all)
        RemoveWidget(button);
    RemoveWidget(mNameField);
    mListNote.clear();
    if (mPage == 1) {
        // The popup takes the keys, so that Escape is answered.
        if (mWidgetManager)
            mWidgetManager->SetFocus(this);
        AddWidget(mOkButton);
        AddWidget(mDeleteButton);
        AddWidget(mEditButton);
        for (ButtonWidget* slot : mSlotButtons)
            AddWidget(slot);
    } else if (mPage == 2) {
        AddWidget(mConfirmButton);
        AddWidget(mCancelButton);
    } else if (mPage == 3) {
        AddWidget(mNameOkButton);
        AddWidget(mNameField);
        mNameNote.clear();
        mNameField->mString.clear();
        mNameField->mCursorPos = 0;
        if (mWidgetManager)
            mWidgetManager->SetFocus(mNameField);
    }
    SetDirty();
}

void PopupAccount::RefreshValues()
{
    const PlayerProfile& profile = mApp->GetCurrentProfile();
    mCollectionCount = 0;
    for (const auto& [id, owned] : profile.recipes)
        if (owned)
            ++mCollectionCount;
    mWeeks = profile.day / 7;
    mWeekday = profile.day % 7 + 1;
    mMoney = profile.money;
}

bool PopupAccount::CurrentNamed() const
{
    return !mApp->GetCurrentProfile().name.empty();
}

void PopupAccount::StartFade(bool in)
{
    mFadeAlpha = in ? 0 : 255;
    mFadingIn = in;
    mFadingOut = !in;
}

void PopupAccount::Update()
{
    Widget::Update();
    if (!mApp->mActive)
        return;
    if ((mFadingIn || mFadingOut) && mApp->mUpdateCount % 2 == 0)
        Widget::Tick(0.02);
}

void PopupAccount::ButtonMouseEnter(int id)
{
    (void)id;
    mApp->PlaySample(SE_UI_OVER);
    ShowFinger(true);
}

void PopupAccount::KeyDown(int key)
{
    constexpr int kEscape = 27;
    if (key == kEscape && mPage == 1 && mShown) {
        mListNote = CurrentNamed() ? kLeaveWithOk : NoProfileNote();
        SetDirty();
        return;
    }
    Widget::KeyDown(key);
}

std::string PopupAccount::NoProfileNote() const
{
    const int slot = mApp->currentProfile;
    const int count = int(std::min<size_t>(mApp->profiles.size(), 5));
    bool choice = false;
    for (int k = 0; k < count; ++k)
        choice = choice || !mApp->profiles[size_t(k)].name.empty() || !mApp->heldSlotFiles[k];
    if (!choice)
        return "No slot can take a profile while the files named below stay. Close the window, move those "
               "files out of their folder and start the game again.";
    const std::string name = std::string("Slot ") + char('1' + slot);
    if (slot >= 0 && slot < 5 && mApp->heldSlotFiles[slot])
        return name + " keeps a file that could not be read and takes no name. Choose a slot with a name, or a "
                      "free slot to give it one, then press OK.";
    return name + " has no profile. Choose a slot with a name, or this one to give it a name, then press OK.";
}

void PopupAccount::ButtonDepress(int id)
{
    mApp->PlaySample(SE_UI_CLICK);
    mListNote.clear();
    if (mPage == 1) {
        if (id == ID_OK) {
            if (!CurrentNamed()) {
                mListNote = NoProfileNote();
                SetDirty();
                return;
            }
            mShown = false;
            RemoveWidget(mOkButton);
            RemoveWidget(mDeleteButton);
            RemoveWidget(mEditButton);
            for (ButtonWidget* slot : mSlotButtons)
                RemoveWidget(slot);
            StartFade(false);
        } else if (id == ID_DELETE || id == ID_EDIT) {
            if (!CurrentNamed()) {
                mListNote = NoProfileNote();
                SetDirty();
                return;
            }
            mPage = id == ID_DELETE ? 2 : 3;
            mPendingAction = mPage;
            StartFade(true);
        } else if (id >= 0 && id < 5 && size_t(id) < mApp->profiles.size()) {
            mApp->currentProfile = id;
            // A file held in place cannot be written: a name given there would be lost. The
            // note under the panel says why the slot takes none.
            if (!CurrentNamed() && !mApp->heldSlotFiles[id]) {
                mPage = 3;
                mPendingAction = 3;
                StartFade(true);
            } else if (!CurrentNamed()) {
                mListNote = NoProfileNote();
            }
            RefreshValues();
            SetDirty();
        }
    } else if (mPage == 2) {
        if (id == ID_OK || id == ID_CANCEL) {
            mPendingAction = id;
            StartFade(false);
        }
    } else if (mPage == 3 && id == ID_NAME_OK) {
        ConfirmName();
    }
}

bool PopupAccount::ConfirmName()
{
    std::string& name = mNameField->mString;
    const size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    mNameField->mCursorPos = int(name.size());
    // An empty name makes slot 0 current: refused while slot 0 has no name either.
    if (name.empty() && (mApp->profiles.empty() || mApp->profiles[0].name.empty())) {
        mNameNote = kNoName;
        SetDirty();
        return false;
    }
    mNameNote.clear();
    mPendingAction = ID_NAME_OK;
    // The field goes at once, or its text would stand in full colour while the page around it
    // fades out.
    RemoveWidget(mNameField);
    StartFade(false);
    return true;
}

void PopupAccount::EditWidgetText(int id, const std::string& text)
{
    (void)id;
    (void)text;
    if (mPage == 3)
        ConfirmName();  // Enter in the field, as the page's OK
}

bool PopupAccount::NameFits(const std::string& name)
{
    return int(name.size()) <= kNameChars && (FONT_B18 == nullptr || FONT_B18->StringWidth(name + "!") <= kNameRoom);
}

bool PopupAccount::AllowChar(int id, char c)
{
    if (id != ID_NAME_FIELD)
        return true;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
           c == '\'' || c == '-';
}

bool PopupAccount::AllowText(int id, const std::string& text)
{
    return id != ID_NAME_FIELD || NameFits(text);
}

void PopupAccount::TextRefused(int id, const std::string& text)
{
    if (id != ID_NAME_FIELD)
        return;
    // One character more than the field holds is a key typed into a full name.
    mNameNote = text.size() == mNameField->mString.size() + 1 ? kNoRoom : kTooLong;
    SetDirty();
}

void PopupAccount::ActOnEdit(int id, const std::string& text)
{
    (void)text;
    if (id != ID_NAME_FIELD || mNameNote.empty())
        return;
    mNameNote.clear();
    SetDirty();
}

void PopupAccount::CharRefused(int id, char c)
{
    (void)c;
    if (id != ID_NAME_FIELD)
        return;
    mNameNote = kRefusedLetter;
    SetDirty();
}

void PopupAccount::FadeInDone()
{
    mShown = true;
    if (mPendingAction == 2 || mPendingAction == 3)
        SetupPage();
}

void PopupAccount::FadeOutDone()
{
    if (!mShown) {
        // Closing: the five profiles are saved, then the popup goes. A save that failed changed
        // no file: the popup stays on its list, whose note says so, for OK to try again (or the
        // game to be closed, which leaves the files as they are).
        if (!mApp->SaveFivePlayerProfiles() && !mApp->profilesSaveFailure.empty()) {
            mShown = true;
            mFadingIn = mFadingOut = false;
            mFadeAlpha = 255;
            mPendingAction = -1;
            mPage = 1;
            SetupPage();
            return;
        }
        if (mWidgetManager)
            mWidgetManager->RemoveWidget(this);
        mApp->SafeDeleteWidget(this);
        if (mApp->screens[SCREEN_ACCOUNT] == this)
            mApp->screens[SCREEN_ACCOUNT] = nullptr;
        return;
    }
    switch (mPendingAction) {
    case ID_OK: {
        // The current profile goes; the ones behind it move up a slot (past a slot that keeps
        // the files of a damaged profile).
        mApp->DeleteProfile(mApp->currentProfile);
        RefreshValues();
        break;
    }
    case ID_NAME_OK: {
        std::string name = mNameField->mString;
        RemoveWidget(mNameField);
        if (!name.empty())
            mApp->GetCurrentProfile().name = name;
        else
            mApp->currentProfile = 0;
        RefreshValues();
        break;
    }
    case ID_CANCEL:
        break;
    default:
        return;
    }
    mPendingAction = -1;
    mPage = 1;
    SetupPage();
}

std::string PopupAccount::DamageNotes() const
{
    std::string notes;
    const bool saveFailed = !mApp->profilesSaveFailure.empty();
    if (saveFailed) {
        const bool unconfirmed = mApp->profilesSaveLeftChanged && mApp->profilesSaveUnconfirmed;
        notes = (unconfirmed ? "The profiles may not be saved (" : "The profiles could not be saved (") +
                mApp->profilesSaveFailure + ")";
        notes += unconfirmed ? "; some files hold the new save until the game, when it next starts or saves, keeps "
                               "it or puts the earlier files back."
                 : mApp->profilesSaveLeftChanged
                     ? "; some files hold the new save until the game puts them back as they were, when it next "
                       "starts or saves."
                     : "; their files are as they were.";
        // Files left with the new save are settled by the next start, not by closing the game;
        // where something must be done first (the advice), by the first start after it is done,
        // and otherwise by the first start at which what stopped the save is gone.
        const std::string next = mApp->profilesSaveAdvice.empty()
                                     ? "when it next starts, once what stopped this save is gone."
                                     : "when it next starts after that.";
        const std::string close = unconfirmed ? "close the game, which keeps the new save or puts the earlier files "
                                                "back " + next
                                  : mApp->profilesSaveLeftChanged
                                      ? "close the game, which puts them back " + next
                                      : "close the game to leave the profiles as they were.";
        notes += mApp->profilesSaveAdvice.empty() ? " Press OK to try again, or " + close
                                                  : " " + mApp->profilesSaveAdvice + " Press OK then, or " + close;
    }
    // Per slot: the file its note names as the place to copy its backup to (-1 for none), and
    // whether that holds only once the popup has saved. A file is named by one note at most,
    // and a damaged slot's own file goes to its own note first.
    int target[5] = {-1, -1, -1, -1, -1};
    bool afterSave[5] = {};
    bool taken[5] = {};
    bool asks[5] = {};
    auto freeSlot = [&](int k, bool onDisk) {
        return size_t(k) < mApp->profiles.size() && mApp->profiles[size_t(k)].name.empty() &&
               !mApp->heldSlotFiles[k] && (!onDisk || mFileFree[k]) && !taken[k];
    };
    for (int i = 0; i < 5; ++i) {
        const std::string file = "P" + std::to_string(i) + ".dat";
        if (mApp->slotDamage[i].find("The last good save is " + file + ".bak.") == std::string::npos)
            continue;
        // Its profile back in a slot (copied as told, read whole), as it was or played on since:
        // nothing more to ask. A profile that only has its name is another, and so is one of
        // another name, whatever a record says of its save.
        const int carrier = mApp->restoredSlot[i];
        bool back = carrier >= 0 && size_t(carrier) < mApp->profiles.size() && !mBackup[i].name.empty() &&
                    mApp->profiles[size_t(carrier)].name == mBackup[i].name;
        for (size_t k = 0; k < mApp->profiles.size() && k < 5 && !mBackup[i].name.empty(); ++k)
            back = back || SameSave(mApp->profiles[k], mBackup[i]);
        asks[i] = !back;
        if (asks[i] && freeSlot(i, true)) {
            target[i] = i;
            taken[i] = true;
        }
    }
    // Where the kept save may go: a slot that is free here and whose file holds no profile on
    // disk either, so that the copy costs nothing however the popup is left. A slot freed here
    // is such a file only once the popup has saved, and never while the last save failed.
    for (bool onDisk : {true, false}) {
        if (!onDisk && saveFailed)
            break;
        for (int i = 0; i < 5; ++i) {
            for (int k = 0; k < 5 && asks[i] && target[i] < 0; ++k) {
                if (freeSlot(k, onDisk)) {
                    target[i] = k;
                    afterSave[i] = !onDisk && !mFileFree[k];
                    taken[k] = true;
                }
            }
        }
    }
    for (int i = 0; i < 5; ++i) {
        if (mApp->slotDamage[i].empty())
            continue;
        const std::string file = "P" + std::to_string(i) + ".dat";
        notes += (notes.empty() ? "" : "\n") + std::string("Slot ") + char('1' + i) + ": " + mApp->slotDamage[i];
        if (mApp->heldSlotFiles[i])
            notes += " Nothing is saved in this slot while that file stays.";
        if (mApp->slotDamage[i].find("The last good save is " + file + ".bak.") == std::string::npos)
            continue;
        const std::string backup = file + ".bak";
        const std::string to = "P" + std::to_string(target[i]) + ".dat";
        if (!asks[i])
            notes += " Its profile, " + mBackup[i].name + ", is in a slot again.";
        else if (target[i] >= 0 && !afterSave[i])
            notes += " To play it again, quit the game and copy " + backup + " to " + to + ".";
        else if (target[i] >= 0)
            notes += " To play it again, leave this window with OK, which saves the profiles, then quit the game and "
                     "copy " + backup + " to " + to + ".";
        else if (saveFailed)
            notes += " To play it again, the profiles must be saved first: once a save has freed a slot, this note "
                     "says where to copy " + backup + ".";
        else
            notes += " To play it again, delete a profile to free a slot; this note then says where to copy " +
                     backup + ".";
    }
    if (!notes.empty())
        notes += "\nThe files are in " + PlayerProfileFolder() + ".";
    return notes;
}

void PopupAccount::DrawDamageNotes(Graphics* g)
{
    const std::string damage = DamageNotes();
    const std::string notes = mListNote + (mListNote.empty() || damage.empty() ? "" : "\n") + damage;
    if (notes.empty() || !FONT_S14 || !MC_BG_T1)
        return;
    // Below the panel, clear of the pages that zoom in over it, whichever slot is current.
    const int width = MC_BG_T1->GetWidth() - 40;
    const int x = (mApp->mWidth - width) / 2;
    const int y = std::max((600 + MC_BG_T1->GetHeight()) / 2, mOkButton->mY + mOkButton->mHeight) + 10;
    g->SetFont(FONT_S14);
    const int height = g->GetWrappedTextHeight(notes, width, 20);
    const int alpha = mShown ? 255 : mFadeAlpha;
    g->SetColor(Color(20, 10, 5, alpha * 230 / 255));
    g->FillRect(x - 10, y - 6, width + 20, height + 12);
    g->SetColor(Color(250, 236, 200, alpha));
    g->DrawWrappedTextAt(notes, x, y + FONT_S14->GetAscent(), width, 20, -1);
}

void PopupAccount::Draw(Graphics* g)
{
    if (!mApp->mActive || !mOkButton)
        return;
    if (Widget* menu = mApp->screens[SCREEN_MAIN_MENU]) {
        g->PushState();
        menu->Draw(g);
        g->PopState();
    }
    const int alpha = mFadeAlpha;
    if (!mShown) {
        float s = float(alpha) / 255.0f;
        g->SetScale(s, s, 512, 280);
        g->SetColorizeImages(true);
    }
    g->SetColor(Color(0, 0, 0, mShown ? 180 : alpha * 180 / 255));
    g->FillRect(0, 0, mWidth, mHeight);

    g->SetColor(Color(255, 255, 255, alpha));
    if (MC_BG_T1)
        g->DrawImage(MC_BG_T1, (mApp->mWidth - MC_BG_T1->GetWidth()) / 2, (600 - MC_BG_T1->GetHeight()) / 2);

    auto text = [&](const std::string& line, int x, int y, int width, int justification) {
        g->DrawWrappedTextAt(line, x, y, width, 20, justification);
    };
    mOkButton->DrawIfVisible(g);
    g->SetFont(FONT_S16);
    for (int i = 0; i < 5; ++i) {
        ButtonWidget* slot = mSlotButtons[i];
        slot->DrawIfVisible(g);
        if (size_t(i) >= mApp->profiles.size())
            continue;
        const PlayerProfile& profile = mApp->profiles[size_t(i)];
        if (!profile.name.empty()) {
            g->SetColor(Color(kTextColor.GetRed(), kTextColor.GetGreen(), kTextColor.GetBlue(), mShown ? 255 : alpha));
            text(profile.name, slot->mX + 20, slot->mY + 21, 150, 0);
        } else if (!mApp->slotDamage[i].empty()) {
            g->SetColor(Color(kDamageColor.GetRed(), kDamageColor.GetGreen(), kDamageColor.GetBlue(), mShown ? 255 : alpha));
            text("Damaged", slot->mX + 20, slot->mY + 21, 150, 0);
        }
    }
    g->SetColor(Color(255, 255, 255, alpha));
    // The current slot's mark lies over its name: a frame, clear inside but for a light tint.
    ButtonWidget* current = mSlotButtons[mApp->currentProfile >= 0 && mApp->currentProfile < 5 ? mApp->currentProfile : 0];
    if (MC_SELECT)
        g->DrawImage(MC_SELECT, current->mX, current->mY);
    mDeleteButton->DrawIfVisible(g);
    mEditButton->DrawIfVisible(g);

    g->SetFont(FONT_B18);
    g->SetColor(kTextColor);
    text(mApp->GetCurrentProfile().name, mOriginX + 330, mOriginY + 50, 150, 0);

    g->SetFont(FONT_S14);
    static const char* const kLabels[3] = {"Dinnerware Collection :", "Time :", "Money :"};
    char values[3][64];
    std::snprintf(values[0], sizeof(values[0]), "%d/80", mCollectionCount);
    std::snprintf(values[1], sizeof(values[1]), "%d Day %d Week", mWeekday, mWeeks);
    std::snprintf(values[2], sizeof(values[2]), "$%d", mMoney);
    const int slot = mApp->currentProfile;
    // The labels end where the values begin: a space between them, as a person writes "Time : 1".
    const int gap = FONT_S14 ? FONT_S14->CharWidth(' ') : 0;
    if (CurrentNamed() || slot < 0 || slot >= 5 || mApp->slotDamage[slot].empty()) {
        for (int i = 0; i < 3; ++i) {
            text(kLabels[i], mOriginX + 250, mOriginY + 210 + 20 * i, 200, 1);
            text(values[i], mOriginX + 450 + gap, mOriginY + 210 + 20 * i, 200 - gap, -1);
        }
    }
    DrawDamageNotes(g);

    float s = float(alpha) / 255.0f;
    g->SetScale(s, s, 512, 280);
    g->SetColor(Color(255, 255, 255, alpha));
    g->SetColorizeImages(true);
    Image* panel = mPage == 2 ? MC_BG_T2 : mPage == 3 ? MC_BG_T3 : nullptr;
    if (panel && MC_BG_T1)
        g->DrawImage(panel, mOriginX + (MC_BG_T1->GetWidth() - panel->GetWidth()) / 2,
                     mOriginY + (MC_BG_T1->GetHeight() - panel->GetHeight()) / 2);
    if (mPage == 2) {
        mConfirmButton->DrawIfVisible(g);
        mCancelButton->DrawIfVisible(g);
    } else if (mPage == 3) {
        mNameOkButton->DrawIfVisible(g);
        if (!mNameNote.empty() && FONT_S14 && MC_BG_T1) {
            // Under the OK button, on the panel's dark wood.
            g->SetFont(FONT_S14);
            g->SetColor(Color(250, 236, 200, alpha));
            g->DrawWrappedTextAt(mNameNote, mOriginX + (MC_BG_T1->GetWidth() - 380) / 2, mOriginY + 292, 380, 20, 0);
        }
    }
    g->SetScale(1, 1, 512, 280);
    g->SetColorizeImages(false);
}

} // namespace Quor
