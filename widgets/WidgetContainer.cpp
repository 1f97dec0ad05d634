// WidgetContainer: child order, removal during the update walk, dirty marking and the walks.
#include "widgets/WidgetContainer.h"

#include "graphics/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Quor {

// An iterator at end means no update walk is in progress.
WidgetContainer::WidgetContainer() : mUpdateIterator(mWidgets.end()) {}

WidgetContainer::~WidgetContainer()
{
    // The children are not ours to delete, but they must not point back at us.
    for (Widget* child : mWidgets)
        child->mParent = nullptr;
}

Rect WidgetContainer::GetRect()
{
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Intersects(WidgetContainer* other)
{
    Rect overlap = GetRect().Intersection(other->GetRect());
    // Both rectangles are in the same parent coordinates; rectangles that only touch have an empty
    // overlap and do not count.
    return overlap.mWidth > 0 && overlap.mHeight > 0;
}

WidgetList::iterator WidgetContainer::FindChild(Widget* widget)
{
    return std::find(mWidgets.begin(), mWidgets.end(), widget);
}

bool WidgetContainer::HasWidget(Widget* widget)
{
    return FindChild(widget) != mWidgets.end();
}

void WidgetContainer::InsertWidgetHelper(WidgetList::iterator where, Widget* widget)
{
    // The list is kept sorted by mZOrder, lowest first; DrawAll draws in list order and FindWidget
    // tests in reverse, so later entries are on top. With where at end, the widget goes after the
    // last entry of equal or lower z: [0,0,2] plus a new 0 gives [0,0,new,2]. With where at begin,
    // it goes before the first equal entry: [new,0,0,2].
    auto it = where;
    while (it != mWidgets.end() && (*it)->mZOrder < widget->mZOrder)
        ++it;
    if (it != mWidgets.end() &&
        (it == mWidgets.begin() || (*it)->mZOrder == widget->mZOrder)) {
        mWidgets.insert(it, widget);
        return;
    }
    while (it != mWidgets.begin()) {
        --it;
        if ((*it)->mZOrder <= widget->mZOrder) {
            mWidgets.insert(std::next(it), widget);
            return;
        }
    }
    mWidgets.push_front(widget);
}

void WidgetContainer::UnlinkChild(WidgetList::iterator it)
{
    // A child removed while UpdateAll or UpdateFAll is at it moves the walk to the next child, and
    // the flag tells the walk not to step again, so no child is skipped or visited after removal.
    if (mUpdateIterator == it) {
        ++mUpdateIterator;
        mUpdateIteratorModified = true;
    }
    mWidgets.erase(it);
}

void WidgetContainer::AddWidget(Widget* widget)
{
    // Null and duplicate widgets are ignored; a new widget goes on top of its z layer.
    if (widget == nullptr || HasWidget(widget))
        return;
    InsertWidgetHelper(mWidgets.end(), widget);
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    // Without a manager, the hooks and the repaint wait until this container is itself added, when
    // AddedToManager passes the manager down.
    if (mWidgetManager != nullptr) {
        widget->AddedToManager(mWidgetManager);
        widget->SetDirtyFull();
        mWidgetManager->RehupMouse();
    }
    SetDirty();
}

void WidgetContainer::DetachFromManager(Widget* widget, WidgetManager* manager)
{
    // Children are handled before their parent, so the manager drops the whole subtree from its
    // disabled-widget handling and modal records.
    for (Widget* child : widget->mWidgets)
        DetachFromManager(child, manager);
    manager->DisableWidget(widget);
    manager->ForgetModalWidget(widget);
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto it = FindChild(widget);
    if (it == mWidgets.end())
        return;
    if (WidgetManager* manager = widget->mWidgetManager) {
        DetachFromManager(widget, manager);
        widget->RemovedFromManager(manager);
        // The full marking runs while mParent is still set, so the parent repaints the area the
        // widget covered.
        widget->SetDirtyFullChild(widget);
        widget->mWidgetManager = nullptr;
    }
    widget->mParent = nullptr;
    // The hooks above may have reordered the list: look the widget up again.
    it = FindChild(widget);
    if (it != mWidgets.end())
        UnlinkChild(it);
}

void WidgetContainer::DisableWidget(Widget* widget)
{
    (void)widget;
}

void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive)
{
    while (!mWidgets.empty()) {
        // The front child is taken each time until the list is empty; it is removed before
        // deletion, so its destructor finds no parent.
        Widget* child = mWidgets.front();
        RemoveWidget(child);
        if (recursive)
            child->RemoveAllWidgets(deleteWidgets, recursive);
        if (deleteWidgets)
            delete child;
    }
}

