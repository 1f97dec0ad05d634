// A fade of its own for a screen that must not share the widget's fade: an alpha moved by a
// fixed step per call towards 255 while fading in or 0 while fading out. Only its owner steps
// it, so a host ticking the screen through the widget's fade cannot end it early.
#pragma once

namespace Quor {

class FadeCounter {
public:
    enum Event { NONE, IN_DONE, OUT_DONE };

    // Starts fading in (or out) from the alpha given; the other direction stops.
    void FadeIn(int from);
    void FadeOut(int from);
    // One step; IN_DONE or OUT_DONE on the call that reaches 255 or 0.
    Event Step(int step);

    bool Done() const { return !mFadingIn && !mFadingOut; }

    int mAlpha = 0;
    bool mFadingIn = false;
    bool mFadingOut = false;
};

} // namespace Quor
