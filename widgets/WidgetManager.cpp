// WidgetManager: input dispatch, hover and capture, focus, the modal stack and screen drawing.
#include "widgets/WidgetManager.h"

#include "app/QuorAppBase.h"
#include "graphics/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetWatch.h"

#include "display/DDImage.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace Quor {

namespace {

// Click counts map to button bits: negative counts right (2), 3 middle (4), others left (1).
int ButtonBit(int clickCount)
{
    // A double click (2) falls through to the left bit 1; a count of -2 gives the right bit 2,
    // like any negative count.
    if (clickCount < 0)
        return 2;
    if (clickCount == 3)
        return 4;
    return 1;
}

// A widget counts as blending with what lies below it if it has alpha or transparent parts;
// MarkUnderTranslucentWidgets uses this to decide which widgets under it must redraw.
bool Translucent(const Widget* widget)
{
    return widget->mHasAlpha || widget->mHasTransparencies;
}

// Clears the manager pointer of a whole subtree.
void ForgetManager(WidgetContainer* container)
{
    // Depth first, so every descendant loses the pointer, not only the direct children.
    for (Widget* child : container->mWidgets) {
        child->mWidgetManager = nullptr;
        ForgetManager(child);
    }
}

} // namespace

WidgetManager::WidgetManager(QuorAppBase* app) : mApp(app)
{
    // The manager is the root of its own tree and its own manager, so code that reads
    // mWidgetManager on the root gets this object.
    mWidgetManager = this;
}

WidgetManager::~WidgetManager()
{
    // Screens may outlive the manager: they must not reach it any more.
    ForgetManager(this);
    // Saved modal entries and pending overlays hold raw widget pointers; they are dropped without
    // being acted on.
    mPreModalInfoList.clear();
    mDeferredOverlayWidgets.clear();
}

void WidgetManager::SetMouseMapping(const Rect& source, const Rect& destination)
{
    mMouseSourceRect = source;
    mMouseDestRect = destination;
    // The manager's size is the destination plus an equal margin on each side: destination (10,
    // 20, 800, 600) gives 820 by 640.
    mWidth = destination.mWidth + 2 * destination.mX;
    mHeight = destination.mHeight + 2 * destination.mY;
}

// Each axis maps linearly from the source rectangle onto the destination, computed in 64 bits so
// the product cannot overflow int, and the division truncates toward zero. Source (0, 0, 400, 300)
// onto destination (10, 20, 800, 600): x 100 becomes 100 * 800 / 400 + 10 = 210.
void WidgetManager::MapMousePoint(int& x, int& y) const
{
    // An axis whose source has no extent (no mapping set yet) is left as it is.
    if (mMouseSourceRect.mWidth != 0)
        x = static_cast<int>(int64_t(x - mMouseSourceRect.mX) * mMouseDestRect.mWidth /
                             mMouseSourceRect.mWidth) +
            mMouseDestRect.mX;
    if (mMouseSourceRect.mHeight != 0)
        y = static_cast<int>(int64_t(y - mMouseSourceRect.mY) * mMouseDestRect.mHeight /
                             mMouseSourceRect.mHeight) +
            mMouseDestRect.mY;
}

int WidgetManager::GetWidgetFlags() const
{
    // While the application window lacks focus, mLostFocusFlagsMod adds and removes bits; with
    // focus the plain flags apply.
    return mHasFocus ? mWidgetFlags : mLostFocusFlagsMod.Apply(mWidgetFlags);
}

Widget* WidgetManager::GetAnyWidgetAt(int x, int y, int* localX, int* localY)
{
    // Hit testing starts at the root with the current flags, so subtrees whose flags take away
    // WIDGETFLAGS_ALLOW_MOUSE are passed over.
    return FindWidget(x, y, GetWidgetFlags(), localX, localY);
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY)
{
    Widget* widget = GetAnyWidgetAt(x, y, localX, localY);
    // A disabled widget still takes the hit: the point reports nothing, not the widget beneath it.
    if (widget != nullptr && widget->mDisabled)
        return nullptr;
    return widget;
}

void WidgetManager::EnterWidget(Widget* widget)
{
    // mIsOver is set before the callback, so MouseEnter already sees the widget as hovered.
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mDoFinger)
        widget->ShowFinger(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mDoFinger)
        widget->ShowFinger(false);
}