void WidgetContainer::SetFocus(Widget* widget)
{
    (void)widget;
}

namespace {

// Depth-first search for a or b; *found is set once either is met.
bool IsBelowHelper(WidgetContainer* container, Widget* a, Widget* b, bool* found)
{
    // Pre-order walk: a child is checked before its descendants, and earlier list entries are
    // drawn first. The result is true when a is met before b, and false when b is met first or
    // neither is found.
    for (Widget* child : container->mWidgets) {
        if (child == a) {
            *found = true;
            return true;
        }
        if (child == b) {
            *found = true;
            return false;
        }
        bool result = IsBelowHelper(child, a, b, found);
        if (*found)
            return result;
    }
    return false;
}

} // namespace

bool WidgetContainer::IsBelow(Widget* a, Widget* b)
{
    bool found = false;
    return IsBelowHelper(this, a, b, &found);
}

void WidgetContainer::SetAllDirty()
{
    SetDirty();
    for (Widget* child : mWidgets) {
        // Each child is marked as a whole, without areas, and then its own children in turn.
        child->mDirty = true;
        child->mDirtyAreas.clear();
        child->SetAllDirty();
    }
}

void WidgetContainer::BringToFront(Widget* widget)
{
    auto it = FindChild(widget);
    if (it == mWidgets.end())
        return;
    UnlinkChild(it);
    InsertWidgetHelper(mWidgets.end(), widget);
    widget->OrderChanged();
}

void WidgetContainer::BringToBack(Widget* widget)
{
    auto it = FindChild(widget);
    if (it == mWidgets.end())
        return;
    UnlinkChild(it);
    InsertWidgetHelper(mWidgets.begin(), widget);
    widget->OrderChanged();
}

void WidgetContainer::PutBehind(Widget* widget, Widget* ref)
{
    auto it = FindChild(widget);
    if (it == mWidgets.end())
        return;
    UnlinkChild(it);
    InsertWidgetHelper(FindChild(ref), widget);
    widget->OrderChanged();
}

void WidgetContainer::PutInFront(Widget* widget, Widget* ref)
{
    auto it = FindChild(widget);
    if (it == mWidgets.end())
        return;
    UnlinkChild(it);
    auto where = FindChild(ref);
    if (where != mWidgets.end())
        ++where;
    InsertWidgetHelper(where, widget);
    widget->OrderChanged();
}

Point WidgetContainer::GetAbsPos()
{
    if (mParent == nullptr)
        return Point{mX, mY};
    Point parent = mParent->GetAbsPos();
    // Positions are summed up to the root, including the root's own; for a root at (0, 0), a panel
    // at (100, 50) and a button at (10, 5), the button is at (110, 55).
    return Point{ClampToInt(int64_t(mX) + parent.mX), ClampToInt(int64_t(mY) + parent.mY)};
}

void WidgetContainer::SetDirtyChild(Widget* child)
{
    // A child that is already wholly dirty stops here; this also ends the recursion through the
    // siblings below.
    if (child->WholeDirty())
        return;
    SetDirty();
    child->mDirty = true;
    child->mDirtyAreas.clear();
    // Only a top-level container spreads the marking to siblings; nested ones stop after marking
    // the child.
    if (mParent != nullptr)
        return;
    // A child with alpha shows what lies beneath it, so it needs the full marking, which also
    // reaches the siblings below.
    if (child->mHasAlpha) {
        SetDirtyFullChild(child);
        return;
    }
    auto it = FindChild(child);
    if (it == mWidgets.end())
        return;
    // Each visible later sibling that overlaps the child is drawn over it and is marked as well.
    for (++it; it != mWidgets.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Intersects(child))
            SetDirtyChild(above);
    }
}

void WidgetContainer::SetDirty()
{
    if (mParent != nullptr) {
        mParent->SetDirtyChild(static_cast<Widget*>(this));
    } else {
        mDirty = true;
        mDirtyAreas.clear();
    }
}

