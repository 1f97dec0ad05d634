// QuorAppBase: message boxes and popups, the error log "ScrError.txt", dialogs by id, safe
// widget deletion, web addresses, the product version, the crash-report lines and shutdown.
#include "app/QuorAppBase.h"

#include "app/Common.h"
#include "app/Debug.h"
#include "display/DDInterface.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/Sys.h"
#include "platform/Threads.h"
#include "platform/Video.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "resources/ImageLib.h"
#include "sound/MusicInterface.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <atomic>
#include <ctime>

namespace Quor {

namespace {

// The first line of a run replaces the previous run's log.
std::atomic<bool> gFirstLogLine{true};

} // namespace

// In screen-saver mode no box is shown: the text goes to the error log and IDOK is returned as if
// the user had confirmed. Otherwise BeginPopup and EndPopup bracket the blocking box.
int QuorAppBase::MsgBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    if (IsScreenSaver()) {
        LogScreenError(text);
        return plat::IDOK;
    }
    BeginPopup();
    int result = plat::MessageBox(text, caption, flags);
    EndPopup();
    return result;
}

// Converts both strings and passes them to MsgBox, so the screen-saver logging and the popup
// bracket apply here too.
int QuorAppBase::MsgBoxW(const std::wstring& text, const std::wstring& caption, uint32_t flags)
{
    return MsgBox(WStringToString(text), WStringToString(caption), flags);
}

void QuorAppBase::Popup(const std::string& text)
{
    // As in MsgBox, a screen saver logs the text instead of showing a box.
    if (IsScreenSaver()) {
        LogScreenError(text);
        return;
    }
    BeginPopup();
    // Once Shutdown has set mShutdown, no box is shown. The bracket still runs, so EndPopup's
    // clean-up happens either way.
    if (!mShutdown)
        plat::MessageBox(text, GetString("FATAL_ERROR", "FATAL ERROR"),
                         plat::MB_OK | plat::MB_ICONERROR);
    EndPopup();
}

void QuorAppBase::PopupW(const std::wstring& text)
{
    Popup(WStringToString(text));
}

void QuorAppBase::BeginPopup()
{
    // Only in full screen is mInPopup set. While it is set, QueueMessage hands every message to
    // the default procedure instead of queueing it. A windowed app keeps queueing during the box.
    if (!mWindowed)
        mInPopup = true;
}

void QuorAppBase::EndPopup()
{
    if (!mWindowed)
        mInPopup = false;
    // Keys and buttons released while the box had the input never reached the widgets. So after
    // the box the update timer is reset, all key states are cleared, and the mouse capture is
    // released if the widget manager still counts buttons down.
    ResetUpdateTimer();
    ClearKeyStates();
    if (mWidgetManager->mDownButtons != 0)
        mWidgetManager->ReleaseMouseCapture();
}

void QuorAppBase::LogScreenError(const std::string& text)
{
    // The exchange lets exactly one call per run, from any thread, open with "w" and truncate the
    // previous run's log. Every later call appends. A failed open drops the text, but the flag is
    // already spent.
    bool first = gFirstLogLine.exchange(false);
    FILE* file = plat::OpenFile("ScrError.txt", first ? "w" : "a+");
    if (!file)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof(clock), "%H:%M:%S", &local);
    // Each line holds the text, the local time as HH:MM:SS and the app tick count, e.g. "No sound
    // 14:03:07 123456". The 16-byte buffer fits the 8 characters plus the terminator.
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock, unsigned(mClock->GetTickCount()));
    std::fclose(file);
}

std::string QuorAppBase::GetString(const std::string& key, const std::string& defaultText) const
{
    // Looks the key up in the wide-string table and converts the value to narrow text. A missing
    // key yields defaultText unchanged.
    auto it = mStringTable.find(key);
    if (it == mStringTable.end())
        return defaultText;
    return WStringToString(it->second);
}

void QuorAppBase::GetWideString(const std::string& key, std::wstring& text) const
{
    // A missing key leaves text as the caller set it, so its initial value acts as the default.
    auto it = mStringTable.find(key);
    if (it != mStringTable.end())
        text = it->second;
}

