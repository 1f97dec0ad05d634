// The display device: set-up for a window or full screen, the pixel format and its tables,
// surface creation, the screen image and clean-up.
#include "display/DDInterface.h"

#include "app/Debug.h"
#include "app/DirectXErrorString.h"
#include "app/QuorAppBase.h"
#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "display/DDImage.h"
#include "platform/Video.h"
#include "platform/Window.h"

#include <algorithm>
#include <bit>

namespace Quor {

// Stays false until the first CreateSurface call reads a primary surface's pixel format.
std::atomic<bool> gDisplayRGBOrder{false};

namespace {

// Releases a held interface and nulls the pointer. Cleanup can then run again, first from
// InitDisplayLocked and later from the destructor, without releasing anything twice.
template <typename T>
void ReleaseAndClear(T*& thePointer)
{
    if (thePointer != nullptr)
        thePointer->Release();
    thePointer = nullptr;
}

// Returns the channel's shift, the index of its lowest set bit. For example, 0xF800 gives 11. An
// empty mask gives 0.
uint32_t LowestBit(uint32_t theMask)
{
    return theMask == 0 ? 0 : static_cast<uint32_t>(std::countr_zero(theMask));
}

// Returns the index of the top set bit. For example, 0xF800 gives 15, so the channel width is 15 -
// 11 + 1 = 5. An empty mask gives 0.
uint32_t HighestBit(uint32_t theMask)
{
    return theMask == 0 ? 0 : 31u - static_cast<uint32_t>(std::countl_zero(theMask));
}

// Builds a saturation table indexed by the sum of two channel values. For 5 bits, aMax is 31 and
// there are 63 entries (0..62), each being min(i, 31), so 20 + 20 looks up 31. The caller owns the
// array and frees it with delete[].
int* MakeAddTable(uint32_t theBits)
{
    const int aMax = (1 << theBits) - 1;
    const int aSize = (1 << (theBits + 1)) - 1;
    int* aTable = new int[static_cast<size_t>(aSize)];
    for (int i = 0; i < aSize; i++)
        aTable[i] = std::min(i, aMax);
    return aTable;
}

} // namespace

// The D3DInterface is created at once and owned for the object's whole life, so Cleanup can call
// it even before any InitDisplay.
DDInterface::DDInterface(QuorAppBase* theApp) : mApp(theApp)
{
    mD3DInterface = new D3DInterface();
}

// Cleanup runs before mD3DInterface is deleted because Cleanup calls RemoveAllTextures on it.
DDInterface::~DDInterface()
{
    delete[] mRedAddTable;
    delete[] mGreenAddTable;
    delete[] mBlueAddTable;
    mRedAddTable = mGreenAddTable = mBlueAddTable = nullptr;
    Cleanup();
    delete mD3DInterface;
    mD3DInterface = nullptr;
    delete mD3DTester;
    mD3DTester = nullptr;
}

// Any code without a case of its own, including values outside the enum, maps to "RESULT_UNKNOWN".
std::string DDInterface::ResultToString(int theResult)
{
    switch (theResult) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
    }
}

// The sense is inverted: it returns true on failure. Only then is mErrorString replaced with the
// label and the error text; a success leaves any earlier message in place.
bool DDInterface::CheckResult(plat::HResult theResult, const char* theLabel)
{
    if (!plat::Failed(theResult))
        return false;
    mErrorString = std::string(theLabel) + ": " + GetDirectXErrorString(theResult);
    return true;
}

// The colour depth is judged on the primary's format. On the first call no primary exists yet, so
// the new surface (which is the primary) is read instead. A primary that is neither 16 nor 32 bits
// makes every creation fail. The new surface is then released, and DDERR_INVALIDPIXELFORMAT is
// returned. On success, the GetDesc result is returned.
plat::HResult DDInterface::CreateSurface(plat::SurfaceDesc& theDesc, plat::Surface** theSurface)
{
    AutoLock aLock(mCritSect);
    if (mDD == nullptr || theSurface == nullptr)
        return plat::DDERR_NOTINITIALIZED;
    plat::HResult aResult = mDD->CreateSurface(theDesc, theSurface);
    if (plat::Failed(aResult))
        return aResult;
    plat::Surface* aPrimary = mPrimarySurface != nullptr ? mPrimarySurface : *theSurface;
    plat::SurfaceDesc aDesc;
    aResult = aPrimary->GetDesc(aDesc);
    const plat::PixelFormat& f = aDesc.format;
    // For RGB 565, blue 0x001F < green 0x07E0 < red 0xF800, so this gives true. A BGR layout gives
    // false.
    gDisplayRGBOrder = f.blueMask < f.greenMask && f.greenMask < f.redMask;
    if (f.bitCount != 16 && f.bitCount != 32) {
        (*theSurface)->Release();
        *theSurface = nullptr;
        return plat::DDERR_INVALIDPIXELFORMAT;
    }
    return aResult;
}

