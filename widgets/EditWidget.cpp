// EditWidget: key handling with undo, selection by keys and mouse, clipboard, limits,
// scrolling, caret blink and the two-pass drawing of text and selection.
#include "widgets/EditWidget.h"

#include "app/QuorAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/SysFont.h"
#include "widgets/EditListener.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Quor {

namespace {

// Windows key codes and the control characters Windows types for Control with a letter.
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;
// These arrive through KeyChar as the character with key code 0, not as key codes.
constexpr char kCharCopy = 3;
constexpr char kCharPaste = 22;
constexpr char kCharCut = 24;
constexpr char kCharUndo = 26;

// The white space a paste is taken without, at either end.
constexpr const char* kBlank = " \t\r\n";

constexpr int kCursorArrow = 0;
constexpr int kCursorText = 3;

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mEditListener(listener)
{
    // One RGB row per colour slot; if NUM_COLORS is larger than five, the rows not given are zero.
    static const int kDefaultColors[NUM_COLORS][3] = {
        {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
    };
    SetColorsRGB(kDefaultColors, NUM_COLORS);
}

// The widget owns mFont and every limit font, since each came from new or Duplicate, so both are
// deleted here.
EditWidget::~EditWidget()
{
    delete mFont;
    ClearLimitFonts();
}

// May return null when neither the manager's app nor the global one exists; every caller in this
// file checks for that.
QuorAppBase* EditWidget::GetApp()
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        return mWidgetManager->mApp;
    return gQuorAppBase;
}

// Made on first need, so a widget given no font still measures and draws; it is deleted with the
// widget.
Font* EditWidget::GetOrMakeFont()
{
    if (mFont == nullptr)
        mFont = new SysFont(GetApp(), "Arial Unicode MS", 10, 0);
    return mFont;
}

void EditWidget::SetAppCursor(int cursor)
{
    if (QuorAppBase* app = GetApp()) {
        app->mCursorNum = cursor;
        app->ApplyCursor();
    }
}

// The masked copy holds one mask character per byte of mString and is rebuilt only when its length
// no longer matches.
const std::string& EditWidget::GetDisplayText()
{
    if (mPasswordChar == 0)
        return mString;
    if (mPasswordDisplayString.size() != mString.size())
        mPasswordDisplayString.assign(mString.size(), mPasswordChar);
    return mPasswordDisplayString;
}

void EditWidget::ClearLimitFonts()
{
    for (LimitFont& limit : mWidthCheckList)
        delete limit.mFont;
    mWidthCheckList.clear();
}

// The font is duplicated, so the caller keeps its own; a width of zero or less makes the checks
// fall back to mMaxPixels.
void EditWidget::AddLimitFont(Font* font, int width)
{
    LimitFont limit;
    limit.mFont = font->Duplicate();
    limit.mWidth = width;
    mWidthCheckList.push_back(limit);
}

// Replaces every limit font with at most the one given; a null font leaves the default to be made
// again on first need.
void EditWidget::SetFont(Font* font, Font* limitFont)
{
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
    ClearLimitFonts();
    if (limitFont != nullptr)
        AddLimitFont(limitFont);
}

// The cursor goes to the end and the highlight anchor to 0, so the anchor spans the whole text; on
// empty text both are 0.
void EditWidget::SetText(const std::string& text, bool showFromStart)
{
    mString = text;
    mCursorPos = static_cast<int>(mString.size());
    mHilitePos = 0;
    if (showFromStart)
        mLeftPos = 0;
    else
        ScrollToCursor(true);
    SetDirty();
}

// Only ASCII letters, digits and '_' count; any byte from 0x80 up separates words.
bool EditWidget::IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_';
}

void EditWidget::SetDirty()
{
    // A translucent background needs what lies behind it drawn again as well.
    if (GetColor(COLOR_BKG).mAlpha != 255)
        SetDirtyFull();
    else
        Widget::SetDirty();
}

// Callers call this only when HasSelection holds; it leaves the cursor at the start of the removed
// span and no selection.
void EditWidget::DeleteSelection()
{
    const int start = std::min(mCursorPos, mHilitePos);
    const int end = std::max(mCursorPos, mHilitePos);
    mString.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    mCursorPos = start;
    mHilitePos = -1;
}

