// The display image's surface: made from the 32-bit pixels (with a colour key for transparent
// pixels), locked in nested pairs, read back into the pixels when they are asked for.
#include "display/DDImage.h"

#include "app/QuorAppBase.h"
#include "display/DDInterface.h"
#include "platform/NoFuzzCoverage.h"

#include <cstring>
#include <new>
#include <vector>

namespace Quor {

namespace {

// Pixel count of a w-by-h image, 0 when either side is zero or negative; the product is taken in
// size_t, so 50000 by 50000 (2.5e9) does not overflow int.
size_t Count(int w, int h)
{
    return (w <= 0 || h <= 0) ? 0 : static_cast<size_t>(w) * static_cast<size_t>(h);
}

// Deletes an array made with new[] and nulls the caller's pointer, so a second Free is harmless
// and later null tests see the data gone.
template <typename T>
void Free(T*& p)
{
    delete[] p;
    p = nullptr;
}

// 32-bit ARGB -> the display's layout (top bits of each channel; alpha dropped).
struct ToSurface {
    // rm, gm and bm are the surface's channel masks; rb, gb and bb the bits kept per channel; rs,
    // gs and bs where each channel's field starts.
    uint32_t rm, gm, bm, rb, gb, bb, rs, gs, bs;
    uint32_t operator()(uint32_t p) const
    {
        // Each channel's top bits are moved to its field and masked. For a 16-bit layout with red
        // 5 bits at 11, green 6 at 5 and blue 5 at 0, blue is p >> 3 masked 0x1F, green is (p >>
        // 10) << 5 masked 0x7E0 (ARGB bits 10-15 land at 5-10), and red is (p >> 19) << 11 masked
        // 0xF800.
        return (((p >> (8 - bb)) << bs) & bm) | (((p >> (16 - gb)) << gs) & gm) | (((p >> (24 - rb)) << rs) & rm);
    }
};

} // namespace

// Registers with the interface, which keeps the image until the destructor's RemoveImage; without
// an interface there is no app and no surface can ever be made.
DDImage::DDImage(DDInterface* theDDInterface) : MemoryImage(theDDInterface ? theDDInterface->mApp : nullptr)
{
    mDDInterface = theDDInterface;
    if (mDDInterface != nullptr)
        mDDInterface->AddImage(this);
}

DDImage::~DDImage()
{
    // The surface reference is dropped before the image leaves the interface's list.
    ReleaseSurface();
    if (mDDInterface != nullptr)
        mDDInterface->RemoveImage(this);
}

// Drops the reference without reading the pixels back; callers that need them call GetBits first,
// as DeleteSurface does. The lock count goes to 0 so the next LockSurface locks afresh.
void DDImage::ReleaseSurface()
{
    if (mSurface != nullptr)
        mSurface->Release();
    mSurface = nullptr;
    mLockCount = 0;
}

// All five conditions must hold, so an image without a surface is never 3-D.
bool DDImage::Is3D() const
{
    // Only the screen image draws through the renderer; another image on the same surface (the
    // screenshot's reader) reads the pixels the renderer left in it.
    return mDDInterface != nullptr && mDDInterface->mIs3D && mSurface != nullptr &&
           mSurface == mDDInterface->mDrawSurface && this == mDDInterface->mScreenImage;
}

// False for null and for any image that is not a DDImage.
bool DDImage::Check3D(Image* theImage)
{
    auto* anImage = dynamic_cast<DDImage*>(theImage);
    return anImage != nullptr && anImage->Is3D();
}

// Builds the surface on first demand; the result may still be null when CreateSurface declines.
plat::Surface* DDImage::GetSurface()
{
    if (mSurface == nullptr)
        CreateSurface();
    return mSurface;
}

// Returns true at once when a surface exists, so it also works as an "ensure" call.
bool DDImage::CreateSurface()
{
    if (mSurface != nullptr)
        return true;
    // An image with translucent pixels cannot be shown by a colour-keyed surface and stays in
    // memory.
    RescanAlphaFlags();
    if (mHasAlpha || mDDInterface == nullptr)
        return false;
    // Set before the checks below, so ApplyLoadOptions and PurgeBits try again later even when
    // this attempt fails.
    mWantDDSurface = true;
    // For a palette image, GetBits is called so that mBits, which the conversion below reads, is
    // requested.
    if (mPaletteColors != nullptr)
        GetBits();
    if (mWidth <= 0 || mHeight <= 0)
        return false;

    plat::SurfaceDesc aDesc;
    aDesc.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight;
    aDesc.width = static_cast<uint32_t>(mWidth);
    aDesc.height = static_cast<uint32_t>(mHeight);
    aDesc.caps = mVideoMemory ? plat::kCapsVideoMemory : plat::kCapsSystemMemory;

    // The interface's critical section stays held until aLock leaves scope at any return below.
    DDInterface::AutoLock aLock(mDDInterface->mCritSect);
    // On failure mSurface is reset, so GetSurface keeps returning null instead of a half-made
    // surface.
    if (plat::Failed(mDDInterface->CreateSurface(aDesc, &mSurface)) || mSurface == nullptr) {
        mSurface = nullptr;
        return false;
    }
    if (!LockSurface()) {
        ReleaseSurface();
        return false;
    }

    const plat::SurfaceDesc& aLocked = mLockedSurfaceDesc;
    const uint32_t aBitCount = aLocked.format.bitCount;
    // Only 16- and 32-bit locks are converted; any other depth releases the surface and the image
    // stays in memory.
    if (aBitCount != 16 && aBitCount != 32) {
        UnlockSurface();
        ReleaseSurface();
        return false;
    }
    DDInterface* d = mDDInterface;
    ToSurface conv{aLocked.format.redMask, aLocked.format.greenMask, aLocked.format.blueMask,
                   d->mRedBits, d->mGreenBits, d->mBlueBits, d->mRedShift, d->mGreenShift, d->mBlueShift};
    const size_t aCount = Count(mWidth, mHeight);
    const uint32_t* aBits = mBits;
    // Stays 0 when every pixel is opaque.
    uint32_t aKey = 0;
    auto* aDest = static_cast<uint8_t*>(aLocked.pixels);

    // 16-bit lock: all pixels are converted into a scratch buffer. The key is the converted value
    // of the first pixel whose alpha is below 255.
    if (aBitCount == 16) {
        std::vector<uint16_t> aConv;
        bool haveKey = false;
        if (aBits != nullptr) {
            aConv.resize(aCount);
            for (size_t i = 0; i < aCount; i++) {
                aConv[i] = static_cast<uint16_t>(conv(aBits[i]));
                if (!haveKey && (aBits[i] >> 24) < 255) {
                    aKey = aConv[i];
                    haveKey = true;
                }
            }
            // An opaque pixel whose converted value equals the key would vanish under the colour
            // key, so a collision prompts a search for a value no visible pixel uses.
            if (mHasTrans) {
                bool aCollision = false;
                for (size_t i = 0; i < aCount && !aCollision; i++)
                    aCollision = (aBits[i] >> 24) == 255 && aConv[i] == aKey;
                if (aCollision) {
                    // One bit for each of the 65536 16-bit values, in 2048 words of 32, set for
                    // every pixel with alpha above 0. A word with a clear bit gives a key of group
                    // * 32 plus that word's lowest clear bit.
                    std::vector<uint32_t> aUsed(65536 / 32, 0);
                    for (size_t i = 0; i < aCount; i++) {
                        if ((aBits[i] >> 24) > 0)
                            aUsed[aConv[i] >> 5] |= 1u << (aConv[i] & 31);
                    }
                    for (uint32_t g = 0; g < 2048; g++) {
                        if (aUsed[g] != 0xFFFFFFFF) {
                            uint32_t aBit = 0;
                            while (aUsed[g] & (1u << aBit))
                                aBit++;
                            aKey = g * 32 + aBit;
                        }
                    }
                }
                // Every pixel that is not fully opaque becomes the key, so translucent pixels show
                // up as transparent.
                for (size_t i = 0; i < aCount; i++) {
                    if ((aBits[i] >> 24) != 255)
                        aConv[i] = static_cast<uint16_t>(aKey);
                }
            }
            // Copied a row at a time because the surface pitch can exceed width * 2 bytes.
            if (aDest != nullptr) {
                for (int y = 0; y < mHeight; y++)
                    std::memcpy(aDest + static_cast<ptrdiff_t>(y) * aLocked.pitch, &aConv[static_cast<size_t>(y) * mWidth],
                                static_cast<size_t>(mWidth) * 2);
            }
        }
    } else if (aBits != nullptr) {
        // 32-bit lock: the key starts as the raw ARGB word of the first pixel that is not fully
        // opaque.
        bool haveKey = false;
        for (size_t i = 0; i < aCount && !haveKey; i++) {
            if ((aBits[i] >> 24) < 255) {
                aKey = aBits[i];
                haveKey = true;
            }
        }
        if (mHasTrans) {
            bool aCollision = false;
            for (size_t i = 0; i < aCount && !aCollision; i++)
                aCollision = (aBits[i] >> 24) == 255 && (aBits[i] & 0xFFFFFF) == aKey;
            if (aCollision) {
                // A bitmap of all 2^24 RGB values (524288 words), built like the 16-bit one. The
                // first word with a clear bit gives the lowest unused RGB; for example, if 0 to 31
                // are used and 32 is not, g is 1, aBit is 0 and the key is 32.
                std::vector<uint32_t> aUsed((1u << 24) / 32, 0);
                for (size_t i = 0; i < aCount; i++) {
                    if ((aBits[i] >> 24) > 0) {
                        uint32_t v = aBits[i] & 0xFFFFFF;
                        aUsed[v >> 5] |= 1u << (v & 31);
                    }
                }
                for (uint32_t g = 0; g < aUsed.size(); g++) {
                    if (aUsed[g] != 0xFFFFFFFF) {
                        uint32_t aBit = 0;
                        while (aUsed[g] & (1u << aBit))
                            aBit++;
                        aKey = g * 32 + aBit;
                        break;
                    }
                }
            }
        }
        // Each row is addressed through the pitch. Non-opaque pixels take the key when the image
        // has transparency; all other pixels are converted.
        if (aDest != nullptr) {
            for (int y = 0; y < mHeight; y++) {
                auto* aRow = reinterpret_cast<uint32_t*>(aDest + static_cast<ptrdiff_t>(y) * aLocked.pitch);
                const uint32_t* aSrc = aBits + static_cast<size_t>(y) * mWidth;
                for (int x = 0; x < mWidth; x++)
                    aRow[x] = (mHasTrans && (aSrc[x] >> 24) < 255) ? aKey : conv(aSrc[x]);
            }
        }
    }
    // The low and high ends of the key range are the same value, so exactly one colour is
    // transparent.
    if (mHasTrans)
        mSurface->SetColorKey(aKey, aKey);
    // Balances the LockSurface above.
    UnlockSurface();
    return true;
}

// When no memory copy is left, GetBits reads the surface back before it goes (mBits is null and
// the surface is still set), so the picture survives.
void DDImage::DeleteSurface()
{
    if (mSurface == nullptr)
        return;
    if (mBits == nullptr && mPaletteColors == nullptr && mTextureData == nullptr)
        GetBits();
    ReleaseSurface();
}

// Frees the memory copies and leaves the surface holding the only pixels; mTextureData is not
// touched. DrawByMode calls this after every surface draw.
void DDImage::DeleteMemoryData()
{
    Free(mBits);
    Free(mNativeAlphaData);
    Free(mRLAdditiveData);
    Free(mRLAlphaData);
    Free(mPaletteColors);
    Free(mPaletteIndices);
}

// Locks nest: only the outermost call locks the surface, and inner calls just count. The 3-D
// screen is never locked here.
bool DDImage::LockSurface()
{
    if (Is3D())
        return false;
    if (mLockCount == 0) {
        // May build the surface; CreateSurface itself locks and unlocks once before this lock is
        // taken.
        if (GetSurface() == nullptr)
            return false;
        // The description is cleared before each lock, because the lock fills it and MakeView and
        // CopySurfaceRect read it.
        mLockedSurfaceDesc = plat::SurfaceDesc{};
        // On failure the count is unchanged, so no UnlockSurface is owed.
        if (plat::Failed(mSurface->Lock(mLockedSurfaceDesc)))
            return false;
    }
    mLockCount++;
    return true;
}

// False when there is no lock to undo, so the count never goes negative; the surface is unlocked
// only when the count returns to 0.
bool DDImage::UnlockSurface()
{
    if (Is3D())
        return false;
    if (mLockCount <= 0)
        return false;
    mLockCount--;
    if (mLockCount == 0 && mSurface != nullptr)
        mSurface->Unlock();
    return true;
}

// Adopts a surface made elsewhere and adds a reference. mSurfaceSet is set even for null, which
// turns PurgeBits, DeleteExtraData and DeleteNativeAndAdditiveData into no-ops. Width and height
// come from the surface's description whatever GetDesc returns.
plat::HResult DDImage::SetSurface(plat::Surface* theSurface)
{
    mSurfaceSet = true;
    mSurface = theSurface;
    if (mSurface == nullptr)
        return plat::DDERR_INVALIDPARAMS;
    mSurface->AddRef();
    plat::SurfaceDesc aDesc;
    plat::HResult aResult = mSurface->GetDesc(aDesc);
    mWidth = static_cast<int>(aDesc.width);
    mHeight = static_cast<int>(aDesc.height);
    mNoLock = false;
    return aResult;
}

// The pixels are read back and the surface dropped; the next CreateSurface uses the new memory
// kind.
void DDImage::SetVideoMemory(bool wantVideoMemory)
{
    if (wantVideoMemory == mVideoMemory)
        return;
    mVideoMemory = wantVideoMemory;
    GetBits();
    DeleteSurface();
}

// The key is set while the surface is built, so this only builds it; an existing surface keeps its
// key.
void DDImage::SetSurfaceColorKey()
{
    CreateSurface();
}

// Without 3-D, a surface that can be built takes over and the memory copies are freed. With 3-D,
// an existing surface is read back and dropped, and the base class purges.
void DDImage::PurgeBits()
{
    if (mSurfaceSet)
        return;
    mPurgeBits = true;
    RescanAlphaFlags();
    bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    if (!is3D) {
        if (mWantDDSurface && CreateSurface()) {
            Free(mBits);
            Free(mPaletteIndices);
            Free(mPaletteColors);
            return;
        }
    } else if (mSurface != nullptr) {
        GetBits();
        DeleteSurface();
    }
    MemoryImage::PurgeBits();
}

void DDImage::DeleteExtraData()
{
    if (mSurfaceSet)
        return;
    MemoryImage::DeleteExtraData();
    DeleteSurface();
}

void DDImage::ApplyLoadOptions()
{
    MemoryImage::ApplyLoadOptions();
    if (mWantDDSurface)
        CreateSurface();
}

// The surface no longer matches the new bits, so it is dropped without reading back; the next
// GetSurface rebuilds it from the bits.
void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    ReleaseSurface();
}

