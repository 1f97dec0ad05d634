// A recorder of every text the drawing contexts write: its colour, its rectangle on the
// destination and how well it stands out from the pixels under it just before it is drawn.
// Off unless QUOR_TEXT_WATCH names a file (or Start is called); then each text is written there
// with the ground it has stood on longest so far (in tenths of the ratio), again whenever that
// changes: the last line of a text is its ground.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Quor {

class Graphics;

class TextWatch {
public:
    // One text as written: what and where, and the ratio of the WCAG kind (1 to 21) between its
    // colour and the median brightness of the ground under its rectangle.
    struct Seen {
        std::string mText;
        Color mColor;
        Rect mRect;
        bool mLarge = false; // em size of 18 px or more
        double mRatio = 0.0;
    };

    // The relative brightness of an opaque 0xRRGGBB colour (0 black to 1 white).
    static double Luminance(uint32_t theRGB);
    static double Contrast(uint32_t theRGB1, uint32_t theRGB2);
    // The ratio between the text's colour (its alpha laid over the ground) and the median of the
    // ground's pixels (0xAARRGGBB); pixels more than half clear are not ground. 0 when no pixel is.
    static double GroundRatio(const Color& theText, const std::vector<uint32_t>& theGround);
    // The lowest ratio readable text needs.
    static double Needed(bool large) { return large ? 3.0 : 4.5; }

    // Records into thePath from now on (appending); false when the file cannot be opened.
    static bool Start(const std::string& thePath);
    static void Stop();
    // The clock (seconds) that times how long a text stands on a ground; the steady clock when
    // null.
    static void SetClock(double (*theClock)());
    static bool Active();
    // While held, nothing is recorded: a widget drawn alone for a reader, out of any frame, is no
    // frame, and the ground under its texts is not theirs.
    static void Hold(bool theHeld);

    // Called by the drawing context before it writes theString with its baseline at (theX, theY)
    // in its own coordinates. A text fading (its colour not opaque) or scaled is passed over.
    static void Note(Graphics& g, const std::string& theString, int theX, int theY);

    // One line of the record back into its parts; false on a line that is not one.
    static bool Parse(const std::string& theLine, Seen& theSeen);
    static std::string Format(const Seen& theSeen);
};

} // namespace Quor
