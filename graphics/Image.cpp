// Image base class: cel geometry, animation timing and the drawing operations that can be
// expressed through FillRect.
#include "graphics/Image.h"

#include <algorithm>

namespace Quor {

Image gEmptyImage;

// ---------------------------------------------------------------------------------------------
// ImageAnimation

void ImageAnimation::SetFrameDelay(int theFrame, int theDelay)
{
    // Negative frame indices are ignored, so the delay table never gets a slot below zero.
    if (theFrame < 0)
        return;
    // Growing pads the new slots with 0. SetUp later replaces every delay of 0 or less with
    // mFrameDelay, so only the frames set explicitly keep their own timing.
    if (static_cast<int>(mPerFrameDelay.size()) <= theFrame)
        mPerFrameDelay.resize(static_cast<size_t>(theFrame) + 1, 0);
    mPerFrameDelay[static_cast<size_t>(theFrame)] = theDelay;
}

// Fills in the derived fields once the type and the tables are set. For example, a ping-pong
// animation of 4 cels builds the frame map 0,1,2,3,2,1, so mNumCels becomes 6 frames.
void ImageAnimation::SetUp(int theNumCels, int theBeginDelay, int theEndDelay)
{
    // The cel count is never below 1 and the uniform delay is never below 1, so the division in
    // GetFrame cannot divide by zero.
    mNumCels = theNumCels > 0 ? theNumCels : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;

    if (mAnimType == AnimType_PingPong && theNumCels > 1) {
        mFrameMap.clear();
        for (int i = 0; i < theNumCels; i++)
            mFrameMap.push_back(i);
        // The walk back omits both ends, so the first and last cel are not shown twice in a row
        // when the cycle repeats.
        for (int i = theNumCels - 2; i >= 1; i--)
            mFrameMap.push_back(i);
    }
    // A non-empty frame map, whether built here or filled in before the call, decides how many
    // frames one cycle has.
    if (!mFrameMap.empty())
        mNumCels = static_cast<int>(mFrameMap.size());

    if (theBeginDelay > 0)
        SetFrameDelay(0, theBeginDelay);
    // The end delay goes to the last frame of the cycle. With a frame map, that is the last map
    // entry, not the last cel.
    if (theEndDelay > 0)
        SetFrameDelay(mNumCels - 1, theEndDelay);

    if (!mPerFrameDelay.empty()) {
        // The delays are cut or padded to exactly one per frame. For example, {100} with 3 frames
        // and mFrameDelay 50 becomes {100,50,50}, for a total of 200.
        mPerFrameDelay.resize(static_cast<size_t>(mNumCels), 0);
        long long aTotal = 0;
        for (int& aDelay : mPerFrameDelay) {
            if (aDelay <= 0)
                aDelay = mFrameDelay;
            aTotal += aDelay;
        }
        // The sum runs in 64 bits and is capped at the int maximum, so long tables cannot wrap the
        // cycle length negative.
        mTotalAnimTime = static_cast<int>(std::min<long long>(aTotal, 0x7FFFFFFF));
    } else {
        mTotalAnimTime = static_cast<int>(
            std::min<long long>(static_cast<long long>(mNumCels) * mFrameDelay, 0x7FFFFFFF));
    }
}

int ImageAnimation::GetFrame(int theTime) const
{
    int aFrame;
    // A play-once animation that has run past its cycle stays on its last frame, mapped through
    // the frame map if there is one.
    if (mAnimType == AnimType_Once && theTime >= mTotalAnimTime) {
        if (!mFrameMap.empty())
            return mFrameMap.back();
        aFrame = mNumCels - 1;
        return aFrame > 0 ? aFrame : 0;
    }

    // A record that was never set up has no cycle length; it shows its first cel.
    if (mTotalAnimTime <= 0)
        return 0;

    // Time wraps into one cycle. Negative times are shifted up, so -30 with a cycle of 200 gives
    // 170.
    int aTime = theTime % mTotalAnimTime;
    if (aTime < 0)
        aTime += mTotalAnimTime;

    if (!mPerFrameDelay.empty()) {
        int aCount = std::min(mNumCels, static_cast<int>(mPerFrameDelay.size()));
        aFrame = mNumCels - 1;
        // Subtracts each frame's delay until the time goes negative. With delays {100,50,50} and
        // time 120, the time drops to 20 and then to -30, which gives frame 1.
        for (int i = 0; i < aCount; i++) {
            aTime -= mPerFrameDelay[static_cast<size_t>(i)];
            if (aTime < 0) {
                aFrame = i;
                break;
            }
        }
    } else {
        int aDelay = mFrameDelay > 0 ? mFrameDelay : 1;
        int aNumCels = mNumCels > 0 ? mNumCels : 1;
        // With a uniform delay, time 130, a delay of 50 and 3 cels give (130/50)%3 = 2.
        aFrame = (aTime / aDelay) % aNumCels;
    }
    if (aFrame < 0)
        aFrame = 0;

    // Frame indices are translated to cel indices, and an index past the map falls back to its
    // last entry.
    if (!mFrameMap.empty()) {
        if (aFrame >= static_cast<int>(mFrameMap.size()))
            aFrame = static_cast<int>(mFrameMap.size()) - 1;
        return mFrameMap[static_cast<size_t>(aFrame)];
    }
    return aFrame;
}

// ---------------------------------------------------------------------------------------------
// Image

Image::Image() = default;

// Each image gets its own ImageAnimation, so both destructors can delete theirs without freeing
// the same record twice.
Image::Image(const Image& theImage)
    : mDrawn(false),
      mWidth(theImage.mWidth),
      mHeight(theImage.mHeight),
      mNumRows(theImage.mNumRows),
      mNumCols(theImage.mNumCols),
      mAnimInfo(theImage.mAnimInfo != nullptr ? new ImageAnimation(*theImage.mAnimInfo) : nullptr)
{
}

Image::~Image()
{
    delete mAnimInfo;
}

bool Image::PolyFill(const Point*, int, const Rect*, const Color&, int, int, int, int)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& theRect, const Color& theColor, int theDrawMode)
{
    // The outline is drawn as four one-pixel strips. For the rect (0,0,10,5), the top and bottom
    // rows span x 0..10 at y 0 and y 5, and the sides cover y 1..4, so the outline is width+1 by
    // height+1 pixels.
    FillRect(Rect(theRect.mX, theRect.mY, theRect.mWidth + 1, 1), theColor, theDrawMode);
    FillRect(Rect(theRect.mX, theRect.mY + theRect.mHeight, theRect.mWidth + 1, 1), theColor,
             theDrawMode);
    FillRect(Rect(theRect.mX, theRect.mY + 1, 1, theRect.mHeight - 1), theColor, theDrawMode);
    FillRect(Rect(theRect.mX + theRect.mWidth, theRect.mY + 1, 1, theRect.mHeight - 1), theColor,
             theDrawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

void Image::FillScanLines(Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode)
{
    // Each span becomes a rectangle one pixel high, so a subclass that only implements FillRect
    // still gets scan-line fills.
    for (int i = 0; i < theSpanCount; i++)
        FillRect(Rect(theSpans[i].mX, theSpans[i].mY, theSpans[i].mWidth, 1), theColor,
                 theDrawMode);
}

void Image::FillScanLinesWithCoverage(Span*, int, const Color&, int, const uint8_t*, int, int, int,
                                      int)
{
}

void Image::Blt(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double,
                       float, float)
{
}

void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BltMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int,
                      const Rect&, bool)
{
}

void Image::BltTriangles(Image*, const TriVertex[][3], int, const Rect&, const Color&, int, float,
                         float, bool)
{
}

void Image::BltMirror(Image*, int, int, const Rect&, const Color&, int) {}

void Image::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool)
{
}

