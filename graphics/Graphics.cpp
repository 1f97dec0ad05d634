// The drawing context: state handling, translation and clipping of every draw request before
// it reaches the destination image.
#include "graphics/Graphics.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "graphics/DrawWatch.h"
#include "graphics/Image.h"

#include "display/DDImage.h"

namespace Quor {

namespace {

// Whether the image is drawn by the 3-D display (only display images can be).
bool DrawnBy3D(Image* theImage)
{
    // A null image counts as not drawn by the 3-D display, and the display class is never asked
    // about it.
    return theImage != nullptr && DDImage::Check3D(theImage);
}

// Compares every field. DrawRect uses it to tell whether the clip left the outline's whole box
// untouched.
bool SameRect(const Rect& a, const Rect& b)
{
    return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
}

// A source rectangle that lies wholly inside the image.
bool SourceInside(const Image* theImage, const Rect& theSrc)
{
    // The sums are taken in 64 bits, so an mX near the top of the int range cannot wrap past the
    // check. For a 10-wide image, x 8 with width 2 passes, and width 3 fails.
    return theSrc.mX >= 0 && theSrc.mY >= 0 && int64_t(theSrc.mX) + theSrc.mWidth <= theImage->GetWidth() &&
           int64_t(theSrc.mY) + theSrc.mHeight <= theImage->GetHeight();
}

// A coordinate moved by a translation, held to the range of int.
int Moved(float theTrans, int theValue)
{
    const float moved = theTrans + static_cast<float>(theValue);
    // The negated test also catches NaN, which becomes the lowest int.
    if (!(moved > -2147483648.0f))
        return std::numeric_limits<int>::min();
    // 2147483648.0f is exactly 2^31. It is the first float that no longer fits an int.
    if (moved >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    // Truncates toward zero: 3.7 gives 3, and -3.7 gives -3.
    return static_cast<int>(moved);
}

// How far inside a drawing position a clipped edge lies: never negative, at most the width
// drawn, though the position itself may lie at the end of the range of int.
int Offset(int theClipped, int thePosition)
{
    // Subtracts in 64 bits so that a position near INT_MIN does not overflow. For example, a clip
    // edge at 0 and a position at -5 give 5 cut-off columns.
    return static_cast<int>(int64_t(theClipped) - thePosition);
}

} // namespace

Graphics::Graphics(Image* theDestImage)
{
    // A null destination is replaced by the shared empty image, so every later mDestImage call has
    // an object to call.
    mDestImage = theDestImage != nullptr ? theDestImage : &gEmptyImage;
    // Must follow the mDestImage assignment, because WholeDestRect reads the destination's size.
    mClipRect = WholeDestRect();
    mColor = Color();
    mIs3D = theDestImage != nullptr && DrawnBy3D(theDestImage);
}

// Copies only the GraphicsState fields. The new context's mStateStack starts empty.
Graphics::Graphics(const Graphics& theGraphics) : GraphicsState()
{
    CopyFrom(&theGraphics);
}

Graphics::~Graphics() = default;

Graphics* Graphics::Create(const Graphics& theGraphics)
{
    // Nothrow new gives null instead of throwing when allocation fails.
    return new (std::nothrow) Graphics(theGraphics);
}

void Graphics::PushState()
{
    // Slices this context down to its state record, so the saved copy carries no stack of its own.
    mStateStack.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState()
{
    // An unmatched pop leaves the current state unchanged.
    if (mStateStack.empty())
        return;
    // Copies before pop_back, because the reference from back() is no longer valid after the pop.
    CopyFrom(&mStateStack.back());
    mStateStack.pop_back();
}

void Graphics::SetColor(const Color& theColor)
{
    mColor = theColor;
}

const Color& Graphics::ImageColor() const
{
    return mColorizeImages ? mColor : Color::White;
}

Rect Graphics::WholeDestRect() const
{
    return Rect(0, 0, mDestImage->GetWidth(), mDestImage->GetHeight());
}

void Graphics::Translate(int theTransX, int theTransY)
{
    // Translations accumulate in float, so nested Translate calls add up.
    mTransX += static_cast<float>(theTransX);
    mTransY += static_cast<float>(theTransY);
}

void Graphics::SetScale(float theScaleX, float theScaleY, float theOrigX, float theOrigY)
{
    mScaleX = theScaleX;
    mScaleY = theScaleY;
    // The origin is stored in destination pixels, so later translations do not move it. For
    // example, a translation of (100, 50) with an origin of (10, 10) stores (110, 60).
    mScaleOrigX = mTransX + theOrigX;
    mScaleOrigY = mTransY + theOrigY;
}

void Graphics::ClearClipRect()
{
    // Ignores the translation and covers the whole destination again.
    mClipRect = WholeDestRect();
}

void Graphics::SetClipRect(int theX, int theY, int theWidth, int theHeight)
{
    // Replaces the clip outright, but is still cut to the destination, so the clip never reaches
    // outside the image.
    mClipRect = Rect(Moved(mTransX, theX), Moved(mTransY, theY), theWidth, theHeight).Intersection(WholeDestRect());
}

void Graphics::ClipRect(int theX, int theY, int theWidth, int theHeight)
{
    // Can only narrow the current clip, never widen it. The box drawing relies on this for its
    // copied contexts.
    mClipRect = mClipRect.Intersection(Rect(Moved(mTransX, theX), Moved(mTransY, theY), theWidth, theHeight));
}

void Graphics::FillRect(int theX, int theY, int theWidth, int theHeight)
{
    // A fully transparent colour draws nothing.
    if (mColor.GetAlpha() == 0)
        return;
    // The image receives the request already translated and clipped.
    Rect r = Rect(Moved(mTransX, theX), Moved(mTransY, theY), theWidth, theHeight).Intersection(mClipRect);
    mDestImage->FillRect(r, mColor, mDrawMode);
}

void Graphics::FillRectByRect(const Rect& theRect)
{
    FillRect(theRect.mX, theRect.mY, theRect.mWidth, theRect.mHeight);
}

void Graphics::DrawRect(int theX, int theY, int theWidth, int theHeight)
{
    if (mColor.GetAlpha() == 0)
        return;
    // The box is one pixel larger each way because the outline covers theWidth + 1 by theHeight +
    // 1 pixels.
    Rect whole(Moved(mTransX, theX), Moved(mTransY, theY), theWidth + 1, theHeight + 1);
    // When the clip cuts nothing from the box, the outline is drawn in one call with the caller's
    // width and height.
    if (SameRect(whole.Intersection(mClipRect), whole)) {
        mDestImage->DrawRect(Rect(whole.mX, whole.mY, theWidth, theHeight), mColor, mDrawMode);
        return;
    }
    // Otherwise the outline is drawn as four one-pixel fills, each clipped by FillRect, in
    // untranslated coordinates because FillRect translates. For width 4 and height 3 at (0, 0),
    // these are (0,0,5,1), (0,3,5,1), (0,1,1,2) and (4,1,1,2), so each corner pixel is filled
    // once.
    FillRect(theX, theY, theWidth + 1, 1);
    FillRect(theX, theY + theHeight, theWidth + 1, 1);
    FillRect(theX, theY + 1, 1, theHeight - 1);
    FillRect(theX + theWidth, theY + 1, 1, theHeight - 1);
}

bool Graphics::ClipLine(double& theStartX, double& theStartY, double& theEndX,
                        double& theEndY) const
{
    const double cx = mClipRect.mX;
    const double cy = mClipRect.mY;
    // The right and bottom edges are computed in double, so x + width cannot overflow. They are
    // exclusive edges.
    const double cr = static_cast<double>(mClipRect.mX) + mClipRect.mWidth;
    const double cb = static_cast<double>(mClipRect.mY) + mClipRect.mHeight;

    double x1 = theStartX, y1 = theStartY, x2 = theEndX, y2 = theEndY;
    // Orders the endpoints by x so that x1 is the left end. The returned start and end may
    // therefore be swapped relative to the input.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Here x1 < cx <= x2, so x2 - x1 is positive and the division is defined. The start slides
    // along the line onto the left edge.
    if (cx > x1) {
        if (cx > x2)
            return false;
        y1 += (cx - x1) * (y2 - y1) / (x2 - x1);
        x1 = cx;
    }
    // The last visible column is cr - 1. With cr = 100 and a line from (50,0) to (150,100), y2
    // becomes 100 + (99 - 150) * 100 / 100 = 49, and x2 becomes 99.
    if (x2 >= cr) {
        if (x1 >= cr)
            return false;
        y2 += (cr - 1 - x2) * (y2 - y1) / (x2 - x1);
        x2 = cr - 1;
    }

    // Reorders by y and clips against the top and bottom edges the same way. Because cy or cb lies
    // between y1 and y2, the divisors are never zero.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (cy > y1) {
        if (cy > y2)
            return false;
        x1 += (cy - y1) * (x2 - x1) / (y2 - y1);
        y1 = cy;
    }
    if (y2 >= cb) {
        if (y1 >= cb)
            return false;
        x2 += (cb - 1 - y2) * (x2 - x1) / (y2 - y1);
        y2 = cb - 1;
    }

    // The caller's values are written only when some part of the line is left.
    theStartX = x1;
    theStartY = y1;
    theEndX = x2;
    theEndY = y2;
    return true;
}

void Graphics::DrawLine(int theStartX, int theStartY, int theEndX, int theEndY)
{
    // Translated in double, without Moved's clamping.
    double x1 = static_cast<double>(theStartX) + mTransX;
    double y1 = static_cast<double>(theStartY) + mTransY;
    double x2 = static_cast<double>(theEndX) + mTransX;
    double y2 = static_cast<double>(theEndY) + mTransY;
    if (!ClipLine(x1, y1, x2, y2))
        return;
    mDestImage->DrawLine(x1, y1, x2, y2, mColor, mDrawMode);
}

void Graphics::DrawImage(Image* theImage, int theX, int theY)
{
    if (theImage == nullptr)
        return;
    // The draw watch receives the untranslated position.
    if (DrawWatch::Active())
        DrawWatch::Picture(*this, theImage, theX, theY);
    Rect whole(0, 0, theImage->GetWidth(), theImage->GetHeight());
    // The unscaled path clips in the destination and then shifts the source by the amount cut off.
    // An image at x = -3 with the clip starting at 0 gives a destination x of 0 and a source x of
    // 3.
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        int x = Moved(mTransX, theX);
        int y = Moved(mTransY, theY);
        Rect d = Rect(x, y, whole.mWidth, whole.mHeight).Intersection(mClipRect);
        if (d.mWidth > 0 && d.mHeight > 0)
            mDestImage->Blt(theImage, d.mX, d.mY,
                            Rect(Offset(d.mX, x), Offset(d.mY, y), d.mWidth, d.mHeight), ImageColor(),
                            mDrawMode);
        return;
    }
    // A scaled draw goes through the region path with the whole image as the source.
    DrawImageRegion(theImage, theX, theY, whole);
}

void Graphics::DrawImageRegion(Image* theImage, int theX, int theY, const Rect& theSrcRect)
{
    // A source that reaches outside the image draws nothing, so the blitters never read beyond the
    // image.
    if (theImage == nullptr || !SourceInside(theImage, theSrcRect))
        return;
    if (DrawWatch::Active())
        DrawWatch::Part(*this, theImage, theX, theY, theSrcRect);
    int x = Moved(mTransX, theX);
    int y = Moved(mTransY, theY);
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        Rect d = Rect(x, y, theSrcRect.mWidth, theSrcRect.mHeight).Intersection(mClipRect);
        // The source moves right and down by the amount the clip removed from the left and top.
        Rect src(theSrcRect.mX + Offset(d.mX, x), theSrcRect.mY + Offset(d.mY, y), d.mWidth, d.mHeight);
        if (d.mWidth > 0 && d.mHeight > 0)
            mDestImage->Blt(theImage, d.mX, d.mY, src, ImageColor(), mDrawMode);
        return;
    }
    // The position is scaled about the scale origin, floored, and then moved back. The size is
    // rounded up so that partly covered pixels are still drawn. With a scale of 2, an origin of
    // 100 and x = 110, the destination x is 120. With a scale of 1.5, a width of 5 becomes
    // ceil(7.5), which is 8.
    float px = static_cast<float>(static_cast<float>(x) - mScaleOrigX) * mScaleX;
    float py = static_cast<float>(static_cast<float>(y) - mScaleOrigY) * mScaleY;
    float pw = static_cast<float>(theSrcRect.mWidth) * mScaleX;
    float ph = static_cast<float>(theSrcRect.mHeight) * mScaleY;
    Rect dest(static_cast<int>(std::floor(px) + mScaleOrigX),
              static_cast<int>(std::floor(py) + mScaleOrigY), static_cast<int>(std::ceil(pw)),
              static_cast<int>(std::ceil(ph)));
    // The stretching blitter receives the clip and applies it itself.
    mDestImage->StretchBlt(theImage, dest, theSrcRect, mClipRect, ImageColor(), mDrawMode,
                           mFastStretch);
}