void WidgetContainer::SetDirtyAreas(const std::vector<Rect>& areas)
{
    if (WholeDirty())
        return;
    // Only a direct child of the root without alpha keeps separate areas; any other widget falls
    // back to marking itself whole. Empty areas are dropped, and if none remain nothing is marked.
    if (mParent == nullptr || mParent->mParent != nullptr || mHasAlpha) {
        SetDirty();
        return;
    }
    for (const Rect& area : areas)
        if (!area.IsEmpty())
            mDirtyAreas.push_back(area);
    if (mDirtyAreas.empty())
        return;
    mDirty = true;
    mParent->SetDirty();
    auto it = mParent->FindChild(static_cast<Widget*>(this));
    if (it == mParent->mWidgets.end())
        return;
    for (++it; it != mParent->mWidgets.end(); ++it) {
        Widget* above = *it;
        if (!above->mVisible)
            continue;
        for (const Rect& area : areas)
            if (!above->GetRect().Intersection(Rect(mX + area.mX, mY + area.mY, area.mWidth, area.mHeight)).IsEmpty()) {
                mParent->SetDirtyChild(above);
                break;
            }
    }
}

void WidgetContainer::SetDirtyFullChild(Widget* child)
{
    SetDirtyFull();
    child->mDirty = true;
    child->mDirtyAreas.clear();
    if (mParent != nullptr)
        return;
    auto pos = FindChild(child);
    if (pos == mWidgets.end())
        return;
    // The child's rectangle is clipped to the root's own size before the siblings below are
    // checked.
    Rect area = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
    for (auto it = pos; it != mWidgets.begin();) {
        --it;
        Widget* below = *it;
        if (!below->mVisible)
            continue;
        // Walking down from the nearest sibling, an opaque visible one that contains both corners
        // of the area hides everything beneath it, so it is marked and the walk stops; overlapping
        // siblings before it are marked too.
        if (!below->mHasAlpha && !below->mHasTransparencies && below->Contains(area.mX, area.mY) &&
            below->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            below->SetDirty();
            break;
        }
        if (below->Intersects(child))
            SetDirtyChild(below);
    }
    // The upward walk starts at the child itself and marks every visible overlapping sibling above
    // it.
    for (auto it = pos; it != mWidgets.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Intersects(child))
            SetDirtyChild(above);
    }
}

void WidgetContainer::SetDirtyFull()
{
    if (mParent != nullptr) {
        mParent->SetDirtyFullChild(static_cast<Widget*>(this));
    } else {
        mDirty = true;
        mDirtyAreas.clear();
    }
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    // Each child gets the manager before its own hook runs, and that hook passes it further down.
    for (Widget* child : mWidgets) {
        child->mWidgetManager = manager;
        child->AddedToManager(manager);
    }
    SetDirty();
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mWidgetManager = nullptr;
    }
    // The manager's popup command widget is cleared when it is this container.
    if (manager->mPopupCommandWidget == this)
        manager->mPopupCommandWidget = nullptr;
}

void WidgetContainer::Update()
{
    ++mUpdateCnt;
}

void WidgetContainer::UpdateAll(ModalFlags* flags)
{
    const int savedOver = flags->mOverFlags;
    const int savedUnder = flags->mUnderFlags;
    // The modifier applies to this subtree only; the caller's flags are restored at the end, so
    // later siblings see them unchanged.
    flags->mOverFlags = mWidgetFlagsMod.Apply(flags->mOverFlags);
    flags->mUnderFlags = mWidgetFlagsMod.Apply(flags->mUnderFlags);

    if (flags->GetFlags() & WIDGETFLAGS_MARK_DIRTY)
        SetDirty();

    if (WidgetManager* manager = mWidgetManager) {
        // Update runs at most once per manager update count, even if this container is reached
        // twice in one pass.
        if ((flags->GetFlags() & WIDGETFLAGS_UPDATE) && mLastWMUpdateCount != manager->mUpdateCnt) {
            mLastWMUpdateCount = manager->mUpdateCnt;
            Update();
        }
        mUpdateIterator = mWidgets.begin();
        while (mUpdateIterator != mWidgets.end()) {
            mUpdateIteratorModified = false;
            Widget* child = *mUpdateIterator;
            // mIsOver is set but not restored, so it stays set for the rest of the walk after the
            // base modal widget.
            if (child == manager->mBaseModalWidget)
                flags->mIsOver = true;
            child->UpdateAll(flags);
            if (!mUpdateIteratorModified)
                ++mUpdateIterator;
        }
        mUpdateIteratorModified = false;
    }

    flags->mOverFlags = savedOver;
    flags->mUnderFlags = savedUnder;
}

void WidgetContainer::UpdateF(float fraction)
{
    (void)fraction;
}