// Returns how many leading characters of candidates fit at the cursor once the selection is
// replaced. Example: mMaxChars 10, a text of 8 with 3 selected leaves base 5 and room 5, so 7
// candidates become 5, then fewer while the pixel check fails.
size_t EditWidget::RoomFor(const std::string& candidates)
{
    std::string base = mString;
    size_t at = static_cast<size_t>(mCursorPos);
    if (HasSelection()) {
        const int start = std::min(mCursorPos, mHilitePos);
        const int end = std::max(mCursorPos, mHilitePos);
        base.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
        at = static_cast<size_t>(start);
    }
    size_t count = candidates.size();
    if (mMaxChars >= 0) { // any negative limit is no limit
        const size_t room = base.size() < static_cast<size_t>(mMaxChars)
                                ? static_cast<size_t>(mMaxChars) - base.size()
                                : 0;
        count = std::min(count, room);
    }
    // The pixel limits are measured on the whole text as it would stand.
    auto fits = [&](size_t n) {
        const std::string text = base.substr(0, at) + candidates.substr(0, n) + base.substr(at);
        // With no limit fonts the widget's own font is measured against mMaxPixels, and a limit of
        // zero or less means no pixel limit.
        if (mWidthCheckList.empty())
            return mMaxPixels <= 0 || GetOrMakeFont()->StringWidth(text) <= mMaxPixels;
        for (LimitFont& limit : mWidthCheckList) {
            const int pixels = limit.mWidth > 0 ? limit.mWidth : mMaxPixels;
            if (pixels > 0 && limit.mFont->StringWidth(text) > pixels)
                return false;
        }
        return true;
    };
    // Shrinks one character at a time, measuring the whole text each try.
    while (count > 0 && !fits(count))
        --count;
    return count;
}

// Takes bytes from 0x20 up to 0x7F, or to 0xFF when there is no app or the app allows high
// characters; the glyph must be at least one pixel wide. AllowChar is asked last, so only for
// characters that passed the other checks.
bool EditWidget::TakesChar(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    QuorAppBase* app = GetApp();
    const unsigned bound = app == nullptr || app->mAllowHighCharacters ? 0xFF : 0x7F;
    return byte >= 0x20 && byte <= bound && GetOrMakeFont()->StringWidth(std::string(1, c)) >= 1 &&
           (mEditListener == nullptr || mEditListener->AllowChar(mId, c));
}

// The text a paste would leave, used only to report a refused paste; the cursor is clamped into
// the text first.
std::string EditWidget::TextWithPaste(const std::string& pasted) const
{
    std::string text = mString;
    size_t at = static_cast<size_t>(std::clamp(mCursorPos, 0, static_cast<int>(text.size())));
    if (HasSelection()) {
        const int start = std::min(mCursorPos, mHilitePos);
        const int end = std::max(mCursorPos, mHilitePos);
        text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
        at = static_cast<size_t>(start);
    }
    return text.insert(at, pasted);
}

// Cuts from the end until every limit fits, each limit font in turn, so the narrowest limit
// decides the length.
void EditWidget::TrimToPixelLimit()
{
    if (mWidthCheckList.empty()) {
        if (mMaxPixels > 0) {
            while (!mString.empty() && GetOrMakeFont()->StringWidth(mString) > mMaxPixels)
                mString.pop_back();
        }
        return;
    }
    for (LimitFont& limit : mWidthCheckList) {
        const int pixels = limit.mWidth > 0 ? limit.mWidth : mMaxPixels;
        if (pixels <= 0)
            continue;
        while (!mString.empty() && limit.mFont->StringWidth(mString) > pixels)
            mString.pop_back();
    }
}