// While a surface exists, the flags stay as they were when it was built.
void DDImage::RescanAlphaFlags()
{
    if (mSurface != nullptr)
        return;
    MemoryImage::RescanAlphaFlags();
}

void DDImage::DeleteNativeAndAdditiveData()
{
    if (mSurfaceSet)
        return;
    MemoryImage::DeleteNativeAndAdditiveData();
    DeleteSurface();
}

// Negative sizes clamp to 0. The old pixels are freed and BitsChanged drops the surface.
void DDImage::Create(int theWidth, int theHeight)
{
    Free(mBits);
    mWidth = theWidth < 0 ? 0 : theWidth;
    mHeight = theHeight < 0 ? 0 : theHeight;
    BitsChanged();
}

// Copies a rectangle of the locked surface into theOut (0xAARRGGBB, opaque), converted back
// from the display's format; black where the surface has no pixels of a known depth.
QUOR_NO_FUZZ_COVERAGE
static void CopySurfaceRect(const DDInterface* d, const plat::SurfaceDesc& theLocked,
                            const Rect& theRect, uint32_t* theOut)
{
    const uint32_t rs = d->mRedShift, gs = d->mGreenShift, bs = d->mBlueShift;
    const uint32_t rb = d->mRedBits, gb = d->mGreenBits, bb = d->mBlueBits;
    // Undoes ToSurface: each field is shifted down and then up to the top of its byte, so the
    // dropped low bits read as 0. A 6-bit green field 0x3F comes back as 0xFC.
    auto back = [&](uint32_t v) QUOR_NO_FUZZ_COVERAGE {
        uint32_t r = ((v >> rs) << (8 - rb)) & 0xFF;
        uint32_t g = ((v >> gs) << (8 - gb)) & 0xFF;
        uint32_t b = ((v >> bs) << (8 - bb)) & 0xFF;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    };
    const auto* aSrc = static_cast<const uint8_t*>(theLocked.pixels);
    const size_t aWidth = static_cast<size_t>(theRect.mWidth);
    // No pixels, or a depth with no conversion: the whole output is black with alpha 0.
    if (aSrc == nullptr || (theLocked.format.bitCount != 16 && theLocked.format.bitCount != 32)) {
        std::memset(theOut, 0, aWidth * static_cast<size_t>(theRect.mHeight) * sizeof(uint32_t));
        return;
    }
    for (int y = 0; y < theRect.mHeight; y++) {
        // theRect must lie inside the lock; GetBits passes the whole image and ReadPixels checks
        // the bounds first.
        const uint8_t* aRow = aSrc + static_cast<ptrdiff_t>(theRect.mY + y) * theLocked.pitch;
        uint32_t* anOut = theOut + static_cast<size_t>(y) * aWidth;
        if (theLocked.format.bitCount == 16) {
            const auto* aPixels = reinterpret_cast<const uint16_t*>(aRow) + theRect.mX;
            for (size_t x = 0; x < aWidth; x++)
                anOut[x] = back(aPixels[x]);
        } else {
            const auto* aPixels = reinterpret_cast<const uint32_t*>(aRow) + theRect.mX;
            for (size_t x = 0; x < aWidth; x++)
                anOut[x] = back(aPixels[x]);
        }
    }
}