void WidgetContainer::UpdateFAll(ModalFlags* flags, float fraction)
{
    const int savedOver = flags->mOverFlags;
    const int savedUnder = flags->mUnderFlags;
    flags->mOverFlags = mWidgetFlagsMod.Apply(flags->mOverFlags);
    flags->mUnderFlags = mWidgetFlagsMod.Apply(flags->mUnderFlags);

    if (flags->GetFlags() & WIDGETFLAGS_UPDATE)
        UpdateF(fraction);

    // Unlike UpdateAll, UpdateF has no once-per-count guard, and the children are walked even
    // without a manager.
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        if (mWidgetManager != nullptr && child == mWidgetManager->mBaseModalWidget)
            flags->mIsOver = true;
        child->UpdateFAll(flags, fraction);
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = false;

    flags->mOverFlags = savedOver;
    flags->mUnderFlags = savedUnder;
}

void WidgetContainer::Draw(Graphics* g)
{
    (void)g;
}

void WidgetContainer::DrawAll(ModalFlags* flags, Graphics* g)
{
    // Pending overlays are flushed before this container draws when the manager's lowest deferred
    // priority is below this container's.
    if (mWidgetManager != nullptr && mWidgetManager->mMinDeferredOverlayPriority < mPriority)
        mWidgetManager->FlushDeferredOverlayWidgets(mPriority);

    const int savedOver = flags->mOverFlags;
    const int savedUnder = flags->mUnderFlags;
    flags->mOverFlags = mWidgetFlagsMod.Apply(flags->mOverFlags);
    flags->mUnderFlags = mWidgetFlagsMod.Apply(flags->mUnderFlags);

    const int effective = flags->GetFlags();
    if (mClip && (effective & WIDGETFLAGS_CLIP))
        g->ClipRect(0, 0, mWidth, mHeight);

    if (mWidgets.empty()) {
        if (effective & WIDGETFLAGS_DRAW)
            Draw(g);
    } else {
        if (effective & WIDGETFLAGS_DRAW) {
            // When children follow, any state that Draw changes is pushed and popped, so it cannot
            // leak into the children.
            g->PushState();
            Draw(g);
            g->PopState();
        }
        for (Widget* child : mWidgets) {
            if (!child->mVisible)
                continue;
            if (mWidgetManager != nullptr && child == mWidgetManager->mBaseModalWidget)
                flags->mIsOver = true;
            Graphics childG(*g);
            childG.Translate(child->mX, child->mY);
            child->DrawAll(flags, &childG);
            // A child is marked clean only after it and its subtree have been drawn; hidden
            // children keep their dirty state.
            child->mDirty = false;
        }
    }

    flags->mOverFlags = savedOver;
    flags->mUnderFlags = savedUnder;
}

void WidgetContainer::ChangedAll()
{
    Changed();
    for (Widget* child : mWidgets)
        child->ChangedAll();
}

void WidgetContainer::Changed() {}

Widget* WidgetContainer::FindWidget(int x, int y, int flags, int* localX, int* localY)
{
    flags = mWidgetFlagsMod.Apply(flags);
    Widget* modal = mWidgetManager != nullptr ? mWidgetManager->mBaseModalWidget : nullptr;
    bool belowModal = false;
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
        Widget* child = *it;
        int childFlags = child->mWidgetFlagsMod.Apply(flags);
        // The scan runs from top to bottom; the children after the base modal widget, which lie
        // below it, also get mBelowModalFlagsMod. The modal widget itself does not.
        if (belowModal)
            childFlags = mWidgetManager->mBelowModalFlagsMod.Apply(childFlags);
        if (child == modal)
            belowModal = true;
        if (!(childFlags & WIDGETFLAGS_ALLOW_MOUSE) || !child->mVisible)
            continue;
        const int childX = ClampToInt(int64_t(x) - child->mX);
        const int childY = ClampToInt(int64_t(y) - child->mY);
        // Descendants are searched before the child itself, so the deepest widget under the point
        // wins; the hit test uses the inset rectangle in parent coordinates and IsPointVisible in
        // the child's coordinates.
        if (!child->mWidgets.empty()) {
            if (Widget* found = child->FindWidget(childX, childY, childFlags, localX, localY))
                return found;
        }
        if (child->mMouseVisible && child->GetInsetRect().Contains(x, y) &&
            child->IsPointVisible(childX, childY)) {
            if (localX != nullptr)
                *localX = childX;
            if (localY != nullptr)
                *localY = childY;
            return child;
        }
    }
    return nullptr;
}

} // namespace Quor
