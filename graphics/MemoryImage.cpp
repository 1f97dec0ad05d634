// Memory image: the pixel store, the palette form, the derived NativeAlpha, RLAlpha and
// RLAdditive data, the change count and the alpha flags. The drawing operations live in
// MemoryImageDraw.cpp.
#include "graphics/MemoryImage.h"

#include "graphics/ExactPalette.h"
#include "graphics/MemoryImageHost.h"
#include "graphics/PixelRows.h"
#include "platform/NoFuzzCoverage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace Quor {

namespace {

// Returns 0 when either side is zero or negative, so every caller's allocation and copy size
// collapses to nothing for an empty or malformed size. The product is formed in size_t, not int.
size_t PixelCount(int theWidth, int theHeight)
{
    if (theWidth <= 0 || theHeight <= 0)
        return 0;
    return static_cast<size_t>(theWidth) * static_cast<size_t>(theHeight);
}

// Nulls the pointer after delete[], so a second call is harmless and later null tests in this file
// see the array as gone.
template <typename T>
void FreeArray(T*& thePointer)
{
    delete[] thePointer;
    thePointer = nullptr;
}

// A null source gives null, and so does a failed allocation. A count of 0 still allocates one
// element, so a present source always yields a non-null copy.
template <typename T>
T* CopyArray(const T* theSource, size_t theCount)
{
    if (theSource == nullptr)
        return nullptr;
    T* aCopy = new (std::nothrow) T[theCount > 0 ? theCount : 1];
    if (aCopy != nullptr && theCount > 0)
        std::memcpy(aCopy, theSource, theCount * sizeof(T));
    return aCopy;
}

// Alpha class of a pixel for RLAlpha: 0 transparent, 1 opaque, 2 in between.
QUOR_NO_FUZZ_COVERAGE inline int AlphaClass(uint32_t theAlpha)
{
    return theAlpha == 0 ? 0 : (theAlpha == 255 ? 1 : 2);
}

// Writes the run bytes of one row: each maximal run of n pixels of one class becomes
// n, n - 1, ..., 1, every byte capped at 255.
template <typename ClassOf>
QUOR_NO_FUZZ_COVERAGE void EncodeRuns(uint8_t* theOut, int theWidth, int theHeight, ClassOf theClassOf)
{
    // Runs never cross a row end, because anEnd stops at theWidth. Example: a row of classes
    // 0,0,0,1,1 gives 3,2,1,2,1. A run of 300 gives 255 for its first 46 bytes, then 254 down to
    // 1.
    for (int y = 0; y < theHeight; y++) {
        size_t aRowStart = static_cast<size_t>(y) * static_cast<size_t>(theWidth);
        int x = 0;
        while (x < theWidth) {
            int aClass = theClassOf(aRowStart + static_cast<size_t>(x));
            int anEnd = x + 1;
            while (anEnd < theWidth && theClassOf(aRowStart + static_cast<size_t>(anEnd)) == aClass)
                anEnd++;
            for (int i = x; i < anEnd; i++) {
                int aLeft = anEnd - i;
                theOut[aRowStart + static_cast<size_t>(i)] =
                    static_cast<uint8_t>(aLeft > 255 ? 255 : aLeft);
            }
            x = anEnd;
        }
    }
}

} // namespace

MemoryImage::MemoryImage()
{
    Init(host::ProgramApp());
}

MemoryImage::MemoryImage(QuorAppBase* theApp)
{
    Init(theApp);
}

// Registers the image with the host's list of memory images; the destructor removes it again.
void MemoryImage::Init(QuorAppBase* theApp)
{
    mApp = theApp;
    host::AddMemoryImage(mApp, this);
}

