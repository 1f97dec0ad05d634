/*
 * Carries out PlayerHands' clicks and keys against the running app. Listing caches the widget
 * listing once per update, and Find picks a control from it by owner and id, enabled and with a
 * non-empty rectangle. Reach asks the widget manager's hit test at the control's middle and then
 * at a 5 by 5 grid of points. It accepts a point only where the widget hit there has the control's
 * kind, id and screen rectangle. Click, Rest and ClickPart send input through the Send callback
 * only after that check, and otherwise leave the reason in mRefused.
 */
#include "tests/desktop/PlayerHands.h"

#include "app/QuorAppBase.h"
#include "platform/Window.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/EditWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/Slider.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace xdesk {

using namespace Quor;

namespace {

// Points of a control tried in turn: its middle first, then a grid over it (a control may lie
// partly under another one, or have a hole where nothing is drawn).
constexpr int kGrid = 5;

// The id of the widget kinds that carry one, and -1 for any other kind, so a hit on such a widget
// matches only a listed control whose id is -1.
int IdOf(const Widget* w)
{
    if (auto* b = dynamic_cast<const ButtonWidget*>(w))
        return b->mId;
    if (auto* e = dynamic_cast<const EditWidget*>(w))
        return e->mId;
    if (auto* c = dynamic_cast<const Checkbox*>(w))
        return c->mId;
    if (auto* s = dynamic_cast<const ScrollbarWidget*>(w))
        return s->mId;
    if (auto* s = dynamic_cast<const Slider*>(w))
        return s->mId;
    return -1;
}

} // namespace

PlayerHands::PlayerHands(QuorAppBase& app, Send send) : mApp(app), mSend(std::move(send)) {}

const std::vector<PlayerHands::Seen>& PlayerHands::Listing() const
{
    // The listing is read again only when the app's update count has moved on; mListedAt starts at
    // -1, so the first call reads it.
    if (mListedAt == mApp.mUpdateCount)
        return mListed;
    mListedAt = mApp.mUpdateCount;
    // Before the widget manager exists the listing is empty, so Find finds nothing.
    if (mApp.mWidgetManager != nullptr)
        WidgetWatch::Entries(*mApp.mWidgetManager, mListed);
    else
        mListed.clear();
    return mListed;
}

std::optional<PlayerHands::Seen> PlayerHands::Find(const std::string& owner, int id) const
{
    for (const Seen& seen : Listing())
        if (seen.mOwner == owner && seen.mId == id && !seen.mDisabled && seen.mRect.mWidth > 0 && seen.mRect.mHeight > 0)
            return seen;
    return std::nullopt;
}

bool PlayerHands::Hits(const Seen& control, int x, int y) const
{
    // The hit counts only if it is the very control: same class, id and exact screen rectangle. A
    // widget drawn over it, or one with the same id elsewhere, fails.
    const Widget* hit = mApp.mWidgetManager->GetWidgetAt(x, y, nullptr, nullptr);
    if (hit == nullptr)
        return false;
    const Rect r = ScreenRect(hit);
    return WidgetWatch::ClassName(typeid(*hit)) == control.mKind && IdOf(hit) == control.mId && r.mX == control.mRect.mX &&
           r.mY == control.mRect.mY && r.mWidth == control.mRect.mWidth && r.mHeight == control.mRect.mHeight;
}

std::optional<PlayerHands::At> PlayerHands::Reach(const Seen& control) const
{
    if (mApp.mWidgetManager == nullptr || control.mDisabled)
        return std::nullopt;
    const Rect& r = control.mRect;
    // For a rectangle at (100, 100) of 40 by 40, the middle tried first is (120, 120).
    const int cx = r.mX + r.mWidth / 2, cy = r.mY + r.mHeight / 2;
    if (Hits(control, cx, cy))
        return At{cx, cy};
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            // Each point is the middle of a grid cell: for x 100 and width 40, x runs 104, 112,
            // 120, 128, 136, with the columns taken in the outer loop.
            const int x = r.mX + r.mWidth * (2 * i + 1) / (2 * kGrid);
            const int y = r.mY + r.mHeight * (2 * j + 1) / (2 * kGrid);
            if (Hits(control, x, y))
                return At{x, y};
        }
    return std::nullopt;
}

std::optional<PlayerHands::Seen> PlayerHands::Listed(const Widget* widget) const
{
    if (widget == nullptr)
        return std::nullopt;
    const Rect r = ScreenRect(widget);
    const std::string& kind = WidgetWatch::ClassName(typeid(*widget));
    const int id = IdOf(widget);
    for (const Seen& seen : Listing())
        if (seen.mKind == kind && seen.mId == id && seen.mRect.mX == r.mX && seen.mRect.mY == r.mY &&
            seen.mRect.mWidth == r.mWidth && seen.mRect.mHeight == r.mHeight && !seen.mDisabled)
            return seen;
    return std::nullopt;
}

bool PlayerHands::CanClick(const std::string& owner, int id) const
{
    const std::optional<Seen> control = Find(owner, id);
    return control && Reach(*control);
}

bool PlayerHands::Click(const std::string& owner, int id)
{
    const std::optional<Seen> control = Find(owner, id);
    if (!control) {
        // Kept so the walker's failure message can say which control was wanted.
        mRefused = owner + " " + std::to_string(id) + " is not on the screen";
        return false;
    }
    return Click(*control);
}

std::optional<PlayerHands::At> PlayerHands::Aim(const Seen& control)
{
    const std::optional<At> at = Reach(control);
    if (!at)
        mRefused = control.mKind + " " + std::to_string(control.mId) + " of " + control.mOwner + " is covered";
    return at;
}

bool PlayerHands::Click(const Seen& control)
{
    const std::optional<At> at = Aim(control);
    if (!at)
        return false;
    ClickAt(mSend, at->x, at->y);
    ++mClicks;
    return true;
}

bool PlayerHands::Rest(const Seen& control)
{
    const std::optional<At> at = Aim(control);
    if (!at)
        return false;
    // Only a move, with no press, so the pointer stays over the control.
    mSend(plat::WM_MOUSEMOVE, 0, at->x, at->y);
    return true;
}

bool PlayerHands::ClickWidget(const Widget* widget)
{
    const std::optional<Seen> control = Listed(widget);
    if (!control) {
        mRefused = "a widget that is not on the screen";
        return false;
    }
    return Click(*control);
}

bool PlayerHands::ClickPart(const Seen& control, double fx, double fy)
{
    // The fractions are truncated: width 200 with fx 0.95 gives x + 190.
    const int x = control.mRect.mX + int(control.mRect.mWidth * fx);
    const int y = control.mRect.mY + int(control.mRect.mHeight * fy);
    if (mApp.mWidgetManager == nullptr || control.mDisabled || !Hits(control, x, y)) {
        mRefused = control.mKind + " " + std::to_string(control.mId) + " of " + control.mOwner + " is covered";
        return false;
    }
    ClickAt(mSend, x, y);
    ++mClicks;
    return true;
}

void PlayerHands::Key(uint32_t key)
{
    // Down, then up; mKeys counts the pair as one key.
    mSend(plat::WM_KEYDOWN, key, 0, 0);
    mSend(plat::WM_KEYUP, key, 0, 0);
    ++mKeys;
}

void PlayerHands::Type(const std::string& text)
{
    for (char c : text) {
        // Through unsigned char, so bytes above 127 arrive as 128 to 255 rather than
        // sign-extended.
        mSend(plat::WM_CHAR, uint32_t(static_cast<unsigned char>(c)), 0, 0);
        ++mKeys;
    }
}

} // namespace xdesk
