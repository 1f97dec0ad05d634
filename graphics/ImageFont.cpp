// The bitmap font: choosing and scaling the layers, widths with kerning and spacing, and the
// layered drawing through the program-wide render command pool and order buckets.
#include "graphics/ImageFont.h"

#include "graphics/Rect.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

#include "app/Common.h"
#include "app/QuorAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace Quor {

namespace {

// One glyph of one layer waiting to be drawn.
struct RenderCommand {
    // Null when a layer's scaled image could not be copied; such commands are queued but not
    // drawn.
    Image* mImage;
    int mDestX;
    int mDestY;
    Rect mSrcRect;
    int mMode;
    Color mColor;
    // Index into the pool, linking the commands of one order bucket in the order they were queued.
    int mNext; // next command of the same order bucket, -1 at the end
};

constexpr size_t kPoolSize = 4096;
// 2^24 = 16,777,216 pixels: the product of strip width and height may not exceed this.
constexpr int64_t kMaxStripPixels = int64_t(1) << 24; // the largest scaled glyph strip

// The program-wide pool and buckets, used under the program-wide font lock. The pool starts at
// 4096 commands and grows (once, before queueing) when a string needs more, so that no glyph
// of a long string is dropped.
struct RenderState {
    // A recursive lock lets the same thread lock it again while it already holds it.
    std::recursive_mutex mLock;
    std::vector<RenderCommand> mPool;
    // Head and tail command index of each of the 256 draw-order buckets, with -1 for an empty
    // bucket. Both are reset at the start of every draw.
    int mHead[256];
    int mTail[256];
    RenderState() { mPool.resize(kPoolSize); }
};

RenderState& GetRenderState()
{
    static RenderState* aState = new RenderState(); // lives for the program's lifetime
    return *aState;
}

// Toward zero, saturating at the int range; NaN gives 0.
int Trunc(double theValue)
{
    // A NaN compares unequal to itself, so this test catches it before the cast.
    if (!(theValue == theValue))
        return 0;
    if (theValue >= 2147483647.0)
        return INT_MAX;
    if (theValue <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(theValue);
}

int Channel(int theMult, int theColor, int theAdd)
{
    // The colour is scaled by theMult/255 and then offset. For example, mult 255, colour 128 and
    // add 10 give 138, and any result of 255 or more is capped at 255.
    int64_t v = int64_t(theMult) * theColor / 255 + theAdd;
    return v >= 255 ? 255 : ClampToInt(v);
}

} // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& theActiveFontLayer)
    : mBaseFontLayer(theActiveFontLayer.mBaseFontLayer),
      mScaledImage(theActiveFontLayer.mScaledImage),
      mOwnsImage(theActiveFontLayer.mOwnsImage)
{
    // The rectangles are copied as they are, while an owned image is duplicated below so each
    // layer deletes only its own copy.
    std::copy(std::begin(theActiveFontLayer.mScaledCharImageRects),
              std::end(theActiveFontLayer.mScaledCharImageRects), mScaledCharImageRects);
    if (mOwnsImage && mScaledImage != nullptr) {
        Image* aCopy = nullptr;
#ifdef QUOR_HAVE_DISPLAY_IMAGE
        if (QuorAppBase* anApp = mBaseFontLayer->mFontData->mApp)
            aCopy = anApp->CopyImage(mScaledImage);
#endif
        // If the app cannot copy the image, only a MemoryImage can be duplicated. Otherwise the
        // copy has no image and owns nothing.
        if (aCopy == nullptr)
            if (auto* aMemoryImage = dynamic_cast<MemoryImage*>(mScaledImage))
                aCopy = new MemoryImage(*aMemoryImage);
        mScaledImage = aCopy;
        mOwnsImage = aCopy != nullptr;
    }
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (mOwnsImage)
        delete mScaledImage;
}

ImageFont::ImageFont(QuorAppBase* theApp, const std::string& theFontDescFileName)
    : mFontData(new FontData())
{
    // The reference taken here is given back by Release in the destructor, and copies of the font
    // share the same FontData.
    mFontData->AddRef();
    mFontData->Load(theApp, theFontDescFileName);
    mPointSize = mFontData->mDefaultPointSize;
    BuildActiveLayers();
    // The layers were just built for the default point size, so the first Prepare has nothing to
    // do.
    mActiveListValid = true;
}

ImageFont::ImageFont(Image* theFontImage, const std::string& theWidthFileName)
    : mFontData(new FontData())
{
    mFontData->AddRef();
    mFontData->LoadImageWidthFont(theFontImage, theWidthFileName);
    mPointSize = mFontData->mDefaultPointSize;
    BuildActiveLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(const ImageFont& theImageFont)
    : Font(theImageFont),
      mFontData(theImageFont.mFontData),
      mPointSize(theImageFont.mPointSize),
      mTagVector(theImageFont.mTagVector),
      mActiveListValid(theImageFont.mActiveListValid),
      mScale(theImageFont.mScale)
{
    mFontData->AddRef();
    // The layers point into the shared FontData, so they stay valid for the copy. An invalid list
    // is left empty and rebuilt by Prepare on first use.
    if (mActiveListValid)
        for (const ActiveFontLayer& aLayer : theImageFont.mActiveLayerList)
            mActiveLayerList.emplace_back(aLayer);
}

ImageFont::~ImageFont()
{
    // The layers, including owned scaled images, are destroyed while this font still holds its
    // FontData reference.
    mActiveLayerList.clear();
    mFontData->Release();
}

Font* ImageFont::Duplicate()
{
    return new ImageFont(*this);
}

double ImageFont::LayerRatio(const FontLayer& theLayer, bool* unscaled) const
{
    *unscaled = mScale == 1.0 && (theLayer.mPointSize == 0 || theLayer.mPointSize == mPointSize);
    if (*unscaled)
        return 1.0;
    if (theLayer.mPointSize != 0)
        return mPointSize * mScale / theLayer.mPointSize;
    // A layer with point size 0 follows only the font scale.
    return mScale;
}

void ImageFont::BuildActiveLayers()
{
    if (!mFontData->mInitialized)
        return;
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    bool first = true;

    for (FontLayer& aLayer : mFontData->mFontLayerList) {
        if (mPointSize < aLayer.mMinPointSize)
            continue;
        // A maximum point size of -1 means the layer has no upper bound.
        if (mPointSize > aLayer.mMaxPointSize && aLayer.mMaxPointSize != -1)
            continue;
        auto HasAll = [&](const StringVector& theTags) {
            for (const std::string& aTag : theTags)
                if (std::find(mTagVector.begin(), mTagVector.end(), aTag) == mTagVector.end())
                    return false;
            return true;
        };
        auto HasAny = [&](const StringVector& theTags) {
            for (const std::string& aTag : theTags)
                if (std::find(mTagVector.begin(), mTagVector.end(), aTag) != mTagVector.end())
                    return true;
            return false;
        };
        // A layer is used only if every required tag is set and no excluded tag is set. Tags are
        // compared as stored, and AddTag stores them in upper case.
        if (!HasAll(aLayer.mRequiredTags) || HasAny(aLayer.mExcludedTags))
            continue;

        bool unscaled = false;
        const double r = LayerRatio(aLayer, &unscaled);
        mActiveLayerList.emplace_back();
        ActiveFontLayer& anActive = mActiveLayerList.back();
        // The pointer goes into mFontData's layer list, so that list must not change while active
        // layers exist.
        anActive.mBaseFontLayer = &aLayer;

        if (unscaled) {
            anActive.mScaledImage = aLayer.mImage.GetImage();
            anActive.mOwnsImage = false;
            for (int c = 0; c < 256; c++)
                anActive.mScaledCharImageRects[c] = aLayer.mCharData[c].mImageRect;
        } else {
            auto* aStrip = new MemoryImage(mFontData->mApp);
            int64_t aTotalWidth = 0;
            int aMaxHeight = 0;
            for (int c = 0; c < 256; c++) {
                const Rect& aRect = aLayer.mCharData[c].mImageRect;
                int w = std::max<int>(0, FontMetric(aRect.mWidth * r));
                int h = std::max<int>(0, FontMetric(aRect.mHeight * r));
                // The scaled glyphs sit side by side in one row. Widths of 10 and 6 at ratio 1.5
                // become 15 and 9, placed at x 0 and x 15.
                anActive.mScaledCharImageRects[c] = Rect(ClampToInt(aTotalWidth), 0, w, h);
                aTotalWidth += w;
                aMaxHeight = std::max(aMaxHeight, h);
            }
            // A ratio no screen could show would make a strip larger than memory: such a layer
            // keeps its advances but draws no glyphs.
            if (aTotalWidth * aMaxHeight > kMaxStripPixels) {
                std::fill(std::begin(anActive.mScaledCharImageRects),
                          std::end(anActive.mScaledCharImageRects), Rect());
                aTotalWidth = aMaxHeight = 0;
            }
            // The strip is made even when empty, so every scaled layer owns an image.
            aStrip->Create(ClampToInt(aTotalWidth), aMaxHeight);
            if (Image* aSource = aLayer.mImage.GetImage()) {
                Graphics aGraphics(aStrip);
                for (int c = 0; c < 256; c++) {
                    const Rect& aDest = anActive.mScaledCharImageRects[c];
                    if (aDest.mWidth > 0 && aDest.mHeight > 0)
                        aGraphics.DrawImageStretchedRegion(aSource, aDest,
                                                           aLayer.mCharData[c].mImageRect);
                }
            }
            // Runs after all glyphs are drawn, since the strip is final only then.
            aStrip->Palletize();
            anActive.mScaledImage = aStrip;
            anActive.mOwnsImage = true;
        }

        int aLayerHeight = aLayer.mHeight != 0 ? aLayer.mHeight : aLayer.mDefaultHeight;
        // Ascent and height are the largest over all active layers, and line spacing offset
        // likewise.
        mAscent = std::max<int>(mAscent, FontMetric(aLayer.mAscent * r));
        mHeight = std::max<int>(mHeight, FontMetric(aLayerHeight * r));
        const int aPadding = FontMetric(aLayer.mAscentPadding * r);
        const int aLineSpacingOffset = FontMetric(aLayer.mLineSpacingOffset * r);
        // The first layer seeds padding and spacing, so a starting value of 0 cannot win the
        // minimum.
        if (first) {
            mAscentPadding = aPadding;
            mLineSpacingOffset = aLineSpacingOffset;
            first = false;
        } else {
            mAscentPadding = std::min<int>(mAscentPadding, aPadding);
            mLineSpacingOffset = std::max<int>(mLineSpacingOffset, aLineSpacingOffset);
        }
    }
}

void ImageFont::Prepare()
{
    // Point size, scale and tag changes only mark the list invalid. The rebuild happens here, just
    // before the next width or drawing call.
    if (!mActiveListValid) {
        BuildActiveLayers();
        mActiveListValid = true;
    }
}

int ImageFont::CharWidthKern(char theChar, char thePrevChar)
{
    Prepare();
    // The character map translates the raw byte to the glyph slot used in each layer's tables.
    const uint8_t c = mFontData->mCharMap[static_cast<uint8_t>(theChar)];
    const uint8_t p = thePrevChar != 0 ? mFontData->mCharMap[static_cast<uint8_t>(thePrevChar)] : 0;
    int64_t aMax = INT64_MIN;
    for (const ActiveFontLayer& anActive : mActiveLayerList) {
        const FontLayer& aLayer = *anActive.mBaseFontLayer;
        bool unscaled = false;
        const double r = LayerRatio(aLayer, &unscaled);
        int64_t anAdvance = Trunc(aLayer.mCharData[c].mWidth * r);
        int64_t aKern = 0;
        if (thePrevChar != 0)
            aKern = Trunc((double(aLayer.mCharData[p].mKerningOffsets[c]) + aLayer.mSpacing) * r);
        aMax = std::max<int64_t>(aMax, FontMetric(anAdvance + aKern));
    }
    // The widest layer decides the width, and a font with no active layers gives 0.
    return aMax == INT64_MIN ? 0 : ClampToInt(aMax);
}

int ImageFont::CharWidth(char theChar)
{
    return CharWidthKern(theChar, 0);
}

int ImageFont::StringWidth(const std::string& theString)
{
    int64_t aWidth = 0;
    char aPrev = 0;
    for (char c : theString) {
        // The width is summed in 64 bits and passed through ClampToInt once at the end.
        aWidth += CharWidthKern(c, aPrev);
        aPrev = c;
    }
    return ClampToInt(aWidth);
}

void ImageFont::DrawString(Graphics* g, int theX, int theY, const std::string& theString,
                           const Color& theColor, const Rect& theClipRect)
{
    DrawStringLayered(g, theX, theY, theString, theColor, theClipRect, nullptr, nullptr);
}

void ImageFont::DrawStringLayered(Graphics* g, int theX, int theY, const std::string& theString,
                                  const Color& theColor, const Rect& theClipRect,
                                  std::vector<Rect>* theDrawnAreas, int* theWidth)
{
    (void)theClipRect;
    RenderState& aState = GetRenderState();
    std::lock_guard<std::recursive_mutex> aGuard(aState.mLock);
    // The buckets are reset for every call, and the pool is reused from index 0, so commands never
    // carry over between strings.
    std::fill(std::begin(aState.mHead), std::end(aState.mHead), -1);
    std::fill(std::begin(aState.mTail), std::end(aState.mTail), -1);
    size_t aPoolUsed = 0;
    if (theDrawnAreas != nullptr)
        theDrawnAreas->clear();

    if (!mFontData->mInitialized) {
        if (theWidth != nullptr)
            *theWidth = 0;
        return;
    }

    Prepare();
    const bool aColorizeImages = g->GetColorizeImages();
    // Colorizing is turned on so each command's colour tints its glyph. The caller's setting is
    // restored at the end.
    g->SetColorizeImages(true);

    const size_t aNeeded = theString.size() * mActiveLayerList.size();
    // One command per character per layer is reserved before queueing, so the pool never runs out
    // midway.
    if (aState.mPool.size() < aNeeded)
        aState.mPool.resize(aNeeded);

    const uint8_t* aMap = mFontData->mCharMap;
    int64_t aPen = theX;
    for (size_t i = 0; i < theString.size(); i++) {
        const uint8_t c = aMap[static_cast<uint8_t>(theString[i])];
        // Kerning uses the next character's glyph slot. At the last character n is 0 and no
        // kerning is added.
        const uint8_t n = i + 1 < theString.size() ? aMap[static_cast<uint8_t>(theString[i + 1])] : 0;
        int64_t aNextPen = aPen;
        bool any = false;
        for (const ActiveFontLayer& anActive : mActiveLayerList) {
            const FontLayer& aLayer = *anActive.mBaseFontLayer;
            const CharData& aChar = aLayer.mCharData[c];
            bool unscaled = false;
            const double r = LayerRatio(aLayer, &unscaled);
            int64_t aDrawX, aDrawY, anAdvance, aKern = 0;
            if (unscaled) {
                aDrawX = aPen + aChar.mOffsetX + aLayer.mOffsetX;
                // theY is the baseline: the glyph top is raised by the layer ascent and moved by
                // the character and layer offsets.
                aDrawY = int64_t(theY) + aChar.mOffsetY - aLayer.mAscent + aLayer.mOffsetY;
                anAdvance = aChar.mWidth;
                if (n != 0)
                    aKern = int64_t(aChar.mKerningOffsets[n]) + aLayer.mSpacing;
            } else {
                aDrawX = aPen + Trunc((double(aChar.mOffsetX) + aLayer.mOffsetX) * r);
                // The scaled form applies the same offsets, truncating their sum after multiplying
                // by the ratio.
                aDrawY = theY - int64_t(Trunc(
                                    (double(aLayer.mAscent) - aChar.mOffsetY - aLayer.mOffsetY) * r));
                anAdvance = Trunc(aChar.mWidth * r);
                if (n != 0)
                    aKern = Trunc((double(aChar.mKerningOffsets[n]) + aLayer.mSpacing) * r);
            }
            if (aPoolUsed >= aState.mPool.size())
                break;

            const Color aColor(Channel(aLayer.mColorMult.mRed, theColor.mRed, aLayer.mColorAdd.mRed),
                               Channel(aLayer.mColorMult.mGreen, theColor.mGreen,
                                       aLayer.mColorAdd.mGreen),
                               Channel(aLayer.mColorMult.mBlue, theColor.mBlue,
                                       aLayer.mColorAdd.mBlue),
                               Channel(aLayer.mColorMult.mAlpha, theColor.mAlpha,
                                       aLayer.mColorAdd.mAlpha));
            // The character order and layer order are shifted by 128 and clamped to 0..255. Order
            // 0 with base order 2 goes to bucket 130.
            const int anOrder = static_cast<int>(
                std::clamp<int64_t>(int64_t(aChar.mOrder) + aLayer.mBaseOrder + 128, 0, 255));
            const Rect& aSrc = anActive.mScaledCharImageRects[c];
            const int anIndex = static_cast<int>(aPoolUsed++);
            aState.mPool[anIndex] = RenderCommand{anActive.mScaledImage, ClampToInt(aDrawX),
                                                  ClampToInt(aDrawY), aSrc, aLayer.mDrawMode, aColor,
                                                  -1};
            // Appending at the tail keeps string order, and then layer order, within a bucket.
            if (aState.mTail[anOrder] == -1)
                aState.mHead[anOrder] = anIndex;
            else
                aState.mPool[aState.mTail[anOrder]].mNext = anIndex;
            aState.mTail[anOrder] = anIndex;

            if (theDrawnAreas != nullptr)
                theDrawnAreas->push_back(Rect(ClampToInt(aDrawX), ClampToInt(aDrawY), aSrc.mWidth, aSrc.mHeight));
            // The step is bounded as CharWidthKern bounds it, so widths and drawing agree.
            const int64_t aStep = FontMetric(anAdvance + aKern);
            // The first layer sets the next pen position and later layers can only push it
            // further, so the pen moves by the largest step.
            aNextPen = any ? std::max(aNextPen, aPen + aStep) : aPen + aStep;
            any = true;
        }
        aPen = aNextPen;
    }
    if (theWidth != nullptr)
        *theWidth = ClampToInt(aPen - theX);

    const Color anOrigColor = g->GetColor();
    // Lower buckets are drawn first, so higher orders appear on top regardless of character or
    // layer position.
    for (int anOrder = 0; anOrder < 256; anOrder++) {
        for (int anIndex = aState.mHead[anOrder]; anIndex != -1;
             anIndex = aState.mPool[anIndex].mNext) {
            const RenderCommand& aCmd = aState.mPool[anIndex];
            const int anOrigMode = g->GetDrawMode();
            // A draw mode of -1 keeps the current mode. The mode is restored after each command,
            // so one layer's mode never leaks into the next.
            if (aCmd.mMode != -1)
                g->SetDrawMode(aCmd.mMode);
            g->SetColor(aCmd.mColor);
            if (aCmd.mImage != nullptr)
                g->DrawImageRegion(aCmd.mImage, aCmd.mDestX, aCmd.mDestY, aCmd.mSrcRect);
            g->SetDrawMode(anOrigMode);
        }
    }
    g->SetColor(anOrigColor);
    g->SetColorizeImages(aColorizeImages);
}

void ImageFont::SetPointSize(int thePointSize)
{
    mPointSize = thePointSize;
    // Only marks the layers stale; Prepare rebuilds them on the next use.
    mActiveListValid = false;
}

int ImageFont::GetPointSize()
{
    return mPointSize;
}

void ImageFont::SetScale(double theScale)
{
    mScale = theScale;
    mActiveListValid = false;
}

int ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

bool ImageFont::AddTag(const std::string& theTagName)
{
    if (HasTag(theTagName))
        return false;
    // Tags are stored in upper case, and HasTag upper-cases its argument, so checks ignore case.
    mTagVector.push_back(StringToUpper(theTagName));
    mActiveListValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& theTagName)
{
    auto it = std::find(mTagVector.begin(), mTagVector.end(), StringToUpper(theTagName));
    if (it == mTagVector.end())
        return false;
    mTagVector.erase(it);
    mActiveListValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& theTagName)
{
    return std::find(mTagVector.begin(), mTagVector.end(), StringToUpper(theTagName)) !=
           mTagVector.end();
}

std::string ImageFont::GetDefine(const std::string& theName)
{
    DataElement* aValue = mFontData->GetDefine(theName);
    // An unknown define gives an empty string.
    return aValue != nullptr ? mFontData->DataElementToString(aValue) : std::string();
}

} // namespace Quor