MemoryImage::MemoryImage(const MemoryImage& theMemoryImage)
    : Image(theMemoryImage),
      mChangeCount(theMemoryImage.mChangeCount),
      mTextureData(nullptr),
      mTextureFlags(theMemoryImage.mTextureFlags),
      mForced(theMemoryImage.mForced),
      mHasTrans(theMemoryImage.mHasTrans),
      mHasAlpha(theMemoryImage.mHasAlpha),
      mVolatile(theMemoryImage.mVolatile),
      mPurgeBits(theMemoryImage.mPurgeBits),
      mWantPalette(theMemoryImage.mWantPalette),
      mBitsChangedSinceScan(theMemoryImage.mBitsChangedSinceScan),
      mApp(theMemoryImage.mApp)
{
    // The copy takes 32-bit pixels even from an image that holds only NativeAlpha or texture
    // data; the pixels made for that are dropped on the other image again afterwards.
    auto& anOther = const_cast<MemoryImage&>(theMemoryImage);
    // Records whether GetBits had to make pixels on the source, so that the source can be returned
    // to its earlier form once they are copied.
    bool madeBits = false;
    if (anOther.mBits == nullptr && anOther.mPaletteColors == nullptr) {
        anOther.GetBits();
        madeBits = anOther.mBits != nullptr;
    }

    // mWidth and mHeight were already copied by the Image base, so the source's size governs every
    // array below.
    size_t aCount = PixelCount(mWidth, mHeight);
    // A source in palette form has no 32-bit pixels after the test above, so only its palette form
    // is copied.
    if (anOther.mBits != nullptr) {
        mBits = AllocBits(mWidth, mHeight);
        if (mBits != nullptr && aCount > 0)
            std::memcpy(mBits, anOther.mBits, aCount * sizeof(uint32_t));
    }
    mPaletteColors = CopyArray(anOther.mPaletteColors, 256);
    mPaletteIndices = CopyArray(anOther.mPaletteIndices, aCount);
    // NativeAlpha has 256 words when it is the converted palette table and one word per pixel
    // otherwise. The count must follow the source's form.
    mNativeAlphaData =
        CopyArray(anOther.mNativeAlphaData, anOther.mPaletteColors != nullptr ? 256 : aCount);
    // The copy keeps the stamp together with the identical NativeAlpha words. Texture data and the
    // kept display data are not carried over.
    mNativeStamp = anOther.mNativeStamp;
    mRLAlphaData = CopyArray(anOther.mRLAlphaData, aCount);
    mRLAdditiveData = CopyArray(anOther.mRLAdditiveData, aCount);

    if (madeBits)
        anOther.FreeBits();

    host::AddMemoryImage(mApp, this);
}

MemoryImage::~MemoryImage()
{
    // The renderer keeps a set of the images that have texture data: leave it first.
    if (mTextureData != nullptr)
        host::DisplayRemoveImage(mApp, this);
    // Leaves the host's list before any array is freed.
    host::RemoveMemoryImage(mApp, this);
    FreeArray(mBits);
    FreeArray(mNativeAlphaData);
    FreeArray(mRLAlphaData);
    FreeArray(mRLAdditiveData);
    FreeArray(mPaletteIndices);
    FreeArray(mPaletteColors);
}

// Allocates one extra word for the sentinel. With zero pixels the buffer holds only the sentinel.
// Returns null on failure and does not assign mBits.
uint32_t* MemoryImage::AllocBits(int theWidth, int theHeight)
{
    size_t aCount = PixelCount(theWidth, theHeight);
    auto* aBits = new (std::nothrow) uint32_t[aCount + 1];
    if (aBits != nullptr)
        aBits[aCount] = MEMORYIMAGE_SENTINEL;
    return aBits;
}

void MemoryImage::FreeBits()
{
    FreeArray(mBits);
}

// Frees the palette form and NativeAlpha with it when NativeAlpha was its converted colour
// table, which is meaningless without the palette.
void MemoryImage::FreePalette()
{
    // This test must come before mPaletteColors is freed below, since it decides whether
    // NativeAlpha belongs to the palette.
    if (mPaletteColors != nullptr)
        FreeArray(mNativeAlphaData);
    FreeArray(mPaletteIndices);
    FreeArray(mPaletteColors);
}

// Fails unless the rectangle lies wholly inside the image. For a 10x10 image, (8,0,4,1) fails
// because 8 + 4 > 10. Rows are appended top to bottom, so the result is row-major, mWidth by
// mHeight.
bool MemoryImage::ReadPixels(const Rect& theRect, std::vector<uint32_t>& thePixels)
{
    if (mBits == nullptr || theRect.mX < 0 || theRect.mY < 0 || theRect.mWidth <= 0 ||
        theRect.mHeight <= 0 || theRect.mX + theRect.mWidth > mWidth ||
        theRect.mY + theRect.mHeight > mHeight)
        return false;
    thePixels.clear();
    thePixels.reserve(static_cast<size_t>(theRect.mWidth) * static_cast<size_t>(theRect.mHeight));
    for (int y = theRect.mY; y < theRect.mY + theRect.mHeight; y++) {
        const uint32_t* aRow = mBits + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
        thePixels.insert(thePixels.end(), aRow + theRect.mX, aRow + theRect.mX + theRect.mWidth);
    }
    return true;
}

