// One bowl of Glaze Selection: open for the preparation time, then its cover drops. A click on
// an open bowl tries its glaze without using it; a click on a covered one lifts the cover and
// uses it, and a wrong glaze lets the cover drop again after a moment.
#pragma once

#include "widgets/Widget.h"

namespace Quor {

class MgGlaze;

class MgGlazeSrc : public Widget {
public:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 94;
    // Where the glaze's picture, its number (the font's baseline) and the cover are drawn; the
    // cover, when down, must hide both.
    static constexpr int kGlazeX = 16;
    static constexpr int kGlazeY = 13;
    static constexpr int kNumberX = 33;
    static constexpr int kNumberBaseline = 68;
    static constexpr int kNumberWidth = 35;
    static constexpr int kCoverX = 3;
    // The glaze's pot stands in the band of its picture from 29 to 42 pixels down (the games
    // write its number under it): under a raised cover it is drawn half as large again about
    // the band's middle, so that the glaze reads plainly beside the pointer that lifted it.
    static constexpr float kPotMiddleY = 35.5f;
    static constexpr double kFullLift = 50.0;  // pixels the cover hangs up when just lifted
    static constexpr float kLiftedGrowth = 0.5f;

    MgGlazeSrc(MgGlaze* game, int slot, int glaze, double prepareTime);

    void Tick(double dt) override;
    // Drawn relative to the bowl (the caller translates to its place).
    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseUp(int x, int y, int clickCount) override;

    // How far up the cover hangs, 0 when down.
    int CoverLift() const;
    // The glaze's opacity: fading while a wrong pick's cover drops.
    int GlazeAlpha() const;

    MgGlaze* mGame;  // not owned
    int mSlot;
    int mGlaze;
    bool mHovered = false;
    bool mUsed = false;
    bool mLifted = true;
    bool mOpen = false;
    double mDropTimer = 0.0;
    bool mWrong = false;
    double mWrongTimer = 0.0;
    bool mReady = false;
    double mPrepareTimer;
    int mBowl;  // 0-2
};

} // namespace Quor