// One entry for keys (character 0, from KeyDown) and typed characters (key code 0, from KeyChar).
// Everything an edit touches is saved first so that a refusal by AllowText can restore it whole.
void EditWidget::HandleKey(int keyCode, char character)
{
    // Modifiers alone do nothing; their state is read from the manager's mKeyDown below.
    if (keyCode == kKeyShift || keyCode == kKeyControl)
        return;

    const bool shiftDown = mWidgetManager != nullptr && mWidgetManager->mKeyDown[kKeyShift];
    const bool controlDown = mWidgetManager != nullptr && mWidgetManager->mKeyDown[kKeyControl];
    bool dropSelection = !shiftDown;
    // Shift starts a selection anchored where the cursor stands, so the move below extends it.
    if (shiftDown && mHilitePos == -1)
        mHilitePos = mCursorPos;

    const std::string oldString = mString;
    const int oldCursor = mCursorPos;
    const int oldHilite = mHilitePos;
    const int oldLeft = mLeftPos;
    const int oldModifyIdx = mLastModifyIdx;
    const std::string oldUndoString = mUndoString;
    const int oldUndoCursor = mUndoCursor;
    const int oldUndoHilite = mUndoHilitePos;
    // undoPoint: the state before this key becomes the undo step.
    bool undoPoint = false;
    bool pasting = false;
    bool pasteRefused = false;
    bool overLimits = false;
    std::string pasted;
    std::string refusedText;  // what a refused edit would have left

    const int length = static_cast<int>(mString.size());

    // Copy and cut need a selection, and copy the displayed text, so a masked field copies mask
    // characters; copy keeps the selection.
    if (character == kCharCopy || character == kCharCut) {
        if (HasSelection()) {
            const int start = std::min(mCursorPos, mHilitePos);
            const int end = std::max(mCursorPos, mHilitePos);
            if (QuorAppBase* app = GetApp())
                app->CopyToClipboard(GetDisplayText().substr(static_cast<size_t>(start),
                                                             static_cast<size_t>(end - start)));
            if (character == kCharCut) {
                DeleteSelection();
                undoPoint = true;
            } else {
                dropSelection = false;
            }
        }
    } else if (character == kCharPaste) {
        QuorAppBase* app = GetApp();
        const std::string clip = app != nullptr ? app->GetClipboard() : std::string();
        // What a copy takes along around the text (a line's end, spaces beside a figure) is
        // left out.
        const size_t first = clip.find_first_not_of(kBlank);
        // A clipboard that is empty or only blank does nothing: no pasting flag and no listener
        // calls.
        if (first != std::string::npos) {
            pasting = true;
            // Example: "  42\n" gives first 2 and last 3, so "42" is pasted.
            pasted = clip.substr(first, clip.find_last_not_of(kBlank) - first + 1);
            // The paste is taken whole or not at all: one character the field would not take
            // (a line break inside it among them), or a text beyond the limits, refuses it, so
            // that the field never holds a part of it that reads as something else.
            const auto refused =
                std::find_if(pasted.begin(), pasted.end(), [this](char c) { return !TakesChar(c); });
            if (refused != pasted.end()) {
                pasteRefused = true;
                if (mEditListener != nullptr)
                    mEditListener->CharRefused(mId, *refused);
            } else if (RoomFor(pasted) < pasted.size()) {
                pasteRefused = true;
                overLimits = true;
            } else {
                const bool hadSelection = HasSelection();
                if (hadSelection)
                    DeleteSelection();
                mString.insert(static_cast<size_t>(mCursorPos), pasted);
                mHilitePos = -1;
                mCursorPos += static_cast<int>(pasted.size());
                undoPoint = true;
            }
            // refusedText is what the field would have held; the selection is kept so the user can
            // try again.
            if (pasteRefused) {
                refusedText = TextWithPaste(pasted);
                dropSelection = false;
            }
        }
    } else if (character == kCharUndo) {
        // Undo swaps the current state with the undo step, so a second undo redoes; clearing
        // mLastModifyIdx makes the next typing start a new step.
        mLastModifyIdx = -1;
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilitePos);
        dropSelection = false;
    } else if (keyCode == kKeyLeft) {
        // Ctrl+Left skips separators and then word characters, landing at a word's start: in "ab
        // cd" from the end it stops before 'c'.
        if (controlDown) {
            while (mCursorPos > 0 && !IsWordChar(mString[static_cast<size_t>(mCursorPos - 1)]))
                --mCursorPos;
            while (mCursorPos > 0 && IsWordChar(mString[static_cast<size_t>(mCursorPos - 1)]))
                --mCursorPos;
        } else if (!shiftDown && mHilitePos != -1) {
            mCursorPos = std::min(mHilitePos, mCursorPos);
        } else {
            // May reach -1 at the start; the clamp below brings it back to 0.
            --mCursorPos;
        }
    } else if (keyCode == kKeyRight) {
        // The scans look one character ahead, and the step below still runs afterwards. Example:
        // in "ab cd" from 0 the first loop stops at 1, the second at 2, and the step makes 3, the
        // start of "cd".
        if (controlDown) {
            while (mCursorPos < length - 1 &&
                   IsWordChar(mString[static_cast<size_t>(mCursorPos + 1)]))
                ++mCursorPos;
            while (mCursorPos < length - 1 &&
                   !IsWordChar(mString[static_cast<size_t>(mCursorPos + 1)]))
                ++mCursorPos;
        }
        if (!shiftDown && mHilitePos != -1)
            mCursorPos = std::max(mHilitePos, mCursorPos);
        else
            ++mCursorPos;
    } else if (keyCode == kKeyBackspace) {
        if (!mString.empty()) {
            if (HasSelection()) {
                DeleteSelection();
                undoPoint = true;
            } else if (mCursorPos > 0) {
                // At the start nothing is removed, and the undo step is left alone.
                mString.erase(static_cast<size_t>(mCursorPos - 1), 1);
                --mCursorPos;
                mHilitePos = -1;
                // Runs of Backspace form one undo step: from cursor 5 the cursor becomes 4, a step
                // is made and mLastModifyIdx becomes 3; the next Backspace leaves the cursor at 3,
                // equal to it, so no new step.
                undoPoint = mCursorPos != mLastModifyIdx;
                mLastModifyIdx = mCursorPos - 1;
            }
        }
    } else if (keyCode == kKeyDelete) {
        if (!mString.empty()) {
            if (HasSelection()) {
                DeleteSelection();
                undoPoint = true;
            } else if (mCursorPos < length) {
                // At the end nothing is removed, and the undo step is left alone.
                mString.erase(static_cast<size_t>(mCursorPos), 1);
                // The cursor does not move on Delete, so repeated Deletes at one spot match
                // mLastModifyIdx and share one undo step.
                undoPoint = mCursorPos != mLastModifyIdx;
                mLastModifyIdx = mCursorPos;
            }
        }
    } else if (keyCode == kKeyHome) {
        mCursorPos = 0;
    } else if (keyCode == kKeyEnd) {
        mCursorPos = length;
    } else if (keyCode == kKeyEnter) {
        // Enter only reports the text; it changes nothing.
        if (mEditListener != nullptr)
            mEditListener->EditWidgetText(mId, mString);
    } else {
        const unsigned char byte = static_cast<unsigned char>(character);
        if (!TakesChar(character)) {
            dropSelection = false;
            // Control characters are refused without being reported; only printable refusals reach
            // CharRefused.
            if (mEditListener != nullptr && byte >= 0x20)
                mEditListener->CharRefused(mId, character);
        } else {
            if (!HasSelection()) {
                mString.insert(static_cast<size_t>(mCursorPos), 1, character);
                // Typing at the spot after the last typed character keeps the same undo step, so a
                // typed word undoes in one step.
                undoPoint = mCursorPos != mLastModifyIdx + 1;
                mLastModifyIdx = mCursorPos;
            } else {
                DeleteSelection();
                mString.insert(static_cast<size_t>(mCursorPos), 1, character);
                undoPoint = true;
            }
            ++mCursorPos;
            mHilitePos = -1;
            ScrollToCursor(false);
        }
    }

    // The limits are enforced again after any change, undo included, by cutting from the end of
    // the text.
    if (mMaxChars >= 0 && static_cast<int>(mString.size()) > mMaxChars)
        mString.resize(static_cast<size_t>(mMaxChars));
    TrimToPixelLimit();

    const int newLength = static_cast<int>(mString.size());
    // Brings back a cursor moved past either end by Left or Right.
    mCursorPos = std::clamp(mCursorPos, 0, newLength);
    if (mHilitePos > newLength)
        mHilitePos = newLength;
    // Any cursor move restarts the blink in its visible phase.
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    ScrollToCursor(true);
    // Without Shift, and for an empty span, the selection goes.
    if (dropSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;

    // Every edit, whichever key made it (a typed character, paste, cut, undo), is judged once on
    // the text it leaves; the listener is asked while the field still holds the text before it.
    bool allowed = true;
    // Asked only when the text changed; mString is put back meanwhile, so a listener that reads
    // the field sees the text before the edit.
    if (mEditListener != nullptr && mString != oldString) {
        std::string edited = std::move(mString);
        mString = oldString;
        allowed = mEditListener->AllowText(mId, edited);
        if (allowed)
            mString = std::move(edited);
        else
            refusedText = std::move(edited);
    }
    // A refusal restores the cursor, selection, scroll and undo step as they were before the key.
    if (!allowed) {
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
        mLeftPos = oldLeft;
        mLastModifyIdx = oldModifyIdx;
        mUndoString = oldUndoString;
        mUndoCursor = oldUndoCursor;
        mUndoHilitePos = oldUndoHilite;
    } else if (undoPoint) {
        mUndoString = oldString;
        mUndoCursor = oldCursor;
        mUndoHilitePos = oldHilite;
    }
    SetDirty();
    if (mEditListener == nullptr)
        return;
    // Order of notices: ActOnEdit, then TextRefused, then PasteRefused; a paste refused for one
    // character was already told through CharRefused above, and gets no TextRefused unless
    // AllowText refused it too.
    if (allowed && mString != oldString)
        mEditListener->ActOnEdit(mId, mString);
    if (!allowed || overLimits)
        mEditListener->TextRefused(mId, refusedText);
    if (pasting && (pasteRefused || !allowed))
        mEditListener->PasteRefused(mId, pasted, refusedText);
}

