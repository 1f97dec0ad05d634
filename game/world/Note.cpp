/*
 * A tooltip that waits before showing. SetText arms it and restarts a one-second countdown, Tick
 * counts down and marks it showing when the countdown ends, and Draw paints it. ChangedAreas tells
 * the owner which old and new boxes to repaint, and Hide disarms it. SetText leaves mShowing
 * alone, so a note already showing switches to its new text at once.
 */
#include "game/world/Note.h"

#include "game/world/GamePhase.h"
#include "graphics/Graphics.h"
#include "graphics/SysFont.h"

namespace Quor {

namespace {

constexpr double kShowDelay = 1.0;  // seconds

} // namespace

Note::Note(GamePhase* owner) : GamePanel(owner), mFont(new SysFont("Arial", 12)) {}

Note::~Note()
{
    delete mFont;
}

void Note::SetText(const std::string& text, int x, int y)
{
    mArmed = true;
    mText = text;
    mX = x;
    mY = y;
    mDelay = kShowDelay;
}

void Note::Hide()
{
    mArmed = false;
    mShowing = false;
}

void Note::Tick(double dt)
{
    // Once the delay has run out, ticks do nothing, so SetDirty fires only on the tick that
    // crosses zero. For example, steps of 0.4 from 1.0 reach -0.2 on the third tick.
    if (!mArmed || mDelay <= 0.0)
        return;
    mDelay -= dt;
    if (mDelay <= 0.0) {
        mShowing = true;
        if (mOwner != nullptr)
            mOwner->SetDirty();
    }
}

Rect Note::Box() const
{
    if (!mShowing)
        return Rect();
    // The box starts one pixel left of mX and is two pixels wider than the text, which leaves a
    // pixel of margin on each side.
    return Rect(mX - 1, mY, mFont->StringWidth(mText) + 2, mFont->GetHeight());
}

bool Note::ChangedAreas(std::vector<Rect>& areas)
{
    const Rect box = Box();
    // A hidden note counts as having empty text, so hiding it registers as a change even though
    // mText is kept.
    const std::string& text = mShowing ? mText : std::string();
    if (box != mToldBox || text != mToldText) {
        // Both the previous and the current box are reported, each grown by one pixel in width and
        // height.
        for (const Rect& area : {mToldBox, box})
            if (!area.IsEmpty())
                areas.push_back(Rect(area.mX, area.mY, area.mWidth + 1, area.mHeight + 1));
    }
    // Recorded on every call, so an unchanged note adds no areas the next time.
    mToldBox = box;
    mToldText = text;
    return true;
}

void Note::Draw(Graphics* g)
{
    if (!mShowing)
        return;
    const Rect box = Box();
    const int h = box.mHeight;
    g->SetColor(Color::White);
    g->FillRect(box.mX, box.mY, box.mWidth, box.mHeight);
    g->SetColor(Color::Black);
    g->DrawRect(box.mX, box.mY, box.mWidth, box.mHeight);
    g->SetFont(mFont);
    // The baseline sits three pixels above the bottom of the box.
    g->DrawString(mText, mX, mY + h - 3);
}

} // namespace Quor
