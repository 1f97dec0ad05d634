/*
 * One bowl of the glazing game, drawn by the game's panel but kept as a widget so it receives the
 * mouse. Tick carries the bowl through three phases: a preparation wait with no cover, an open
 * spell of the game's drop time, then a covered bowl. A click on a covered, unused bowl lifts its
 * cover for good and offers its glaze; a wrong glaze starts a timer that lets the cover fall
 * again. CoverLift and GlazeAlpha both read the drop timer, so the cover's height and a wrong
 * glaze's fading stay in step.
 */
#include "game/minigames/MgGlazeSrc.h"

#include "game/minigames/MgDraw.h"
#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgUi.h"
#include "game/shell/GameApp.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GamePhase.h"
#include "graphics/Graphics.h"

#include <cmath>
#include <cstdlib>

namespace Quor {

MgGlazeSrc::MgGlazeSrc(MgGlaze* game, int slot, int glaze, double prepareTime)
    : mGame(game), mSlot(slot), mGlaze(glaze), mPrepareTimer(prepareTime), mBowl(std::rand() % 3)
{
    // The game draws its bowls in its panel; the tree only routes the mouse.
    mWidgetFlagsMod.mRemoveFlags |= WIDGETFLAGS_DRAW;
}

void MgGlazeSrc::Tick(double dt)
{
    if (!mReady) {
        mPrepareTimer -= dt;
        // Written as !(x > 0) so a timer that is zero, negative or not a number still ends the
        // wait.
        if (!(mPrepareTimer > 0.0)) {
            mPrepareTimer = 0.0;
            mReady = true;
            mOpen = true;
            mLifted = false;
            mDropTimer = mGame->DropTime();
        }
        // Readiness returns at once, so the drop timer starts running from the next tick.
        return;
    }
    // A lifted cover holds its drop timer, so it stays fully up until a wrong pick's timer clears
    // mLifted.
    if (mOpen && !mLifted) {
        mDropTimer -= dt;
        if (!(mDropTimer > 0.0)) {
            mDropTimer = 0.0;
            mOpen = false;
        }
    }
    if (mWrong && mWrongTimer > 0.0) {
        mWrongTimer -= dt;
        // Once the wrong pick's moment ends, the cover resumes dropping from full lift, and
        // GlazeAlpha fades the glaze with it.
        if (mWrongTimer <= 0.0) {
            mWrongTimer = 0.0;
            mLifted = false;
        }
    }
}

int MgGlazeSrc::CoverLift() const
{
    const double drop = mGame->DropTime();
    // No drop time (or none that makes sense): the cover is simply down.
    if (!(drop > 0.0))
        return 0;
    // Linear in the remaining drop time: drop 2.0 s with 1.0 s left gives 1.0 * 50 / 2.0 = 25
    // pixels.
    return static_cast<int>(std::clamp(mDropTimer * kFullLift / drop, 0.0, 1e6));
}

int MgGlazeSrc::GlazeAlpha() const
{
    const double drop = mGame->DropTime();
    if (!mWrong || !(drop > 0.0))
        return 255;
    // Same proportion as the cover: 1.0 s of 2.0 s left gives alpha 127.
    return static_cast<int>(std::clamp(mDropTimer * 255.0 / drop, 0.0, 255.0));
}

void MgGlazeSrc::Draw(Graphics* g)
{
    const int a = GlazeAlpha();
    g->SetColorizeImages(true);
    if (mHovered) {
        // The hover wash follows the glaze's fade: at alpha 255 it is 50, at 127 it is 24.
        g->SetColor(Color(255, 255, 255, a * 50 / 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    g->SetColor(Color(255, 255, 255, a));
    Image* glaze = mGame->GlazePicture(mGlaze);
    // It grows with the cover's lift and is back to its size when the cover is down on it.
    const float grow = 1.0f + (mReady ? kLiftedGrowth * float(CoverLift()) / float(kFullLift) : 0.0f);
    if (glaze != nullptr && grow > 1.0f) {
        g->SetScale(grow, grow, float(kGlazeX) + float(glaze->GetWidth()) / 2.0f, float(kGlazeY) + kPotMiddleY);
        g->DrawImage(glaze, kGlazeX, kGlazeY);
        g->SetScale(1.0f, 1.0f, 0.0f, 0.0f);
    } else {
        g->DrawImage(glaze, kGlazeX, kGlazeY);
    }
    // Glaze 22 shows as 1, so the decoys read 1-15.
    mgdraw::WriteText(g, FONT_C_MGSOURCE, Color(60, 40, 20, a), mgdraw::Format("%lld", mGlaze - 21LL), kNumberX,
                      kNumberBaseline, kNumberWidth);
    // No cover is drawn during preparation; the glaze lies in plain view.
    if (mReady) {
        g->SetColor(Color(255, 255, 255));
        g->DrawImage(mGame->mImages[MgGlaze::BOWL_1 + mBowl], kCoverX, -CoverLift());
    }
    g->SetColorizeImages(false);
}

void MgGlazeSrc::MouseEnter()
{
    mHovered = true;
    mGame->mOwnerScreen->ShowFinger(true);
}

void MgGlazeSrc::MouseLeave()
{
    mHovered = false;
    mGame->mOwnerScreen->ShowFinger(false);
}

void MgGlazeSrc::MouseUp(int x, int y, int clickCount)
{
    (void)x;
    (void)y;
    (void)clickCount;
    // Clicks count only while playing, on a prepared bowl not yet used, and not between a finished
    // piece and its next board.
    if (!mGame->mStarted || !mReady || mUsed || mGame->mPieceDone)
        return;
    // An open bowl offers its glaze without being marked used, so it can be clicked again.
    if (mOpen) {
        mGame->App()->PlaySample(SE_UI_CLICK);
        mGame->TryGlaze(mSlot, mGlaze);
        return;
    }
    const int step = mGame->mOwnerScreen->mProfile->tutorialStep;
    if (step == MgGlaze::TUTOR_STEP_OPEN_BOWL || step == MgGlaze::TUTOR_STEP_OPEN_BOWL_AGAIN)
        mGame->mHost->PassTutorEvent(step);
    mOpen = true;
    mLifted = true;
    // Marked used, so no further click can lift or charge this bowl.
    mUsed = true;
    mDropTimer = mGame->DropTime();
    mGame->App()->PlaySample(SE_UI_CLICK);
    if (!mGame->TryGlaze(mSlot, mGlaze)) {
        mWrong = true;
        mWrongTimer = MgGlaze::kWrongTime;
    }
}

} // namespace Quor