// Zeros each row's width × bytes-per-pixel bytes, stepping by pitch because a row may be padded
// beyond its pixels. A failed lock returns silently.
void DDInterface::ClearSurface(plat::Surface* theSurface)
{
    if (theSurface == nullptr)
        return;
    plat::SurfaceDesc aDesc;
    if (plat::Failed(theSurface->Lock(aDesc)))
        return;
    auto* aRow = static_cast<uint8_t*>(aDesc.pixels);
    for (uint32_t y = 0; y < aDesc.height && aRow != nullptr; y++, aRow += aDesc.pitch)
        std::fill_n(aRow, aDesc.width * (aDesc.format.bitCount / 8), uint8_t{0});
    theSurface->Unlock();
}

// The image set is guarded by the display lock. Inserting an image already present has no effect.
void DDInterface::AddImage(DDImage* theImage)
{
    AutoLock aLock(mCritSect);
    mDDImageSet.insert(theImage);
}

void DDInterface::RemoveImage(DDImage* theImage)
{
    AutoLock aLock(mCritSect);
    mDDImageSet.erase(theImage);
}

void DDInterface::RemoveImageTextures(MemoryImage* theImage)
{
    if (mD3DInterface != nullptr)
        mD3DInterface->RemoveImageTexture(theImage);
}

// Runs at most once per DDInterface, since the tester is kept, and only when the app asks for
// auto-enable or testing. A failure always clears mIs3D. A warning clears it only when the tester
// reports changed results. Auto-enable sets it only with neither. In any other case mIs3D keeps
// its value. Returning true tells the caller to fire On3DTestDone.
bool DDInterface::Do3DTest(void* theWindow)
{
    if (mD3DTester != nullptr || (!mApp->mAutoEnable3D && !mApp->mTest3D))
        return false;
    mD3DTester = new D3DTester(mApp);
    mD3DTester->SetVidMemoryLimits(mApp->mMinVidMemory3D, mApp->mRecommendedVidMemory3D);
    mD3DTester->TestD3D(theWindow, mDD);
    const bool aFailure = !mD3DTester->mFailureReason.empty();
    const bool aWarning = !mD3DTester->mWarning.empty();
    if (mApp->mAutoEnable3D && !aFailure && !aWarning)
        mIs3D = true;
    if (aFailure)
        mIs3D = false;
    if (mD3DTester->mResultsChanged && (aFailure || aWarning))
        mIs3D = false;
    return true;
}

// mInitialized drops first. The DDImages wrapping the cursor and screen surfaces are deleted
// before those surfaces are released. Surfaces go from draw to back to primary. The device returns
// to normal cooperation before it is released.
void DDInterface::Cleanup()
{
    AutoLock aLock(mCritSect);
    mInitialized = false;
    if (mD3DInterface != nullptr)
        mD3DInterface->RemoveAllTextures();
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    ReleaseAndClear(mOldCursorArea);
    ReleaseAndClear(mNewCursorArea);
    delete mScreenImage;
    mScreenImage = nullptr;
    ReleaseAndClear(mDrawSurface);
    ReleaseAndClear(mSecondarySurface);
    ReleaseAndClear(mPrimarySurface);
    if (mDD != nullptr) {
        mDD->SetCooperativeLevel(mHWnd, plat::kCoopNormal);
        ReleaseAndClear(mDD);
    }
}

// Holds the display lock for the whole set-up; InitDisplayLocked expects it to be held.
int DDInterface::InitDisplay(void* theWindow, bool isWindowed)
{
    AutoLock aLock(mCritSect);
    return InitDisplayLocked(theWindow, isWindowed);
}