// Rebuilds missing pixels from the first form present: the palette, then NativeAlpha, then a
// texture read-back, and otherwise transparent black. Only the palette form is dropped afterwards;
// NativeAlpha stays.
uint32_t* MemoryImage::GetBits()
{
    if (mBits != nullptr)
        return mBits;

    size_t aCount = PixelCount(mWidth, mHeight);
    mBits = AllocBits(mWidth, mHeight);
    if (mBits == nullptr)
        return nullptr;

    // Expanding the palette and then calling FreePalette also frees the palette-sized NativeAlpha,
    // which could not be read per pixel.
    if (mPaletteColors != nullptr) {
        for (size_t i = 0; i < aCount; i++)
            mBits[i] = mPaletteColors[mPaletteIndices[i]];
        FreePalette();
        return mBits;
    }

    // Undoes the premultiply from GetNativeAlphaData by dividing each channel by alpha + 1. Each
    // channel is then moved back to its 8-bit ARGB place using the program display's pixel format.
    if (mNativeAlphaData != nullptr) {
        host::PixelFormat aFormat = host::FormatOf(host::ProgramDisplay());
        for (size_t i = 0; i < aCount; i++) {
            uint32_t aWord = mNativeAlphaData[i];
            uint32_t anAlpha = aWord >> 24;
            uint32_t aChannel[3];
            for (int c = 0; c < 3; c++) {
                uint32_t aMask = aFormat.mMask[c];
                aChannel[c] = (((((aWord & aMask) << 8) / (anAlpha + 1)) & aMask) << 8) >>
                              (aFormat.mShift[c] + aFormat.mBits[c]);
            }
            mBits[i] = (anAlpha << 24) | ((aChannel[0] & 0xFF) << 16) | ((aChannel[1] & 0xFF) << 8) |
                       (aChannel[2] & 0xFF);
        }
        return mBits;
    }

    // When the host can read the texture back, mBits is returned as that read-back leaves it.
    if (mTextureData != nullptr && host::ReadBackTexture(this))
        return mBits;

    // With no other form to rebuild from, the fresh buffer becomes all zero words: transparent
    // black.
    if (aCount > 0)
        std::memset(mBits, 0, aCount * sizeof(uint32_t));
    return mBits;
}