void WidgetManager::ReleaseButtons(Widget* widget, int buttons)
{
    // Bits 1, 2 and 4 map back to the click counts MouseUp expects, the inverse of ButtonBit: bit
    // 2 gives -1.
    static const int kClickCounts[3] = {1, -1, 3};
    for (int i = 0; i < 3; ++i) {
        if (!(buttons & (1 << i)))
            continue;
        widget->mIsDown = false;
        Point pos = widget->GetAbsPos();
        // The release is reported at the last known mouse position, relative to the widget's
        // absolute position and worked out in 64 bits.
        widget->MouseUp(ClampToInt(int64_t(mLastMouseX) - pos.mX), ClampToInt(int64_t(mLastMouseY) - pos.mY),
                        kClickCounts[i]);
    }
}

void WidgetManager::DisableWidget(Widget* widget)
{
    // Each piece of manager state is cleared before the widget's callback runs, so a callback that
    // calls back into the manager already finds the widget gone.
    if (mOverWidget == widget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (mLastDownWidget == widget) {
        // The buttons are copied and the state reset first; ReleaseButtons then sends one MouseUp
        // for each button that was held.
        const int buttons = mDownButtons;
        mLastDownWidget = nullptr;
        mDownButtons = 0;
        ReleaseButtons(widget, buttons);
    }
    if (mFocusWidget == widget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    // Only the pointer is cleared; the saved modal stack is left as it is.
    if (mBaseModalWidget == widget)
        mBaseModalWidget = nullptr;
}

void WidgetManager::SetFocus(Widget* widget)
{
    // Setting the same widget again sends no callbacks.
    if (widget == mFocusWidget)
        return;
    Widget* old = mFocusWidget;
    // The field is cleared before LostFocus, so the old widget's callback sees no focus holder.
    mFocusWidget = nullptr;
    if (old != nullptr)
        old->LostFocus();
    // A widget not attached to this manager does not get focus, but the old one has still lost it,
    // so nothing is left focused.
    if (widget != nullptr && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        // While the window lacks focus, the widget becomes the holder silently; the manager's
        // GotFocus delivers the callback later.
        if (mHasFocus)
            widget->GotFocus();
    }
}

void WidgetManager::RemovePopup()
{
    if (mPopupCommandWidget == nullptr)
        return;
    Widget* popup = mPopupCommandWidget;
    // The field is cleared before RemoveWidget, so the removal path no longer sees a popup.
    mPopupCommandWidget = nullptr;
    RemoveWidget(popup);
}

// ---- Hover and capture ----

void WidgetManager::MousePosition(int x, int y)
{
    // The old position is kept to tell a real move from a repeat at the same point.
    const int oldX = mLastMouseX;
    const int oldY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;

    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // With the same widget under the pointer, a repeat at the same point sends nothing, and
    // neither does an empty spot; otherwise the widget gets MouseMove.
    if (widget == mOverWidget) {
        if ((x == oldX && y == oldY) || widget == nullptr)
            return;
    } else {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        if (old != nullptr)
            LeaveWidget(old);
        mOverWidget = widget;
        if (widget == nullptr)
            return;
        // A newly entered widget gets MouseEnter and then MouseMove at the same point.
        EnterWidget(widget);
    }
    widget->MouseMove(localX, localY);
}

void WidgetManager::RehupMouse()
{
    // Hover is recomputed after the tree changes under a still mouse. With no button held this is
    // a full hover update; while a widget holds the mouse, the only change made is a leave, and
    // only when the holder is no longer under the pointer.
    if (mLastDownWidget == nullptr) {
        if (mMouseIn)
            MousePosition(mLastMouseX, mLastMouseY);
    } else if (mOverWidget != nullptr) {
        if (GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
    }
}

bool WidgetManager::MouseMove(int x, int y)
{
    // Every input event stamps the update count at which it came in.
    mLastInputUpdateCnt = mUpdateCnt;
    // While any button is held, movement is a drag sent to the holder instead of a hover update.
    if (mDownButtons != 0) {
        MouseDrag(x, y);
        return true;
    }
    mMouseIn = true;
    MousePosition(x, y);
    return true;
}

void WidgetManager::MouseDrag(int x, int y)
{
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // During a drag only the holder can be hovered, so any other hovered widget loses hover.
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    if (mLastDownWidget == nullptr)
        return;
    Point pos = mLastDownWidget->GetAbsPos();
    mLastDownWidget->MouseDrag(ClampToInt(int64_t(x) - pos.mX), ClampToInt(int64_t(y) - pos.mY));
    // The drag may have released or removed the holder.
    if (mLastDownWidget == nullptr)
        return;
    // The holder regains hover when it is back under the pointer and loses it when the pointer
    // moves off.
    if (GetWidgetAt(x, y, nullptr, nullptr) == mLastDownWidget) {
        if (mOverWidget == nullptr) {
            mOverWidget = mLastDownWidget;
            EnterWidget(mOverWidget);
        }
    } else if (mOverWidget != nullptr) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
}

bool WidgetManager::MouseDown(int x, int y, int clickCount)
{
    mLastInputUpdateCnt = mUpdateCnt;
    const int bit = ButtonBit(clickCount);
    // mActualDownButtons follows the raw button events, while mDownButtons is the set routed to
    // the holder and is cleared when the capture is released.
    mActualDownButtons |= bit;
    // Hover is brought up to date before the press, so the pressed widget has already had
    // MouseEnter.
    MousePosition(x, y);

    // A press outside the popup closes it, and the hit test below then runs on the tree without
    // it.
    if (mPopupCommandWidget != nullptr && !mPopupCommandWidget->Contains(x, y))
        RemovePopup();

    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    if (mLastDownWidget != nullptr) {
        // The holder keeps the mouse while any button is down; it gets the point in its own
        // coordinates, as its drags and releases do.
        widget = mLastDownWidget;
        Point pos = widget->GetAbsPos();
        localX = ClampToInt(int64_t(x) - pos.mX);
        localY = ClampToInt(int64_t(y) - pos.mY);
    }

    mDownButtons |= bit;
    // The ids follow ButtonBit: -1 right, 2 middle, 1 left. clickCount 3 gives bit 4 and id 2.
    mLastDownButtonId = clickCount < 0 ? -1 : (clickCount == 3 ? 2 : 1);
    // With nothing under the point the holder becomes null, yet the bit stays in mDownButtons, so
    // later moves go to MouseDrag, which then only updates the position.
    mLastDownWidget = widget;

    if (widget != nullptr) {
        // Focus moves before MouseDown, so the widget handles the press already focused.
        if (widget->WantsFocus())
            SetFocus(widget);
        widget->mIsDown = true;
        widget->MouseDown(localX, localY, clickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount)
{
    mLastInputUpdateCnt = mUpdateCnt;
    const int bit = ButtonBit(clickCount);
    mActualDownButtons &= ~bit;

    // MouseUp goes only for a button this holder received, and the holder keeps the mouse until
    // its last button is released. With left and then right pressed, releasing left takes
    // mDownButtons from 3 to 2 and the holder stays.
    if (mLastDownWidget != nullptr && (mDownButtons & bit)) {
        Widget* widget = mLastDownWidget;
        mDownButtons &= ~bit;
        if (mDownButtons == 0)
            mLastDownWidget = nullptr;
        widget->mIsDown = false;
        Point pos = widget->GetAbsPos();
        widget->MouseUp(ClampToInt(int64_t(x) - pos.mX), ClampToInt(int64_t(y) - pos.mY), clickCount);
    } else {
        mDownButtons &= ~bit;
    }

    // Hover is redone after the release, since during the drag only the holder could be hovered.
    MousePosition(x, y);
    return true;
}

bool WidgetManager::MouseExit()
{
    mLastInputUpdateCnt = mUpdateCnt;
    mMouseIn = false;
    if (mOverWidget != nullptr) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    return true;
}

bool WidgetManager::MouseWheel(int delta)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // The wheel goes to the focus widget, not to the widget under the pointer.
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(delta);
    return true;
}

void WidgetManager::ReleaseMouseCapture()
{
    // State is cleared before the callbacks, so a MouseUp handler sees no capture; each held
    // button gets one MouseUp at the last mouse position.
    Widget* widget = mLastDownWidget;
    const int buttons = mDownButtons;
    mDownButtons = 0;
    mLastDownWidget = nullptr;
    if (widget != nullptr && buttons != 0)
        ReleaseButtons(widget, buttons);
}

// ---- Keyboard and window focus ----

bool WidgetManager::KeyDown(int key)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // Keys outside 0 to 254 are passed on but not recorded.
    if (key >= 0 && key < 255)
        mKeyDown[key] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (key >= 0 && key < 255)
        mKeyDown[key] = false;
    // With key 17 held, releasing key 9 reaches no widget, matching KeyChar, which sends that
    // character to mDefaultTab instead of the focus.
    if (key == 9 && mKeyDown[17])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(char c)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (c == 9 && mKeyDown[17]) {
        if (mDefaultTab != nullptr)
            mDefaultTab->KeyChar(c);
        return true;
    }
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(c);
    return true;
}

void WidgetManager::GotFocus()
{
    // Repeated calls send no second GotFocus.
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!mHasFocus)
        return;
    mActualDownButtons = 0;
    // Every recorded key gets a KeyUp before focus is dropped, so the focus widget is not left
    // with keys down; mHasFocus is still true while these go out.
    for (int key = 0; key < 255; ++key)
        if (mKeyDown[key])
            KeyUp(key);
    mHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

// ---- Modal widgets ----

void WidgetManager::AddBaseModal(Widget* widget, const FlagsMod& belowFlags)
{
    // The entry saves what RemoveBaseModal restores: the previous modal widget, the focus and the
    // below flags.
    PreModalInfo info;
    info.mBaseModalWidget = widget;
    info.mPrevBaseModalWidget = mBaseModalWidget;
    info.mPrevFocusWidget = mFocusWidget;
    info.mPrevBelowModalFlagsMod = mBelowModalFlagsMod;
    mPreModalInfoList.push_back(info);
    SetBaseModal(widget, belowFlags);
}

void WidgetManager::AddBaseModal(Widget* widget)
{
    AddBaseModal(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowFlags)
{
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlags;

    // Hover, capture and focus are each dropped only when the new below flags take away the
    // matching bit and the holder lies below the new modal widget.
    if (mOverWidget != nullptr && (belowFlags.mRemoveFlags & WIDGETFLAGS_ALLOW_MOUSE) &&
        IsBelow(mOverWidget, widget)) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    if (mLastDownWidget != nullptr && (belowFlags.mRemoveFlags & WIDGETFLAGS_ALLOW_MOUSE) &&
        IsBelow(mLastDownWidget, widget)) {
        Widget* old = mLastDownWidget;
        const int buttons = mDownButtons;
        mLastDownWidget = nullptr;
        mDownButtons = 0;
        ReleaseButtons(old, buttons);
    }
    if (mFocusWidget != nullptr && (belowFlags.mRemoveFlags & WIDGETFLAGS_ALLOW_FOCUS) &&
        IsBelow(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    // Only the top of the stack can be removed; a call for any other widget does nothing.
    if (mPreModalInfoList.empty() || mPreModalInfoList.back().mBaseModalWidget != widget)
        return;
    while (!mPreModalInfoList.empty()) {
        PreModalInfo info = mPreModalInfoList.back();
        // An entry whose predecessor was removed restores nothing useful: go on to the next.
        const bool goOn = info.mPrevBaseModalWidget == nullptr && mPreModalInfoList.size() > 1;
        SetBaseModal(info.mPrevBaseModalWidget, info.mPrevBelowModalFlagsMod);
        // The focus saved before the modal comes back only if nothing holds focus now, for example
        // after SetBaseModal cleared it.
        if (mFocusWidget == nullptr) {
            mFocusWidget = info.mPrevFocusWidget;
            if (mFocusWidget != nullptr)
                mFocusWidget->GotFocus();
        }
        mPreModalInfoList.pop_back();
        if (!goOn)
            break;
    }
}

void WidgetManager::ForgetModalWidget(Widget* widget)
{
    // The default tab widget is forgotten with it too: a removed widget may be freed, and
    // Control+Tab would reach it.
    if (mDefaultTab == widget)
        mDefaultTab = nullptr;
    // Entries stay on the stack; a null predecessor is what RemoveBaseModal takes as a reason to
    // unwind further.
    for (PreModalInfo& info : mPreModalInfoList) {
        if (info.mPrevBaseModalWidget == widget)
            info.mPrevBaseModalWidget = nullptr;
        if (info.mPrevFocusWidget == widget)
            info.mPrevFocusWidget = nullptr;
    }
}

// ---- Per frame ----

void WidgetManager::InitModalFlags(ModalFlags* flags) const
{
    // With over flags 61 and a below modifier that removes 48 (mouse and focus), the under flags
    // become 13. The walk starts over only when there is no modal widget.
    flags->mOverFlags = GetWidgetFlags();
    flags->mUnderFlags = mBelowModalFlagsMod.Apply(flags->mOverFlags);
    flags->mIsOver = mBaseModalWidget == nullptr;
}

bool WidgetManager::UpdateFrame()
{
    ModalFlags flags;
    InitModalFlags(&flags);
    ++mUpdateCnt;
    mLastWMUpdateCount = mUpdateCnt;
    UpdateAll(&flags);
    WidgetWatch::Note(*this);
    // Reports whether anything was marked dirty since the last DrawScreen, which clears mDirty.
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float fraction)
{
    ModalFlags flags;
    InitModalFlags(&flags);
    // Fractional updates do not advance mUpdateCnt.
    UpdateFAll(&flags, fraction);
    return mDirty;
}

void WidgetManager::MarkUnderTranslucentWidgets()
{
    // Dirtiness spreads across top-level widgets. Each dirty visible widget that blends is queued,
    // and a queued widget marks whole every visible widget above it that it meets. A queued widget
    // that blends also marks the widgets below it, stopping at one opaque widget that covers both
    // corners of its on-screen area. Every newly marked widget is queued in turn.
    std::vector<Widget*> pending;
    for (Widget* widget : mWidgets)
        if (widget->mDirty && widget->mVisible && Translucent(widget))
            pending.push_back(widget);
    while (!pending.empty()) {
        Widget* widget = pending.back();
        pending.pop_back();
        // The widget is looked up by position each time, because the list order decides what is
        // above and below; a widget no longer a child is skipped.
        const auto pos = FindChild(widget);
        if (pos == mWidgets.end())
            continue;
        const auto mark = [&](Widget* other) {
            // A widget already dirty as a whole is not queued again, which ends the spread; one
            // dirty only in parts is made whole.
            if (other->mVisible && !other->WholeDirty() && other->Intersects(widget)) {
                other->mDirty = true;
                other->mDirtyAreas.clear();
                pending.push_back(other);
            }
        };
        for (auto above = std::next(pos); above != mWidgets.end(); ++above)
            mark(*above);
        if (!Translucent(widget))
            continue;
        // The area is clipped to the manager, so a widget hanging off screen only needs cover for
        // its visible part.
        const Rect area = widget->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
        // The walk runs toward the back of the list; hidden widgets are neither marked nor stop
        // the walk.
        for (auto below = pos; below != mWidgets.begin();) {
            Widget* under = *--below;
            if (!under->mVisible)
                continue;
            mark(under);
            if (!Translucent(under) && under->Contains(area.mX, area.mY) &&
                under->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1))
                break;
        }
    }
}

bool WidgetManager::DrawScreen()
{
    ModalFlags flags;
    InitModalFlags(&flags);

    MarkUnderTranslucentWidgets();
    int dirtyCount = 0;
    for (Widget* widget : mWidgets)
        if (widget->mDirty)
            ++dirtyCount;
    // What was marked dirty up to now is drawn below: the next update reports only new changes.
    mDirty = false;

    // Overlays deferred by widgets during this draw are gathered afresh and flushed at the end.
    mMinDeferredOverlayPriority = NO_OVERLAY_PRIORITY;
    mDeferredOverlayWidgets.clear();

    Graphics screenG(mImage);
    mCurG = &screenG;
    DDImage* displayImage = dynamic_cast<DDImage*>(mImage);
    // The surface is locked for the whole draw only when the image is a DDImage and the lock
    // succeeds, and it is unlocked only in that case.
    const bool surfaceLocked = displayImage != nullptr && displayImage->LockSurface();

    bool drew = false;
    mDrawnArea = Rect();
    mDrawnAreas.clear();
    // With no image, whole is empty and addDrawn records nothing.
    const Rect whole = mImage != nullptr ? Rect(0, 0, mImage->mWidth, mImage->mHeight) : Rect();
    const auto addDrawn = [&](const Rect& area) {
        const Rect cut = area.Intersection(whole);
        if (cut.IsEmpty())
            return;
        mDrawnArea = mDrawnArea.Union(cut);
        mDrawnAreas.push_back(cut);
    };
    if (dirtyCount > 0) {
        Graphics mappedG(screenG);
        // Widget positions are in the manager's space, offset by the destination origin;
        // translating back places them on the image.
        mappedG.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
        const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
        for (Widget* widget : mWidgets) {
            // The switch to over happens at the modal widget even when that widget is not drawn,
            // so later widgets get the over flags.
            if (widget == mBaseModalWidget)
                flags.mIsOver = true;
            if (!widget->mDirty || !widget->mVisible)
                continue;
            Graphics widgetG(mappedG);
            widgetG.SetFastStretch(!is3D);
            widgetG.SetLinearBlend(is3D);
            widgetG.Translate(widget->mX, widget->mY);
            // The widget's own modifier is applied to a copy only to decide clipping; DrawAll gets
            // the shared flags.
            ModalFlags own = flags;
            own.mOverFlags = widget->mWidgetFlagsMod.Apply(own.mOverFlags);
            own.mUnderFlags = widget->mWidgetFlagsMod.Apply(own.mUnderFlags);
            const bool clipped = widget->mClip && (own.GetFlags() & WIDGETFLAGS_CLIP) != 0;
            const Rect bounds(widget->mX - mMouseDestRect.mX, widget->mY - mMouseDestRect.mY, widget->mWidth,
                              widget->mHeight);
            if (clipped && !widget->mDirtyAreas.empty()) {
                // Only the parts that changed, each drawn in a clip of its own.
                const ModalFlags before = flags;
                for (const Rect& area : widget->mDirtyAreas) {
                    // For a widget at (100, 50) with destination origin (10, 20) and a part (5, 5,
                    // 20, 10), the part on screen is (95, 35, 20, 10), cut to the widget's bounds.
                    const Rect part = Rect(bounds.mX + area.mX, bounds.mY + area.mY, area.mWidth, area.mHeight)
                                          .Intersection(bounds);
                    if (part.IsEmpty())
                        continue;
                    Graphics partG(widgetG);
                    partG.ClipRect(area.mX, area.mY, area.mWidth, area.mHeight);
                    // The flags are reset for each part because DrawAll may set mIsOver on
                    // reaching the modal widget, and every part must start from the same state.
                    flags = before;
                    widget->DrawAll(&flags, &partG);
                    addDrawn(part);
                }
            } else {
                // An unclipped widget may draw anywhere, so the whole image is recorded as drawn.
                addDrawn(clipped ? bounds : whole);
                widget->DrawAll(&flags, &widgetG);
            }
            drew = true;
            widget->mDirty = false;
            widget->mDirtyAreas.clear();
        }
    }

    // Overlays draw where they like.
    if (!mDeferredOverlayWidgets.empty())
        addDrawn(whole);
    // Passing NO_OVERLAY_PRIORITY as the bound flushes every priority.
    FlushDeferredOverlayWidgets(NO_OVERLAY_PRIORITY);

    if (surfaceLocked)
        displayImage->UnlockSurface();
    mCurG = nullptr;
    return drew;
}

void WidgetManager::DeferOverlay(Widget* widget, int priority)
{
    if (widget == nullptr)
        return;
    mDeferredOverlayWidgets.emplace_back(widget, priority);
    // The minimum is tracked so that a flush starts at the lowest priority.
    if (priority < mMinDeferredOverlayPriority)
        mMinDeferredOverlayPriority = priority;
}

// Overlays are drawn in rising priority, one priority per pass. A pass draws every entry at the
// current minimum and finds the next minimum among the rest; it ends when none remain, clearing
// the list, or when the next priority is at or above maxPriority. With priorities 3, 1, 3 and
// maxPriority 3, the first pass draws the 1, the next minimum is 3, and both 3s stay for a later
// flush.
void WidgetManager::FlushDeferredOverlayWidgets(int maxPriority)
{
    // mCurG is set only during DrawScreen; at other times nothing is drawn and the entries stay.
    if (mCurG == nullptr)
        return;
    for (;;) {
        int nextMin = NO_OVERLAY_PRIORITY;
        // By index: an overlay may defer further overlays while it draws.
        for (size_t i = 0; i < mDeferredOverlayWidgets.size(); ++i) {
            Widget* widget = mDeferredOverlayWidgets[i].first;
            const int priority = mDeferredOverlayWidgets[i].second;
            if (widget == nullptr)
                continue;
            if (priority == mMinDeferredOverlayPriority) {
                // The entry is nulled before drawing, so neither a later pass nor a nested flush
                // draws it twice.
                mDeferredOverlayWidgets[i].first = nullptr;
                Graphics overlayG(*mCurG);
                overlayG.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
                overlayG.Translate(widget->mX, widget->mY);
                overlayG.SetFastStretch(!overlayG.mIs3D);
                overlayG.SetLinearBlend(overlayG.mIs3D);
                widget->DrawOverlayAt(&overlayG, priority);
            } else if (priority < nextMin) {
                nextMin = priority;
            }
        }
        mMinDeferredOverlayPriority = nextMin;
        if (nextMin == NO_OVERLAY_PRIORITY) {
            mDeferredOverlayWidgets.clear();
            return;
        }
        if (maxPriority <= nextMin)
            return;
    }
}

} // namespace Quor