// The left side steps back until the cursor is visible, e.g. with step 10 a left position of 25
// and cursor 3 go 15, 5, 0. The right side needs a font, and advances until the cursor lies less
// than the inner width from the left edge.
void EditWidget::ScrollToCursor(bool bigSteps)
{
    const int step = bigSteps ? 10 : 1;
    while (mCursorPos < mLeftPos) {
        mLeftPos = std::max(0, mLeftPos - step);
        SetDirty();
    }
    if (mFont == nullptr)
        return;
    const std::string& shown = GetDisplayText();
    const int length = static_cast<int>(shown.size());
    // The inner width leaves 4 pixels on each side, matching the text origin in Draw.
    const int room = mWidth - 8;
    while (room > 0 && mFont->StringWidth(shown.substr(0, static_cast<size_t>(mCursorPos))) -
                               mFont->StringWidth(shown.substr(0, static_cast<size_t>(mLeftPos))) >=
                           room) {
        // Never past the cursor or the last character: a character wider than the field
        // leaves nothing further to scroll.
        const int next = std::min({mLeftPos + step, length - 1, mCursorPos});
        if (next <= mLeftPos)
            break;
        mLeftPos = next;
        SetDirty();
    }
}

// Returns the gap nearest x: each visible character whose midpoint plus 5 lies at or left of x
// moves the result past it. Example: a 6-pixel first character at left 0 has midpoint 3, so x of 8
// or more gives 1. y is not used.
int EditWidget::CharIndexAt(int x, int y)
{
    (void)y;
    Font* font = GetOrMakeFont();
    const std::string& shown = GetDisplayText();
    const size_t left = static_cast<size_t>(mLeftPos);
    int result = 0;
    for (size_t i = left; i < shown.size(); ++i) {
        const int before = font->StringWidth(shown.substr(left, i - left));
        const int through = font->StringWidth(shown.substr(left, i - left + 1));
        if ((before + through) / 2 + 5 <= x)
            result = static_cast<int>(i) + 1;
    }
    return result;
}