bool Image::ReadPixels(const Rect&, std::vector<uint32_t>&)
{
    return false;
}

int Image::GetCelWidth() const
{
    // For example, an image 256 wide with 4 columns has cels 64 wide.
    return mNumCols > 0 ? mWidth / mNumCols : mWidth;
}

int Image::GetCelHeight() const
{
    return mNumRows > 0 ? mHeight / mNumRows : mHeight;
}

int Image::GetAnimCel(int theTime) const
{
    if (mAnimInfo == nullptr)
        return 0;
    return mAnimInfo->GetFrame(theTime);
}

Rect Image::GetAnimCelRect(int theTime) const
{
    int aCel = GetAnimCel(theTime);
    int aCelWidth = GetCelWidth();
    int aCelHeight = GetCelHeight();
    // With more than one column, cels run left to right at full image height. Otherwise they are
    // stacked top to bottom at full width, so cel 2 of 64-pixel cels starts at x 128 or y 128.
    if (mNumCols > 1)
        return Rect(aCel * aCelWidth, 0, aCelWidth, mHeight);
    return Rect(0, aCel * aCelHeight, mWidth, aCelHeight);
}

void Image::CopyAttributes(const Image* theImage)
{
    if (theImage == this)
        return;
    mNumRows = theImage->mNumRows;
    mNumCols = theImage->mNumCols;
    // The copy is made before the old record is deleted, so the image keeps a valid pointer at
    // every step.
    ImageAnimation* aCopy =
        theImage->mAnimInfo != nullptr ? new ImageAnimation(*theImage->mAnimInfo) : nullptr;
    delete mAnimInfo;
    mAnimInfo = aCopy;
}

} // namespace Quor
