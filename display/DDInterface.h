// The display device: builds the primary, back and draw surfaces for a window or for full
// screen, holds the pixel format with its conversion and saturation tables, the screen image,
// the set of live display images and the software cursor, and presents each frame.
#pragma once

#include "display/NativeDisplay.h"
#include "app/QuorAppBase.h"
#include "graphics/Rect.h"
#include "platform/Results.h"
#include "platform/Threads.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace plat {
class VideoDevice;
class Surface;
struct SurfaceDesc;
} // namespace plat

namespace Quor {

class QuorAppBase;
class D3DInterface;
class D3DTester;
class DDImage;
class Image;
class MemoryImage;

// True when the primary surface's blue mask < green mask < red mask; set by every
// DDInterface::CreateSurface and read by the surface blitters.
extern std::atomic<bool> gDisplayRGBOrder;

class DDInterface : public NativeDisplay {
public:
    // Holds the display lock for a scope.
    class AutoLock {
    public:
        explicit AutoLock(plat::CriticalSection& theLock) : mLock(theLock) { mLock.Enter(); }
        ~AutoLock() { mLock.Leave(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        plat::CriticalSection& mLock;
    };

    enum {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    explicit DDInterface(QuorAppBase* theApp);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // theWindow is the window handle as the application holds it.
    int InitDisplay(void* theWindow, bool isWindowed);
    static std::string ResultToString(int theResult);
    DDImage* GetScreenImage() { return mScreenImage; }
    plat::HResult CreateSurface(plat::SurfaceDesc& theDesc, plat::Surface** theSurface);
    void ClearSurface(plat::Surface* theSurface);
    void SetVideoMemoryDraw(bool videoMemoryDraw);
    void AddImage(DDImage* theImage);
    void RemoveImage(DDImage* theImage);
    void RemoveImageTextures(MemoryImage* theImage);
    void Cleanup();
    bool CheckResult(plat::HResult theResult, const char* theLabel);
    bool Do3DTest(void* theWindow);

    // Presenting and the software cursor (DDInterfaceRedraw.cpp).
    // Presents the part of the frame within the clip rectangle; without one, the frame: only the
    // areas noted as drawn since the last frame when they were noted (with the cursor's), else
    // the whole of it.
    bool RedrawScreen(const Rect* theDirtyRect);
    // Notes the parts of the draw buffer drawn for the next frame (none: only the cursor may have
    // changed). Areas noted by draws whose frame was not yet presented are kept with them.
    void NoteDrawnAreas(const std::vector<Rect>& theAreas);
    // The next frame goes up whole (the picture changed where nobody noted, or the window lost
    // what it showed).
    void ShowWholeFrame();
    // True when areas were drawn that no frame presented yet.
    bool HasUnshownAreas();
    bool SetCursorImage(Image* theImage);
    void SetCursorPos(int theX, int theY);
    void DrawCursorTo(plat::Surface* theSurface, bool screenCoordinates);
    void RestoreCursorArea(plat::Surface* theSurface);
    void MoveCursor(plat::Surface* thePrimary, int theX, int theY);
    // True when the cursor's shape, its showing or its place differ from what the screen shows:
    // the next frame must present it even when the widgets drew nothing.
    bool CursorChanged();

    QuorAppBase* mApp = nullptr;
    D3DInterface* mD3DInterface = nullptr;
    D3DTester* mD3DTester = nullptr;
    bool mIs3D = false;
    plat::CriticalSection mCritSect;
    std::atomic<bool> mInRedraw{false};
    std::atomic<bool> mCursorMovedInRedraw{false}; // a position came in while a frame was presented
    plat::VideoDevice* mDD = nullptr;
    plat::Surface* mPrimarySurface = nullptr;
    plat::Surface* mSecondarySurface = nullptr; // full screen: the back buffer; windowed: video-memory draw surface
    plat::Surface* mDrawSurface = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    Ratio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    Ratio mDesktopAspect;
    bool mIsWidescreen = false; // aspect corrected
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    Ratio mDisplayAspect;
    Rect mPresentationRect;
    int mFullscreenBits = 0;
    uint32_t mRefreshRate = 60;
    uint32_t mMillisecondsPerFrame = 16;
    int mScanLineFailCount = 0;
    int* mRedAddTable = nullptr;
    int* mGreenAddTable = nullptr;
    int* mBlueAddTable = nullptr;
    uint32_t mRedConvTable[256] = {};
    uint32_t mGreenConvTable[256] = {};
    uint32_t mBlueConvTable[256] = {};
    bool mInitialized = false;
    uint32_t mHWnd = 0;
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr;
    std::set<DDImage*> mDDImageSet;
    bool mVideoOnlyDraw = false;
    int mInitCount = 0;
    int mCursorWidth = 64;
    int mCursorHeight = 64;
    std::atomic<int> mCursorX{0};
    std::atomic<int> mCursorY{0};
    int mCursorDrawnX = 0;
    int mCursorDrawnY = 0;
    Image* mCursorImage = nullptr;
    bool mHasOldCursorArea = false; // the cursor is drawn
    plat::Surface* mOldCursorArea = nullptr;
    plat::Surface* mNewCursorArea = nullptr;
    DDImage* mOldCursorAreaImage = nullptr;
    DDImage* mNewCursorAreaImage = nullptr;
    std::string mErrorString;

private:
    // 3-D: the cursor goes on the screen as the video device's overlay, drawn over the frame at
    // each presentation, so that nothing is read back from the renderer for it. Hands the device
    // the cursor image when it changed and places it at (theX, theY); true when what the window
    // shows changed.
    bool PlaceCursorOverlay(int theX, int theY);
    // The cursor image the overlay should hold: none without a software cursor or its pixels.
    MemoryImage* OverlayCursorImage();
    // The parts of the draw buffer a frame presents: the areas drawn, and the cursor's old and
    // new areas when the cursor changed; none when nothing is to be shown.
    std::vector<Rect> PresentedAreas(const std::vector<Rect>& theDrawn, int theCursorX, int theCursorY) const;
    // Presents a frame: the whole of it without areas.
    bool RedrawFrame(const std::vector<Rect>* theDirtyAreas);
    Image* mOverlayImage = nullptr;         // the cursor image the device's overlay holds
    Image* mPresentedCursorImage = nullptr; // the cursor image on the screen after the last frame
    bool mWholeFramePending = true;         // a new screen shows nothing yet: the next frame goes whole
    bool mAreasNoted = false;               // the next frame's drawn areas are known
    std::vector<Rect> mUnshownAreas;        // drawn since the last frame, not yet presented

    int InitDisplayLocked(void* theWindow, bool isWindowed);
    uint32_t DrawSurfaceCaps() const;
    void BuildFormatTables(const plat::SurfaceDesc& theDesc);
    // Draws the cursor image with its top-left corner at (theX, theY) on the surface, blended
    // by its alpha and cut to the surface.
    // Blends the cursor image onto a surface at (x, y), within theClip when one is given.
    void DrawCursorImage(plat::Surface* theSurface, int theX, int theY, const Rect* theClip = nullptr);
    // A software-drawn frame carries the cursor at (theX, theY) in the surface it is presented
    // from (the draw surface, in its own coordinates, or the back buffer, in the screen's); after
    // a blit from the draw surface it gets back what lay beneath the cursor, and the saved area
    // goes on serving the cursor the screen now shows.
    void DrawCursorIntoFrame(plat::Surface* theSurface, int theX, int theY);
    void TakeCursorOutOfFrame();
    Rect CursorArea(int theX, int theY) const;
    bool SaveUnder(plat::Surface* theArea, plat::Surface* theSurface, Rect& theDest, Rect& theSource);
};

} // namespace Quor
