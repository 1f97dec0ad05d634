/*
 * Reports each text, whole picture or picture part drawn through a Graphics context to one
 * process-wide listener, with its rectangle worked out from the context's translation, scale and
 * clip. Set stores the listener and derives the two flags that every hook tests first, so a hook
 * costs one test while nothing listens. Each hook builds a Drawn and passes it on only when its
 * rectangle overlaps the clip rectangle with positive width.
 */
#include "graphics/DrawWatch.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <cmath>
#include <utility>

namespace Quor {

namespace {

DrawWatch::Listener& TheListener()
{
    // Built on first use, so Set and the hooks never reach it before it is constructed, whatever
    // the order of static initialization.
    static DrawWatch::Listener sListener;
    return sListener;
}

} // namespace

bool DrawWatch::sOn = false;
bool DrawWatch::sParts = false;

void DrawWatch::Set(Listener theListener, bool theParts)
{
    TheListener() = std::move(theListener);
    // An empty function turns every hook off.
    sOn = static_cast<bool>(TheListener());
    // Parts are reported only while a listener is set.
    sParts = sOn && theParts;
}

void DrawWatch::Text(Graphics& g, const std::string& theString, int theX, int theY)
{
    Font* aFont = g.GetFont();
    // A text growing in or out is read once it stands.
    if (!sOn || aFont == nullptr || theString.find_first_not_of(' ') == std::string::npos || g.mScaleX != 1.0f ||
        g.mScaleY != 1.0f)
        return;
    Drawn aDrawn;
    aDrawn.mText = theString;
    // The top is the baseline less the ascent, pushed down by the ascent padding so the box starts
    // at the glyphs: baseline y 100, ascent 20 and padding 4 give top 84 and height GetHeight() -
    // 4.
    aDrawn.mRect = Rect(static_cast<int>(g.mTransX) + theX,
                        static_cast<int>(g.mTransY) + theY - aFont->GetAscent() + aFont->GetAscentPadding(),
                        aFont->StringWidth(theString), aFont->GetHeight() - aFont->GetAscentPadding());
    if (aDrawn.mRect.Intersection(g.mClipRect).mWidth > 0)
        TheListener()(aDrawn);
}

void DrawWatch::TextIn(Graphics& g, const std::string& theString, const Rect& thePlace)
{
    // No font is needed here because the box comes from the caller.
    if (!sOn || theString.find_first_not_of(' ') == std::string::npos || g.mScaleX != 1.0f || g.mScaleY != 1.0f)
        return;
    Drawn aDrawn;
    aDrawn.mText = theString;
    aDrawn.mRect = thePlace;
    if (aDrawn.mRect.Intersection(g.mClipRect).mWidth > 0)
        TheListener()(aDrawn);
}

void DrawWatch::Picture(Graphics& g, const Image* theImage, int theX, int theY)
{
    if (!sOn || theImage == nullptr)
        return;
    Drawn aDrawn;
    aDrawn.mImage = theImage;
    // A scaled picture grows from the scale's origin.
    const float aX = g.mScaleOrigX + (g.mTransX + static_cast<float>(theX) - g.mScaleOrigX) * g.mScaleX;
    const float aY = g.mScaleOrigY + (g.mTransY + static_cast<float>(theY) - g.mScaleOrigY) * g.mScaleY;
    // Position and size are rounded to the nearest pixel; a 30-wide image at scale 1.5 is reported
    // 45 wide.
    aDrawn.mRect = Rect(static_cast<int>(std::lround(aX)), static_cast<int>(std::lround(aY)),
                        static_cast<int>(std::lround(theImage->GetWidth() * g.mScaleX)),
                        static_cast<int>(std::lround(theImage->GetHeight() * g.mScaleY)));
    if (aDrawn.mRect.Intersection(g.mClipRect).mWidth > 0)
        TheListener()(aDrawn);
}

void DrawWatch::Part(Graphics& g, const Image* theImage, int theX, int theY, const Rect& theSrcRect)
{
    // Told unscaled only: a scaled part is a picture's own detail (a gauge, a frame's side).
    if (!sParts || theImage == nullptr || g.mScaleX != 1.0f || g.mScaleY != 1.0f)
        return;
    Drawn aDrawn;
    aDrawn.mImage = theImage;
    aDrawn.mPart = theSrcRect;
    // Without a scale, only the translation applies and the size is that of the source rectangle.
    aDrawn.mRect = Rect(static_cast<int>(g.mTransX) + theX, static_cast<int>(g.mTransY) + theY, theSrcRect.mWidth,
                        theSrcRect.mHeight);
    if (aDrawn.mRect.Intersection(g.mClipRect).mWidth > 0)
        TheListener()(aDrawn);
}

} // namespace Quor