Dialog* QuorAppBase::NewDialog(int id, bool isModal, const std::string& header,
                               const std::string& lines, const std::string& footer,
                               int buttonMode)
{
    // Returns a new dialog that nothing else references yet. It becomes owned by the dialog map
    // and widget manager only once AddDialog is called.
    return new Dialog(id, isModal, header, lines, footer, buttonMode);
}

Dialog* QuorAppBase::DoDialog(int id, bool isModal, const std::string& header,
                              const std::string& lines, const std::string& footer,
                              int buttonMode)
{
    // Any dialog already under this id is removed and queued for deletion before the new one is
    // made.
    KillDialog(id);
    Dialog* dialog = NewDialog(id, isModal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

void QuorAppBase::AddDialog(int id, Dialog* dialog)
{
    // Repeats the kill because AddDialog can be called directly. A dialog whose width is still 0
    // is laid out: half the app's width, centred, its top at a fifth of the height. For an 800x600
    // app that gives width 400 at (200, 120), with the height from GetPreferredHeight(400).
    KillDialog(id);
    if (dialog->mWidth == 0) {
        int width = mWidth / 2;
        int height = dialog->GetPreferredHeight(width);
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, height);
    }
    // The map finds a dialog by id, the list keeps the order in which dialogs were added, and the
    // widget manager draws it. A modal dialog is also made a base modal, and ModalOpen is told.
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddWidget(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->AddBaseModal(dialog);
        ModalOpen();
    }
}

void QuorAppBase::AddDialog(Dialog* dialog)
{
    AddDialog(dialog->mId, dialog);
}

bool QuorAppBase::KillDialog(int id, bool removeWidget, bool deleteWidget)
{
    // Returns false, doing nothing, when no dialog has this id.
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    // A dialog closed without an answer gets result 0, so code reading mResult afterwards sees it
    // as closed.
    if (dialog->mResult == Dialog::NO_RESULT)
        dialog->mResult = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    // Deleting implies removing from the widget manager first. Modal bookkeeping is undone whether
    // or not the widget is removed.
    if (removeWidget || deleteWidget)
        mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalClose();
        mWidgetManager->RemoveBaseModal(dialog);
    }
    // Deletion is deferred through the safe-delete list, so a dialog may be killed from inside its
    // own button handler.
    if (deleteWidget)
        SafeDeleteWidget(dialog);
    return true;
}

bool QuorAppBase::KillDialog(int id)
{
    // The common form both removes the widget and deletes it.
    return KillDialog(id, true, true);
}

bool QuorAppBase::KillDialog(Dialog* dialog)
{
    // Kills whatever dialog is registered under dialog->mId, which need not be this pointer.
    return KillDialog(dialog->mId);
}

Dialog* QuorAppBase::GetDialog(int id)
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

int QuorAppBase::GetDialogCount()
{
    return int(mDialogMap.size());
}

void QuorAppBase::DialogButtonPress(int dialogId, int buttonId)
{
    // Yes and No buttons become app button ids 2000+id and 3000+id; other buttons are ignored. For
    // dialog 5, Yes gives 2005 and No gives 3005.
    if (buttonId == Dialog::ID_YES)
        ButtonPress(2000 + dialogId);
    else if (buttonId == Dialog::ID_NO)
        ButtonPress(3000 + dialogId);
}

void QuorAppBase::DialogButtonDepress(int dialogId, int buttonId)
{
    if (buttonId == Dialog::ID_YES)
        ButtonDepress(2000 + dialogId);
    else if (buttonId == Dialog::ID_NO)
        ButtonDepress(3000 + dialogId);
}

void QuorAppBase::SafeDeleteWidget(Widget* widget)
{
    // The widget is not deleted here. It is queued together with the current update depth, so the
    // caller can keep using it until the call returns.
    mSafeDeleteList.emplace_back(mUpdateAppDepth, widget);
}