void Graphics::DrawImageMirror(Image* theImage, int theX, int theY, const Rect& theSrcRect)
{
    if (theImage == nullptr || !SourceInside(theImage, theSrcRect))
        return;
    int x = Moved(mTransX, theX);
    int y = Moved(mTransY, theY);
    Rect d = Rect(x, y, theSrcRect.mWidth, theSrcRect.mHeight).Intersection(mClipRect);
    // An empty result after clipping draws nothing.
    if (d.mWidth <= 0 || d.mHeight <= 0)
        return;
    // Columns cut off on the left of the destination come off the right of the source.
    Rect src(theSrcRect.mX + theSrcRect.mWidth - Offset(d.mX, x) - d.mWidth, theSrcRect.mY + Offset(d.mY, y),
             d.mWidth, d.mHeight);
    // For a source x of 0 and width 10 drawn at x = -3, clipping gives a width of 7 and an offset
    // of 3. The source x becomes 10 - 3 - 7 = 0, so the dropped columns are the source's rightmost
    // three.
    mDestImage->BltMirror(theImage, d.mX, d.mY, src, ImageColor(), mDrawMode);
}

void Graphics::DrawImageStretched(Image* theImage, int theX, int theY, int theWidth,
                                  int theHeight)
{
    if (theImage == nullptr)
        return;
    // The whole image is stretched into the translated box.
    mDestImage->StretchBlt(theImage, Rect(Moved(mTransX, theX), Moved(mTransY, theY), theWidth, theHeight),
                           Rect(0, 0, theImage->GetWidth(), theImage->GetHeight()), mClipRect,
                           ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageStretchedRegion(Image* theImage, const Rect& theDestRect,
                                        const Rect& theSrcRect)
{
    DrawImageMirrorStretched(theImage, theDestRect, theSrcRect, false);
}

void Graphics::DrawImageMirrorStretched(Image* theImage, const Rect& theDestRect,
                                        const Rect& theSrcRect, bool mirror)
{
    if (theImage == nullptr)
        return;
    Rect dest(Moved(mTransX, theDestRect.mX), Moved(mTransY, theDestRect.mY), theDestRect.mWidth,
              theDestRect.mHeight);
    // The blitters read only what lies inside the image.
    Rect src = theSrcRect.Intersection(Rect(0, 0, theImage->GetWidth(), theImage->GetHeight()));
    // The mirror flag only chooses which blitter runs; both receive the same arguments.
    if (mirror)
        mDestImage->StretchBltMirror(theImage, dest, src, mClipRect, ImageColor(), mDrawMode,
                                     mFastStretch);
    else
        mDestImage->StretchBlt(theImage, dest, src, mClipRect, ImageColor(), mDrawMode,
                               mFastStretch);
}

void Graphics::DrawImageF(Image* theImage, float theX, float theY, const Rect& theSrcRect)
{
    if (theImage == nullptr)
        return;
    // The float position keeps its fraction. The translation is added in float, and the source
    // rectangle is passed unchecked.
    mDestImage->BltF(theImage, mTransX + theX, mTransY + theY, theSrcRect, mClipRect,
                     ImageColor(), mDrawMode);
}

void Graphics::DrawImageRotated(Image* theImage, float theX, float theY, float theRotCenterX,
                                float theRotCenterY, const Rect* theSrcRect, double theRot)
{
    if (theImage == nullptr)
        return;
    // A null source means the whole image.
    Rect src = theSrcRect != nullptr ? *theSrcRect
                                     : Rect(0, 0, theImage->GetWidth(), theImage->GetHeight());
    // The rotation centre is relative to the image, so it is passed without translation.
    mDestImage->BltRotated(theImage, mTransX + theX, mTransY + theY, src, mClipRect, ImageColor(),
                           mDrawMode, theRot, theRotCenterX, theRotCenterY);
}

void Graphics::DrawImageRotatedInt(Image* theImage, int theX, int theY, int theRotCenterX,
                                   int theRotCenterY, const Rect* theSrcRect, double theRot)
{
    // Integer positions are widened to float and take the same path.
    DrawImageRotated(theImage, static_cast<float>(theX), static_cast<float>(theY),
                     static_cast<float>(theRotCenterX), static_cast<float>(theRotCenterY),
                     theSrcRect, theRot);
}

void Graphics::DrawImageMatrix(Image* theImage, const Matrix3& theMatrix, const Rect& theSrcRect,
                               float theX, float theY)
{
    if (theImage == nullptr)
        return;
    // Only the position is translated. The matrix is passed as given.
    mDestImage->BltMatrix(theImage, mTransX + theX, mTransY + theY, theMatrix, mClipRect,
                          ImageColor(), mDrawMode, theSrcRect, mLinearBlend);
}

void Graphics::DrawImageTransformed(Image* theImage, const Transform2D& theTransform,
                                    const Rect& theSrcRect, float theX, float theY, bool subPixel)
{
    if (theImage == nullptr)
        return;
    // The half sizes place the source's centre at (theX, theY).
    const float hw = static_cast<float>(theSrcRect.mWidth) * 0.5f;
    const float hh = static_cast<float>(theSrcRect.mHeight) * 0.5f;
    const Transform2D& t = theTransform;

    // The 3-D flag is read fresh from the current destination on each call.
    mIs3D = DrawnBy3D(mDestImage);
    // A transform that uses a matrix, or a sub-pixel draw on the 3-D display, always takes the
    // matrix path.
    if (t.mUsesMatrix || (mIs3D && subPixel)) {
        Transform2D matrixForm = theTransform;
        DrawImageMatrix(theImage, matrixForm.GetMatrix(), theSrcRect, theX, theY);
        return;
    }
    if (t.mHasRotation) {
        // The rotation centre is offset from the source's middle by the pre-translation. With a
        // width of 20, no pre-translation and theX = 100, cx is 10 and px is 90.5. The integer
        // path then truncates px to 90.
        float cx = hw - t.mPreTransX;
        float cy = hh - t.mPreTransY;
        float px = theX + t.mPostTransX - cx + 0.5f;
        float py = theY + t.mPostTransY - cy + 0.5f;
        // A sub-pixel draw keeps the fractions. Otherwise every value is truncated to int.
        if (subPixel)
            DrawImageRotated(theImage, px, py, cx, cy, &theSrcRect, t.mAngle);
        else
            DrawImageRotatedInt(theImage, static_cast<int>(px), static_cast<int>(py),
                                static_cast<int>(cx), static_cast<int>(cy), &theSrcRect, t.mAngle);
        return;
    }
    if (t.mHasScale) {
        // An exact horizontal flip, with scale x of -1 and scale y of 1, goes to the unscaled
        // mirror draw.
        if (t.mScaleX == -1.0f && t.mScaleY == 1.0f) {
            DrawImageMirror(theImage, static_cast<int>(theX + t.mPreTransX + t.mPostTransX - hw + 0.5f),
                            static_cast<int>(theY + t.mPreTransY + t.mPostTransY - hh + 0.5f),
                            theSrcRect);
            return;
        }
        // The box is built around the centre. With hw = 10 and a scale of 2, sw is 20, so the box
        // starts 20 left of theX + mPostTransX and is 40 wide.
        float sw = t.mScaleX * hw;
        float sh = t.mScaleY * hh;
        Rect dest(static_cast<int>(theX + t.mPostTransX - sw), static_cast<int>(theY + t.mPostTransY - sh),
                  static_cast<int>(2.0f * sw), static_cast<int>(2.0f * sh));
        // Mirroring is chosen only when the scale x is exactly -1.
        DrawImageMirrorStretched(theImage, dest, theSrcRect, t.mScaleX == -1.0f);
        return;
    }
    // With translation only, the top-left corner is the centre minus half the size, plus both
    // translations. The 0.5 rounds non-negative values when they are truncated.
    float px = theX + t.mPreTransX + t.mPostTransX - hw + 0.5f;
    float py = theY + t.mPreTransY + t.mPostTransY - hh + 0.5f;
    if (subPixel)
        DrawImageF(theImage, px, py, theSrcRect);
    else
        DrawImageRegion(theImage, static_cast<int>(px), static_cast<int>(py), theSrcRect);
}

void Graphics::DrawImageTransform(Image* theImage, const Transform2D& theTransform, float theX,
                                  float theY)
{
    if (theImage == nullptr)
        return;
    // The whole image with integer positioning. The F variant below differs only in asking for
    // sub-pixel drawing.
    DrawImageTransformed(theImage, theTransform,
                         Rect(0, 0, theImage->GetWidth(), theImage->GetHeight()), theX, theY,
                         false);
}

void Graphics::DrawImageTransformF(Image* theImage, const Transform2D& theTransform, float theX,
                                   float theY)
{
    if (theImage == nullptr)
        return;
    DrawImageTransformed(theImage, theTransform,
                         Rect(0, 0, theImage->GetWidth(), theImage->GetHeight()), theX, theY,
                         true);
}

void Graphics::DrawImageTransformRegion(Image* theImage, const Transform2D& theTransform,
                                        const Rect& theSrcRect, float theX, float theY)
{
    DrawImageTransformed(theImage, theTransform, theSrcRect, theX, theY, false);
}

void Graphics::DrawImageBox(const Rect& theDestRect, Image* theImage)
{
    if (theImage == nullptr)
        return;
    DrawImageBoxRegion(theDestRect, theImage,
                       Rect(0, 0, theImage->GetWidth(), theImage->GetHeight()));
}

void Graphics::DrawImageBoxRegion(const Rect& theDestRect, Image* theImage,
                                  const Rect& theSrcRect)
{
    // An empty source draws nothing.
    if (theImage == nullptr || theSrcRect.mWidth < 1 || theSrcRect.mHeight < 1)
        return;
    const Rect& d = theDestRect;
    const Rect& s = theSrcRect;
    // The source is cut into thirds. Corners are cw by ch, and the middle keeps the remainder. A
    // width of 10 gives cw = 3 and mw = 4. Because mw is at least 1 whenever the width is at least
    // 1, tiles never divides by zero.
    const int cw = s.mWidth / 3;
    const int ch = s.mHeight / 3;
    const int mw = s.mWidth - 2 * cw;
    const int mh = s.mHeight - 2 * ch;
    // Rounds the division up and gives 0 for a non-positive length. A length of 10 with tiles of 4
    // gives 3.
    auto tiles = [](int length, int tile) { return length > 0 ? (length + tile - 1) / tile : 0; };

    // Corners, with this context's own clip.
    DrawImageRegion(theImage, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    // The corners use this context's clip unchanged, so they can overlap the edges when the box is
    // smaller than two corners.
    DrawImageRegion(theImage, d.mX + d.mWidth - cw, d.mY, Rect(s.mX + s.mWidth - cw, s.mY, cw, ch));
    DrawImageRegion(theImage, d.mX, d.mY + d.mHeight - ch,
                    Rect(s.mX, s.mY + s.mHeight - ch, cw, ch));
    DrawImageRegion(theImage, d.mX + d.mWidth - cw, d.mY + d.mHeight - ch,
                    Rect(s.mX + s.mWidth - cw, s.mY + s.mHeight - ch, cw, ch));

    // Top and bottom edges.
    {
        // A copy keeps the translation but receives its own narrower clip, so the last tile's
        // overhang is trimmed and this context's clip stays as it was.
        Graphics g(*this);
        g.ClipRect(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
        int n = tiles(d.mWidth - 2 * cw, mw);
        for (int i = 0; i < n; ++i) {
            int x = d.mX + cw + i * mw;
            g.DrawImageRegion(theImage, x, d.mY, Rect(s.mX + cw, s.mY, mw, ch));
            g.DrawImageRegion(theImage, x, d.mY + d.mHeight - ch,
                              Rect(s.mX + cw, s.mY + s.mHeight - ch, mw, ch));
        }
    }
    // Left and right edges.
    {
        Graphics g(*this);
        g.ClipRect(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
        // The side edges are tiled down the height between the corners, clipped the same way.
        int n = tiles(d.mHeight - 2 * ch, mh);
        for (int i = 0; i < n; ++i) {
            int y = d.mY + ch + i * mh;
            g.DrawImageRegion(theImage, d.mX, y, Rect(s.mX, s.mY + ch, cw, mh));
            g.DrawImageRegion(theImage, d.mX + d.mWidth - cw, y,
                              Rect(s.mX + s.mWidth - cw, s.mY + ch, cw, mh));
        }
    }
    // Centre, column by column.
    {
        Graphics g(*this);
        // The centre is clipped to the inner box, and both tile counts reuse the edge sizes.
        g.ClipRect(d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
        int nx = tiles(d.mWidth - 2 * cw, mw);
        int ny = tiles(d.mHeight - 2 * ch, mh);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                g.DrawImageRegion(theImage, d.mX + cw + i * mw, d.mY + ch + j * mh,
                                  Rect(s.mX + cw, s.mY + ch, mw, mh));
    }
}

void Graphics::DrawImageCel(Image* theImage, int theX, int theY, int theCel)
{
    // The column count must be positive, because the cel number is divided by it.
    if (theImage == nullptr || theImage->mNumCols <= 0)
        return;
    // With 4 columns, cel 6 is column 2, row 1. A negative cel gives a negative column, which
    // DrawImageCelAt rejects.
    DrawImageCelAt(theImage, theX, theY, theCel % theImage->mNumCols,
                   theCel / theImage->mNumCols);
}

void Graphics::DrawImageCelAt(Image* theImage, int theX, int theY, int theColumn, int theRow)
{
    if (theImage == nullptr || theColumn < 0 || theColumn >= theImage->mNumCols || theRow < 0 ||
        theRow >= theImage->mNumRows)
        return;
    int cw = theImage->GetCelWidth();
    int ch = theImage->GetCelHeight();
    // A cel lying outside the image is dropped by DrawImageRegion's source check.
    DrawImageRegion(theImage, theX, theY, Rect(theColumn * cw, theRow * ch, cw, ch));
}

void Graphics::DrawImageAnim(Image* theImage, int theX, int theY, int theTime)
{
    if (theImage == nullptr)
        return;
    // The image maps the time to a cel number, which is then split into column and row.
    DrawImageCel(theImage, theX, theY, theImage->GetAnimCel(theTime));
}

void Graphics::DrawRotatedAwardImage(Image* theImage, double theRot)
{
    if (theImage == nullptr)
        return;
    // The centre uses integer halves, so an odd width loses half a pixel.
    DrawImageRotated(theImage, -350.0f, -350.0f, static_cast<float>(theImage->GetWidth() / 2),
                     static_cast<float>(theImage->GetHeight() / 2), nullptr, theRot);
}

} // namespace Quor