// The anchor walks back over word characters and the cursor forward to one past the word: in "ab
// cd" with the cursor at 3 this selects 3 to 5, "cd". A cursor at the end selects nothing.
void EditWidget::SelectWordAtCursor()
{
    const std::string& shown = GetDisplayText();
    const int length = static_cast<int>(shown.size());
    if (mCursorPos >= length)
        return;
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsWordChar(shown[static_cast<size_t>(mHilitePos - 1)]))
        --mHilitePos;
    while (mCursorPos < length - 1 && IsWordChar(shown[static_cast<size_t>(mCursorPos + 1)]))
        ++mCursorPos;
    if (mCursorPos < length)
        ++mCursorPos;
}

// A new width changes how much text fits, so the scroll is worked out again.
void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    ScrollToCursor(false);
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    mShowingCursor = true;
    mBlinkAcc = 0;
    SetDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mShowingCursor = false;
    SetDirty();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // While focused the caret flips once per mBlinkDelay + 1 updates.
    if (++mBlinkAcc > mBlinkDelay) {
        SetDirty();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

// Keys 'A' to 'Z' skip handling because letters come through KeyChar; other keys go through
// AllowKey, then HandleKey, then ActOnKey, and the base widget is told of every key.
void EditWidget::KeyDown(int key)
{
    // Letters arrive as typed characters.
    if (key < 'A' || key > 'Z') {
        if (mEditListener == nullptr || mEditListener->AllowKey(mId, key)) {
            HandleKey(key, 0);
            if (mEditListener != nullptr)
                mEditListener->ActOnKey(mId, key);
        }
    }
    Widget::KeyDown(key);
}

void EditWidget::KeyChar(char c)
{
    // Typed characters, the copy and paste controls among them, are not put to AllowKey.
    HandleKey(0, c);
}

void EditWidget::MouseEnter()
{
    SetAppCursor(kCursorText);
}

void EditWidget::MouseLeave()
{
    SetAppCursor(kCursorArrow);
}

void EditWidget::MouseMove(int x, int y)
{
    (void)x;
    (void)y;
}

void EditWidget::MouseDownButton(int x, int y, int button, int clickCount)
{
    (void)button;
    // This clearing is not put to AllowText, not reported through ActOnEdit and makes no undo
    // step.
    if (mClearOnClick) {
        // The selection goes with the text.
        mString.clear();
        mCursorPos = 0;
        mHilitePos = -1;
    } else {
        mHilitePos = -1;
        mCursorPos = CharIndexAt(x, y);
        // The flag makes the button's release select the word again at the point of release.
        if (clickCount > 1) {
            mHadDoubleClick = true;
            SelectWordAtCursor();
        }
    }
    SetDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseUpButton(int x, int y, int button, int clickCount)
{
    (void)button;
    (void)clickCount;
    // A click without a drag leaves no selection.
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    if (mHadDoubleClick) {
        mHilitePos = -1;
        mCursorPos = CharIndexAt(x, y);
        mHadDoubleClick = false;
        SelectWordAtCursor();
    }
    SetDirty();
}

void EditWidget::MouseDrag(int x, int y)
{
    // A drag anchors the selection where the cursor stood at its start.
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = CharIndexAt(x, y);
    SetDirty();
    ScrollToCursor(false);
}

// Pass 0 draws the visible text in the text colour, clipped to the inner area; pass 1 clips to the
// selection span, or a 2-pixel caret, and draws over it. Without focus or the override pass 1
// fills nothing and draws the text in the same text colour.
void EditWidget::Draw(Graphics* g)
{
    Font* font = GetOrMakeFont();
    const std::string& shown = GetDisplayText();

    g->SetColor(GetColor(COLOR_BKG));
    if (mDrawFrame)
        g->FillRect(0, 0, mWidth, mHeight);

    const bool emphasis = mHasFocus || mDrawSelOverride;
    const int textY = font->GetAscent() + (mHeight - font->GetHeight()) / 2;
    // The min keeps a left position past the text's end from running substr out of range.
    const std::string visible = shown.substr(std::min(shown.size(), static_cast<size_t>(mLeftPos)));
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass draws on its own copy, so its clip and colour do not stay on g; if no copy can
        // be made, drawing stops before the outline.
        std::unique_ptr<Graphics> copy(Graphics::Create(*g));
        if (copy == nullptr)
            return;
        copy->SetFont(font);
        bool selected = false;
        if (pass == 0) {
            copy->ClipRect(4, 0, mWidth - 8, mHeight);
        } else {
            const int leftWidth = font->StringWidth(shown.substr(0, static_cast<size_t>(mLeftPos)));
            auto offsetOf = [&](int pos) {
                return font->StringWidth(shown.substr(0, static_cast<size_t>(pos))) - leftWidth;
            };
            int x1 = offsetOf(mCursorPos);
            int x2 = HasSelection() ? offsetOf(mHilitePos) : x1 + 2;
            // Off phase of the blink: the caret at the cursor's end of the selection goes.
            if (!mShowingCursor)
                x1 += 2;
            // The span is kept inside the inner width, then shifted by the 4-pixel text origin.
            const int limit = std::max(0, mWidth - 8);
            x1 = std::clamp(x1, 0, limit);
            x2 = std::clamp(x2, 0, limit);
            const int clipX = std::min(x1, x2) + 4;
            const int clipY = (mHeight - font->GetHeight()) / 2;
            copy->ClipRect(clipX, clipY, std::abs(x2 - x1), font->GetHeight());
            if (emphasis) {
                copy->SetColor(GetColor(COLOR_HILITE));
                copy->FillRect(clipX, clipY, std::abs(x2 - x1), font->GetHeight());
                selected = true;
            }
        }
        copy->SetColor(GetColor(selected ? COLOR_HILITE_TEXT : COLOR_TEXT));
        copy->DrawString(visible, 4, textY);
    }

    // The outline is drawn only with the frame, as the background fill is.
    g->SetColor(GetColor(COLOR_OUTLINE));
    if (mDrawFrame)
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Quor