// A memory copy wins. With no surface, the base class supplies the pixels; with mNoLock, or when
// the lock fails, the result is null.
uint32_t* DDImage::GetBits()
{
    if (mBits != nullptr)
        return mBits;
    if (mSurface == nullptr)
        return MemoryImage::GetBits();
    if (mNoLock || !LockSurface())
        return nullptr;

    const size_t aCount = Count(mWidth, mHeight);
    // One word beyond the pixels holds MEMORYIMAGE_SENTINEL. nothrow turns a failed allocation
    // into a null result after unlocking.
    auto* aBits = new (std::nothrow) uint32_t[aCount + 1];
    if (aBits == nullptr) {
        UnlockSurface();
        return nullptr;
    }
    aBits[aCount] = MEMORYIMAGE_SENTINEL;
    CopySurfaceRect(mDDInterface, mLockedSurfaceDesc, Rect(0, 0, mWidth, mHeight), aBits);
    UnlockSurface();
    // Kept, so later calls return it without locking; the surface stays as well.
    mBits = aBits;
    return mBits;
}

bool DDImage::ReadPixels(const Rect& theRect, std::vector<uint32_t>& thePixels)
{
    // The rectangle must be non-empty and wholly inside the image; partly outside fails rather
    // than clipping.
    if (mBits != nullptr || mSurface == nullptr)
        return MemoryImage::ReadPixels(theRect, thePixels);
    if (theRect.mX < 0 || theRect.mY < 0 || theRect.mWidth <= 0 || theRect.mHeight <= 0 ||
        theRect.mX + theRect.mWidth > mWidth || theRect.mY + theRect.mHeight > mHeight ||
        mNoLock || !LockSurface())
        return false;
    thePixels.resize(static_cast<size_t>(theRect.mWidth) * static_cast<size_t>(theRect.mHeight));
    CopySurfaceRect(mDDInterface, mLockedSurfaceDesc, theRect, thePixels.data());
    UnlockSurface();
    return true;
}

} // namespace Quor