int DDInterface::InitDisplayLocked(void* theWindow, bool isWindowed)
{
    mInitialized = false;
    Cleanup();

    // The device is created before the 3-D test because the tester is handed mDD. Its result is
    // checked only after the fields below are reset, so they hold the new sizes even when creation
    // failed.
    plat::HResult aCreateResult = plat::VideoDevice::Create(&mDD);
    if (Do3DTest(theWindow))
        mApp->On3DTestDone();

    mHWnd = plat::WindowIdOf(theWindow);
    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mAspect.Set(mWidth, mHeight);
    mDesktopWidth = plat::GetSystemMetrics(plat::SM_CXSCREEN);
    mDesktopHeight = plat::GetSystemMetrics(plat::SM_CYSCREEN);
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mIsWidescreen = false;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mApp->mScreenBounds = mPresentationRect;
    mFullscreenBits = mApp->mFullScreenBits;
    mIsWindowed = isWindowed;
    mHasOldCursorArea = false;
    mOverlayImage = nullptr;
    mPresentedCursorImage = nullptr;
    mWholeFramePending = true;
    mAreasNoted = false;
    mUnshownAreas.clear();

    DebugPrintf("Application requests %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mWidth),
                static_cast<unsigned long>(mHeight), mAspect.mNumerator, mAspect.mDenominator);
    if (CheckResult(aCreateResult, "DirectDrawCreate"))
        return RESULT_DD_CREATE_FAIL;

    plat::HResult aResult;
    // In windowed mode the primary is the shared desktop, taken at normal cooperation. The draw
    // surface has the app's size, and a clipper tied to the window keeps blits inside it.
    if (isWindowed) {
        DebugPrintf("Hack aspect is                   [%2d:%2d]\n", mApp->mAspectRatio.mNumerator,
                    mApp->mAspectRatio.mDenominator);
        DebugPrintf("Window is            %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDisplayWidth),
                    static_cast<unsigned long>(mDisplayHeight), mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);
        mDD->SetCooperativeLevel(mHWnd, plat::kCoopNormal);

        plat::SurfaceDesc aDesc;
        aDesc.flags = plat::kDescCaps;
        aDesc.caps = plat::kCapsPrimary | (mIs3D ? static_cast<uint32_t>(plat::kCaps3DDevice) : 0u);
        aResult = CreateSurface(aDesc, &mPrimarySurface);
        // A wrong colour depth is tested before CheckResult so it gets its own code rather than
        // RESULT_SURFACE_FAIL.
        if (aResult == plat::DDERR_INVALIDPIXELFORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (CheckResult(aResult, "CreateSurface Windowed Primary"))
            return RESULT_SURFACE_FAIL;

        plat::SurfaceDesc aDraw;
        aDraw.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight;
        aDraw.width = static_cast<uint32_t>(mWidth);
        aDraw.height = static_cast<uint32_t>(mHeight);
        aDraw.caps = DrawSurfaceCaps();
        if (CheckResult(CreateSurface(aDraw, &mDrawSurface), "CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;

        plat::Clipper* aClipper = nullptr;
        if (CheckResult(mDD->CreateClipper(&aClipper), "CreateClipper Windowed"))
            return RESULT_FAIL;
        if (!plat::Failed(aClipper->SetWindow(mHWnd)))
            mPrimarySurface->SetClipper(aClipper);
        aClipper->Release();
    } else {
        DebugPrintf("Desktop is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDesktopWidth),
                    static_cast<unsigned long>(mDesktopHeight), mDesktopAspect.mNumerator, mDesktopAspect.mDenominator);
        // This is pillarboxing. With 3-D and an app narrower than the desktop, the mode is set to
        // the desktop size and the frame is centred. For 800x600 on 1920x1080, aWidth = 800 × 1080
        // / 600 = 1440, so the rect is x 240, width 1440, height 1080.
        if (mIs3D && mAspect < mDesktopAspect) {
            mDisplayWidth = mDesktopWidth;
            mDisplayHeight = mDesktopHeight;
            mDisplayAspect = mDesktopAspect;
            mIsWidescreen = true;
            int aWidth = mHeight != 0 ? mWidth * mDesktopHeight / mHeight : mDesktopWidth;
            mPresentationRect = Rect((mDesktopWidth - aWidth) / 2, 0, aWidth, mDesktopHeight);
        }
        DebugPrintf("Display is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDisplayWidth),
                    static_cast<unsigned long>(mDisplayHeight), mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);
        // Exclusive full-screen cooperation is taken before the display mode is changed.
        if (CheckResult(mDD->SetCooperativeLevel(mHWnd, plat::kCoopExclusive | plat::kCoopFullScreen),
                        "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        if (CheckResult(mDD->SetDisplayMode(static_cast<uint32_t>(mDisplayWidth), static_cast<uint32_t>(mDisplayHeight),
                                            static_cast<uint32_t>(mFullscreenBits)),
                        "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;

        plat::SurfaceDesc aDesc;
        // This creates a flip chain with one back buffer, which GetAttachedSurface then stores in
        // mSecondarySurface.
        aDesc.flags = plat::kDescCaps | plat::kDescBackBufferCount;
        aDesc.backBufferCount = 1;
        aDesc.caps = plat::kCapsPrimary | plat::kCapsFlip | plat::kCapsComplex | (mIs3D ? static_cast<uint32_t>(plat::kCaps3DDevice) : 0u);
        if (CheckResult(CreateSurface(aDesc, &mPrimarySurface), "CreateSurface FullScreen Primary"))
            return RESULT_SURFACE_FAIL;
        if (CheckResult(mPrimarySurface->GetAttachedSurface(&mSecondarySurface), "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;
        // Only the presentation rect is drawn later, so both buffers are zeroed once to blank the
        // side bars.
        if (mIsWidescreen) {
            ClearSurface(mPrimarySurface);
            ClearSurface(mSecondarySurface);
        }

        plat::SurfaceDesc aDraw;
        aDraw.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight;
        aDraw.width = static_cast<uint32_t>(mWidth);
        aDraw.height = static_cast<uint32_t>(mHeight);
        aDraw.caps = DrawSurfaceCaps();
        if (CheckResult(CreateSurface(aDraw, &mDrawSurface), "CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;

        plat::Clipper* aClipper = nullptr;
        if (CheckResult(mDD->CreateClipper(&aClipper), "CreateClipper FullScreen"))
            return RESULT_FAIL;
        if (!plat::Failed(aClipper->SetWindow(mHWnd)))
            mPrimarySurface->SetClipper(aClipper);
        aClipper->Release();

        // Without flipping, the GDI surface stays in front and frames reach it by blit.
        if (!mApp->mEnableFlipping)
            mDD->FlipToGDISurface();
    }
    DebugPrintf("Draw buffer is       %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mWidth),
                static_cast<unsigned long>(mHeight), mAspect.mNumerator, mAspect.mDenominator);

    // A failed query or a rate under 60 becomes 60, and one over 100 becomes 100; both cases mark
    // mNoVSyncRefresh. mRefreshRate is therefore never 0, and mMillisecondsPerFrame lies between
    // 1000/100 = 10 and 1000/60 = 16.
    uint32_t aRate = 0;
    aResult = mDD->GetMonitorFrequency(&aRate);
    if (plat::Failed(aResult) || aRate < 60) {
        mRefreshRate = 60;
        mApp->mNoVSyncRefresh = true;
    } else if (aRate > 100) {
        mRefreshRate = 100;
        mApp->mNoVSyncRefresh = true;
    } else {
        mRefreshRate = aRate;
    }
    mMillisecondsPerFrame = 1000 / mRefreshRate;

    // Two system-memory surfaces of cursor size: one keeps what lies under the drawn cursor, the
    // other is scratch for the next spot. Each is wrapped in a DDImage without alpha.
    for (int i = 0; i < 2; i++) {
        plat::SurfaceDesc aDesc;
        aDesc.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight;
        aDesc.width = static_cast<uint32_t>(mCursorWidth);
        aDesc.height = static_cast<uint32_t>(mCursorHeight);
        aDesc.caps = plat::kCapsOffscreen | plat::kCapsSystemMemory;
        plat::Surface*& aSurface = i == 0 ? mOldCursorArea : mNewCursorArea;
        if (CheckResult(CreateSurface(aDesc, &aSurface), i == 0 ? "CreateSurface OldCursorArea" : "CreateSurface NewCursorArea"))
            return RESULT_SURFACE_FAIL;
        DDImage*& anImage = i == 0 ? mOldCursorAreaImage : mNewCursorAreaImage;
        anImage = new DDImage(this);
        anImage->SetSurface(aSurface);
        anImage->SetAlphaFlags(false, false);
    }

    // The depth is checked again because BuildFormatTables and the cursor blending handle only 2-
    // or 4-byte pixels.
    plat::SurfaceDesc aPrimaryDesc;
    mPrimarySurface->GetDesc(aPrimaryDesc);
    if (aPrimaryDesc.format.bitCount != 16 && aPrimaryDesc.format.bitCount != 32)
        return RESULT_INVALID_COLORDEPTH;
    BuildFormatTables(aPrimaryDesc);

    // This builds mScreenImage over the chosen surface. It must come after the draw and back
    // surfaces exist.
    SetVideoMemoryDraw(mVideoOnlyDraw);

    // 3-D is initialised last, once every surface and the screen image exist. A failure keeps the
    // error text from the 3-D layer.
    if (mIs3D && !mD3DInterface->Init(this)) {
        mErrorString = "3D init error: " + GetD3DLastError();
        return RESULT_3D_FAIL;
    }

    // Counts successful initialisations only; every earlier return leaves it unchanged.
    mInitCount++;
    mInitialized = true;
    return RESULT_OK;
}

// In 3-D the draw surface lives in video memory as a render target; otherwise it lives in system
// memory.
uint32_t DDInterface::DrawSurfaceCaps() const
{
    return mIs3D ? static_cast<uint32_t>(plat::kCapsOffscreen | plat::kCapsVideoMemory | plat::kCaps3DDevice)
                 : static_cast<uint32_t>(plat::kCapsOffscreen | plat::kCapsSystemMemory);
}

// Derives each channel's shift and width from its mask, then rebuilds the add tables and the
// 8-bit-to-channel conversion tables. An empty mask gives width 1.
void DDInterface::BuildFormatTables(const plat::SurfaceDesc& theDesc)
{
    mRGBBits = theDesc.format.bitCount;
    mRedMask = theDesc.format.redMask;
    mGreenMask = theDesc.format.greenMask;
    mBlueMask = theDesc.format.blueMask;
    mRedShift = LowestBit(mRedMask);
    mGreenShift = LowestBit(mGreenMask);
    mBlueShift = LowestBit(mBlueMask);
    mRedBits = HighestBit(mRedMask) - mRedShift + 1;
    mGreenBits = HighestBit(mGreenMask) - mGreenShift + 1;
    mBlueBits = HighestBit(mBlueMask) - mBlueShift + 1;

    // Old tables are freed so that re-initialising does not leak them; delete[] on nullptr does
    // nothing.
    delete[] mRedAddTable;
    delete[] mGreenAddTable;
    delete[] mBlueAddTable;
    mRedAddTable = MakeAddTable(mRedBits);
    mGreenAddTable = MakeAddTable(mGreenBits);
    mBlueAddTable = MakeAddTable(mBlueBits);

    for (uint32_t v = 0; v < 256; v++) {
        // This scales 0..255 onto the mask and keeps only the mask's bits. For red 0xF800 and v =
        // 128: 128 × 63488 / 255 = 31868 (0x7C7C), and & 0xF800 gives 0x7800, which is level 15 of
        // 31. v = 255 gives the full mask.
        mRedConvTable[v] = (v * mRedMask / 255) & mRedMask;
        mGreenConvTable[v] = (v * mGreenMask / 255) & mGreenMask;
        mBlueConvTable[v] = (v * mBlueMask / 255) & mBlueMask;
    }
}

// When no secondary surface exists, as in windowed mode, one is created in video memory whatever
// the argument. A failure there only turns video drawing off. The screen image is rebuilt on each
// call, and mNoLock and mVideoMemory follow the surface it wraps.
void DDInterface::SetVideoMemoryDraw(bool videoMemoryDraw)
{
    AutoLock aLock(mCritSect);
    mVideoOnlyDraw = videoMemoryDraw;
    if (mSecondarySurface == nullptr && mDD != nullptr) {
        plat::SurfaceDesc aDesc;
        aDesc.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight;
        aDesc.width = static_cast<uint32_t>(mWidth);
        aDesc.height = static_cast<uint32_t>(mHeight);
        aDesc.caps = plat::kCapsVideoMemory;
        if (plat::Failed(CreateSurface(aDesc, &mSecondarySurface)))
            mVideoOnlyDraw = false;
    }
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->SetSurface(mVideoOnlyDraw ? mSecondarySurface : mDrawSurface);
    mScreenImage->mNoLock = mVideoOnlyDraw;
    mScreenImage->mVideoMemory = mVideoOnlyDraw;
    mScreenImage->SetAlphaFlags(false, false);
}

} // namespace Quor