// The cached words are returned untouched until BitsChanged or a Delete call frees them. Flags are
// rescanned first, because the display reads them alongside these words.
QUOR_NO_FUZZ_COVERAGE uint32_t* MemoryImage::GetNativeAlphaData(NativeDisplay* theNative)
{
    if (mNativeAlphaData != nullptr)
        return mNativeAlphaData;

    RescanAlphaFlags();

    const uint32_t* aSource;
    size_t aCount;
    // In palette form only the 256 table entries are converted, so the result is indexed by
    // palette index rather than by pixel. GetRLAdditiveData relies on this.
    if (mPaletteColors != nullptr) {
        aSource = mPaletteColors;
        aCount = 256;
    } else {
        aSource = GetBits();
        aCount = PixelCount(mWidth, mHeight);
        if (aSource == nullptr)
            return nullptr;
    }

    auto* aNative = new (std::nothrow) uint32_t[aCount > 0 ? aCount : 1];
    if (aNative == nullptr)
        return nullptr;

    host::PixelFormat aFormat = host::FormatOf(theNative);
    static const uint32_t kSourceMask[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    static const uint32_t kTopBit[3] = {24, 16, 8};
    // Each channel is premultiplied by (alpha + 1) / 256; the top mBits[c] bits are kept and
    // placed at mShift[c]. Example: alpha 127 and red 200 give 100; for a 5-bit red at shift 11,
    // this becomes 12 << 11.
    for (size_t i = 0; i < aCount; i++) {
        uint32_t aPixel = aSource[i];
        uint32_t anAlpha = aPixel >> 24;
        uint32_t aMult = anAlpha + 1;
        uint32_t aWord = anAlpha << 24;
        for (int c = 0; c < 3; c++) {
            uint32_t aValue = ((aPixel & kSourceMask[c]) * aMult) >> 8;
            aValue = (aValue >> (kTopBit[c] - aFormat.mBits[c])) << aFormat.mShift[c];
            aWord |= aValue & aFormat.mMask[c];
        }
        aNative[i] = aWord;
    }
    mNativeAlphaData = aNative;
    // Every making of the words draws a new number from one program-wide atomic counter. Data kept
    // under an older stamp therefore never matches the new words.
    static std::atomic<uint64_t> sNativeStamps{0};
    mNativeStamp = ++sNativeStamps;
    return mNativeAlphaData;
}

// Only the top alpha byte decides the classes, and it is the same in every form. The palette
// branch is tested first, so the NativeAlpha branch only ever meets per-pixel words.
uint8_t* MemoryImage::GetRLAlphaData()
{
    RescanAlphaFlags();
    if (mRLAlphaData != nullptr)
        return mRLAlphaData;

    size_t aCount = PixelCount(mWidth, mHeight);
    auto* aRuns = new (std::nothrow) uint8_t[aCount > 0 ? aCount : 1];
    if (aRuns == nullptr)
        return nullptr;

    if (mPaletteColors != nullptr) {
        const uint32_t* aTable = mPaletteColors;
        const uint8_t* anIndex = mPaletteIndices;
        EncodeRuns(aRuns, mWidth, mHeight,
                   [&](size_t i) QUOR_NO_FUZZ_COVERAGE { return AlphaClass(aTable[anIndex[i]] >> 24); });
    } else if (mNativeAlphaData != nullptr) {
        const uint32_t* aNative = mNativeAlphaData;
        EncodeRuns(aRuns, mWidth, mHeight,
                   [&](size_t i) QUOR_NO_FUZZ_COVERAGE { return AlphaClass(aNative[i] >> 24); });
    } else {
        const uint32_t* aBits = GetBits();
        if (aBits == nullptr) {
            // The run buffer is freed so that a failed GetBits leaves no half-built data behind.
            delete[] aRuns;
            return nullptr;
        }
        EncodeRuns(aRuns, mWidth, mHeight, [&](size_t i) QUOR_NO_FUZZ_COVERAGE { return AlphaClass(aBits[i] >> 24); });
    }
    mRLAlphaData = aRuns;
    return mRLAlphaData;
}

// Pixels are classed by whether their premultiplied colour bits are non-zero; alpha is ignored.
// This depends on the display format, so the data is freed together with NativeAlpha.
uint8_t* MemoryImage::GetRLAdditiveData(NativeDisplay* theNative)
{
    if (mRLAdditiveData != nullptr)
        return mRLAdditiveData;

    const uint32_t* aNative = GetNativeAlphaData(theNative);
    if (aNative == nullptr)
        return nullptr;

    size_t aCount = PixelCount(mWidth, mHeight);
    auto* aRuns = new (std::nothrow) uint8_t[aCount > 0 ? aCount : 1];
    if (aRuns == nullptr)
        return nullptr;

    // Here NativeAlpha is the 256-word table, so each pixel looks up its palette index.
    if (mPaletteColors != nullptr) {
        const uint8_t* anIndex = mPaletteIndices;
        EncodeRuns(aRuns, mWidth, mHeight,
                   [&](size_t i) QUOR_NO_FUZZ_COVERAGE { return (aNative[anIndex[i]] & 0x00FFFFFF) != 0 ? 1 : 0; });
    } else {
        EncodeRuns(aRuns, mWidth, mHeight,
                   [&](size_t i) QUOR_NO_FUZZ_COVERAGE { return (aNative[i] & 0x00FFFFFF) != 0 ? 1 : 0; });
    }
    mRLAdditiveData = aRuns;
    return mRLAdditiveData;
}

// mPurgeBits is set even when nothing can be dropped yet. Without 3D acceleration, pixels go only
// once NativeAlpha holds the image. With it, pixels and palette go only once texture data exists.
void MemoryImage::PurgeBits()
{
    mPurgeBits = true;

    if (!host::Is3DAccelerated(mApp)) {
        if (mBits == nullptr && mPaletteColors == nullptr)
            return;
        // Without NativeAlpha the 32-bit pixels are the only copy: keep them.
        if (GetNativeAlphaData(host::ProgramDisplay()) == nullptr)
            return;
        if (mTextureData != nullptr) {
            // The texture data holds the pixels; GetBits must not meet a palette-sized
            // NativeAlpha without its palette, so build the per-pixel form first.
            if (mPaletteColors != nullptr) {
                GetBits();
                // The palette expansion in GetBits dropped the palette-sized NativeAlpha, so it is
                // made again, this time per pixel.
                if (GetNativeAlphaData(host::ProgramDisplay()) == nullptr)
                    return;
            }
            FreePalette();
        }
        // Without texture data a palette form stays, and GetBits can rebuild the pixels from it.
        FreeBits();
        return;
    }

    if (mTextureData == nullptr)
        return;
    FreeBits();
    FreePalette();
}

// Pixels are made first when only NativeAlpha or texture data hold the image; otherwise freeing
// NativeAlpha could leave nothing to rebuild from.
void MemoryImage::DeleteDerivedData()
{
    if (mBits == nullptr && mPaletteColors == nullptr)
        GetBits();
    FreeArray(mNativeAlphaData);
    mKeptRows16.reset();
    FreeArray(mRLAdditiveData);
    FreeArray(mRLAlphaData);
}

void MemoryImage::DeleteTextureData()
{
    // The texture data is owned by the display back-end, so it is released through the display
    // rather than freed here.
    host::DisplayRemoveImage(mApp, this);
}

void MemoryImage::DeleteExtraData()
{
    DeleteDerivedData();
    DeleteTextureData();
}

void MemoryImage::ApplyLoadOptions()
{
    // Palletizing comes first, so that a purge sees the palette form and can keep it instead of
    // the 32-bit pixels.
    if (mWantPalette)
        Palletize();
    if (mPurgeBits)
        PurgeBits();
}

// Every pixel change must end here. Otherwise NativeAlpha, the 16-bit rows and both run arrays
// would still describe the old pixels. The kept stretch is left alone; the next NativeAlpha gets a
// new stamp.
void MemoryImage::BitsChanged()
{
    mChangeCount++;
    mBitsChangedSinceScan = true;
    FreeArray(mNativeAlphaData);
    mKeptRows16.reset();
    FreeArray(mRLAlphaData);
    FreeArray(mRLAdditiveData);
}

void MemoryImage::RescanAlphaFlags()
{
    // Forced flags are never overwritten by a scan.
    if (!mBitsChangedSinceScan || mForced)
        return;

    mHasAlpha = false;
    if (mBits != nullptr) {
        mHasTrans = false;
        PixelRows::ScanAlpha(mBits, PixelCount(mWidth, mHeight), mHasTrans, mHasAlpha);
    } else if (mPaletteColors != nullptr) {
        mHasTrans = false;
        PixelRows::ScanAlpha(mPaletteColors, 256, mHasTrans, mHasAlpha);
    } else {
        // With no pixel form to scan, transparency is assumed and mHasAlpha stays false.
        mHasTrans = true;
    }
    mBitsChangedSinceScan = false;
}

void MemoryImage::SetScannedAlphaFlags(bool hasTrans, bool hasAlpha)
{
    if (mForced)
        return;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
    mBitsChangedSinceScan = false;
}

// Like DeleteDerivedData, but RLAlpha is kept: it depends only on alpha, not on the display
// format.
void MemoryImage::DeleteNativeAndAdditiveData()
{
    if (mBits == nullptr && mPaletteColors == nullptr)
        GetBits();
    FreeArray(mNativeAlphaData);
    mKeptRows16.reset();
    FreeArray(mRLAdditiveData);
}

void MemoryImage::Clear()
{
    // GetBits may expand a palette form first, so Clear always leaves 32-bit pixels, all
    // transparent black.
    uint32_t* aBits = GetBits();
    if (aBits == nullptr)
        return;
    size_t aCount = PixelCount(mWidth, mHeight);
    if (aCount > 0)
        std::memset(aBits, 0, aCount * sizeof(uint32_t));
    BitsChanged();
}

void MemoryImage::SetBits(const uint32_t* theBits, int theWidth, int theHeight, bool commitBits)
{
    // Handing back the image's own buffer would copy it onto itself, so that call does nothing.
    if (theBits != nullptr && theBits == mBits)
        return;

    FreePalette();

    // Negative sizes become 0: SetBits(nullptr, -3, 5) leaves a 0x5 image whose buffer holds just
    // the sentinel.
    if (theWidth < 0)
        theWidth = 0;
    if (theHeight < 0)
        theHeight = 0;
    // The buffer is reused at the same size. If allocation fails, the new size is still recorded
    // and mBits stays null.
    if (theWidth != mWidth || theHeight != mHeight || mBits == nullptr) {
        FreeBits();
        mBits = AllocBits(theWidth, theHeight);
        mWidth = theWidth;
        mHeight = theHeight;
    }

    if (mBits != nullptr) {
        size_t aCount = PixelCount(theWidth, theHeight);
        if (aCount > 0) {
            if (theBits != nullptr)
                std::memcpy(mBits, theBits, aCount * sizeof(uint32_t));
            else
                std::memset(mBits, 0, aCount * sizeof(uint32_t));
        }
        mBits[aCount] = MEMORYIMAGE_SENTINEL;
    }
    BitsChanged();

    if (commitBits)
        RescanAlphaFlags();
}

void MemoryImage::AdoptBits(uint32_t* theBits, int theWidth, int theHeight, bool commitBits)
{
    // Taking ownership includes bad input, so the buffer is deleted, and the image becomes a
    // zero-filled one of the clamped size.
    if (theBits == nullptr || theWidth <= 0 || theHeight <= 0) {
        delete[] theBits;
        SetBits(nullptr, std::max(theWidth, 0), std::max(theHeight, 0), commitBits);
        return;
    }
    FreePalette();
    FreeBits();
    mBits = theBits;
    mWidth = theWidth;
    mHeight = theHeight;
    // The caller's buffer must have room for this extra word at index width * height.
    mBits[PixelCount(theWidth, theHeight)] = MEMORYIMAGE_SENTINEL;
    BitsChanged();
    if (commitBits)
        RescanAlphaFlags();
}

void MemoryImage::Create(int theWidth, int theHeight)
{
    // Pixels are dropped but a same-size palette form stays, so a later GetBits rebuilds from the
    // palette rather than zeroing.
    FreeBits();
    if (theWidth < 0)
        theWidth = 0;
    if (theHeight < 0)
        theHeight = 0;
    // A palette form of another size no longer matches the image; GetBits would read past it.
    if (mPaletteColors != nullptr && (theWidth != mWidth || theHeight != mHeight))
        FreePalette();
    mWidth = theWidth;
    mHeight = theHeight;
    mHasTrans = true;
    mHasAlpha = true;
    BitsChanged();
}

// mForced stays set from here on, so later rescans and SetScannedAlphaFlags leave these flags
// alone.
void MemoryImage::SetAlphaFlags(bool hasTrans, bool hasAlpha)
{
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
    mForced = true;
}

void MemoryImage::SetVolatile(bool isVolatile)
{
    mVolatile = isVolatile;
}

bool MemoryImage::Palletize()
{
    RescanAlphaFlags();
    if (mPaletteColors != nullptr)
        return true;

    const uint32_t* aBits = GetBits();
    if (aBits == nullptr)
        return false;
    size_t aCount = PixelCount(mWidth, mHeight);
    // Most pictures that hold more than 256 values show it among a few thousand pixels spread
    // over the whole picture, long before the scan in reading order would reach its 257th.
    if (ExactPalette::SampleOver256(aBits, aCount)) {
        // Clearing mWantPalette keeps ApplyLoadOptions from trying this image again.
        mWantPalette = false;
        return false;
    }
    auto* anIndices = new (std::nothrow) uint8_t[aCount > 0 ? aCount : 1];
    auto* aTable = new (std::nothrow) uint32_t[256]();
    if (anIndices == nullptr || aTable == nullptr || !ExactPalette(aTable).Add(aBits, anIndices, aCount)) {
        delete[] anIndices;
        delete[] aTable;
        mWantPalette = false;
        return false;
    }

    mPaletteIndices = anIndices;
    mPaletteColors = aTable;
    // NativeAlpha is freed because per-pixel words would be misread as the 256-word table once a
    // palette exists. The run arrays are kept.
    FreeBits();
    FreeArray(mNativeAlphaData);
    mWantPalette = true;
    return true;
}

} // namespace Quor
