/*
 * Moves the alpha by a fixed step towards 255 or 0, reports only the call that arrives, and
 * starting either direction clears the other one.
 */
#include "game/world/FadeCounter.h"

namespace Quor {

void FadeCounter::FadeIn(int from)
{
    mAlpha = from;
    mFadingIn = true;
    mFadingOut = false;
}

void FadeCounter::FadeOut(int from)
{
    mAlpha = from;
    mFadingIn = false;
    mFadingOut = true;
}

FadeCounter::Event FadeCounter::Step(int step)
{
    if (mFadingIn) {
        // From 250 with step 10 the test 250 < 245 fails, so the alpha is clamped to 255 instead
        // of reaching 260.
        mAlpha = mAlpha < 255 - step ? mAlpha + step : 255;
        if (mAlpha == 255) {
            mFadingIn = false;
            return IN_DONE;
        }
    } else if (mFadingOut) {
        mAlpha = mAlpha > step ? mAlpha - step : 0;
        if (mAlpha == 0) {
            mFadingOut = false;
            return OUT_DONE;
        }
    }
    return NONE;
}

} // namespace Quor