bool QuorAppBase::OpenURL(const std::string& url, bool shutdownOnOpen)
{
    // A second request for the same URL while one is pending counts as success and opens nothing.
    if (mPendingURL && mOpeningURL == url)
        return true;
    mPendingURL = true;
    mOpeningURL = url;
    mShutdownOnURLOpen = shutdownOnOpen;
    // Whether the open succeeded is decided later, from deactivation and the timer in
    // ProcessDeferredMessage, measured from this tick. A platform call that fails at once clears
    // the pending state here.
    mOpeningURLTime = mClock->GetTickCount();
    if (plat::OpenURL(url))
        return true;
    URLOpenFailed(url);
    return false;
}

void QuorAppBase::URLOpenFailed(const std::string& url)
{
    (void)url;
    mPendingURL = false;
}

void QuorAppBase::URLOpenSucceeded(const std::string& url)
{
    (void)url;
    // Clears the pending state first, so the shutdown below cannot be entered again from this URL.
    mPendingURL = false;
    if (mShutdownOnURLOpen)
        Shutdown();
}

std::string QuorAppBase::GetProductVersion(const std::string& path)
{
    // Programs here carry no version resource: the version is whatever the build gave.
    (void)path;
    return std::string();
}

void QuorAppBase::OnFatalException()
{
    // mFatalError makes ApplyCursor show the plain arrow. WindowProc also stops painting and
    // ProcessDeferredMessage stops handling timers and mouse input.
    SetMusicVolume(0.0);
    mFatalError = true;
    ApplyCursor();
}

void QuorAppBase::GetCrashReportInfo(std::string& text)
{
    // Unsigned subtraction stays correct across a tick wrap. For example, 3725 seconds prints as
    // 01:02:05.
    uint32_t seconds = uint32_t(mClock->GetTickCount() - mTimeLoaded) / 1000;
    text += "Product: " + mProductName + "\r\n";
    text += "Version: " + mProductVersion + "\r\n";
    text += StrFormat("Time Loaded: %02d:%02d:%02d\r\n", int(seconds / 3600),
                      int((seconds / 60) % 60), int(seconds % 60));
    text += std::string("Fullscreen: ") + (mWindowed ? "No" : "Yes") + "\r\n";
    text += StrFormat("Primary ThreadId: %X\r\n", unsigned(mPrimaryThreadId));
}

void QuorAppBase::ReportResourceError(bool endProgram)
{
    // Shows the text even when endProgram is false. DoExit(1) follows only after the box is
    // closed.
    Popup(mResourceErrorText);
    if (endProgram)
        DoExit(1);
}

void QuorAppBase::Shutdown()
{
    // A thread other than the primary one only sets a request flag. A primary id of 0 means it is
    // unknown, and any thread goes on.
    if (mPrimaryThreadId != 0 && plat::GetCurrentThreadId() != mPrimaryThreadId) {
        mShutdownRequested = true;
        return;
    }
    // Repeated calls after the first do nothing.
    if (mShutdown)
        return;
    mExitToTop = true;
    mShutdown = true;

    if (mPlayingDemo) {
        // Demo playback had replaced the volumes. The saved values are restored before
        // WriteToRegistry stores them.
        SetMusicVolume(mDemoSavedMusicVolume);
        SetSfxVolume(mDemoSavedSfxVolume);
    }
    // Polls every 10 ms until the cursor thread has stopped, before the display it draws on is
    // restored.
    while (mCursorThreadRunning)
        plat::Sleep(10);
    if (mMusicInterface)
        mMusicInterface->StopAllMusic();
    // Full screen gives the desktop its own display mode back before the window goes.
    if (!mWindowed && mDdInterface != nullptr && mDdInterface->mDD != nullptr &&
        mDdInterface->CheckResult(mDdInterface->mDD->RestoreDisplayMode(), "RestoreDisplayMode"))
        DebugPrintf("%s\n", mDdInterface->mErrorString.c_str());
    // The window is hidden after the display mode is restored.
    if (mHWnd)
        plat::ShowWindow(plat::WindowIdOf(mHWnd), plat::SW_HIDE);
    // Settings are written only if they were read. Otherwise the defaults would overwrite the
    // stored values.
    if (mReadRegistryDone)
        WriteToRegistry();
    ImageLib::FreeJ2KCodecLibrary();
}

} // namespace Quor
