// Display surfaces in memory and their presentation through an SDL renderer and one streaming
// texture per primary surface.
#include "platform/Video.h"

#include "platform/Render3D.h"
#include "platform/VideoShared.h"
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace plat {

namespace {

// Guards gHaveSettings and gSettings together. Reads go through Settings and writes through
// SetVideoTestSettings, so a caller always sees the flag and the values from the same moment.
std::mutex gSettingsMutex;
// When false, no test settings are in force, and callers ignore the fields of gSettings entirely.
bool gHaveSettings = false;
VideoTestSettings gSettings;

// Returns a copy and sets have under the lock, so callers can use the values after the lock is
// gone without racing a concurrent SetVideoTestSettings.
VideoTestSettings Settings(bool& have)
{
    std::lock_guard lock(gSettingsMutex);
    have = gHaveSettings;
    return gSettings;
}

// Holds every device made by Create and not yet released to zero; Release erases it.
// PresentAllPending walks this list.
std::mutex gDevicesMutex;
std::vector<VideoDevice*> gDevices;

// Tests whether the set bits form one unbroken run. Shifting out the trailing zeros leaves 2^n−1
// only for a contiguous run, and adding one to that clears every set bit. Example: 0x7E0 >> 5 =
// 0x3F, and 0x3F & 0x40 = 0, so true; 0x5 stays 0x5, and 0x5 & 0x6 = 4, so false. Zero is rejected
// first, because countr_zero would give 32 and the shift would then span the full width.
bool ContiguousMask(uint32_t m)
{
    if (m == 0)
        return false;
    uint32_t shifted = m >> std::countr_zero(m);
    return (shifted & (shifted + 1)) == 0;
}

// Reads one pixel as a number for comparing with a colour key. memcpy avoids unaligned reads; 2
// and 4 bytes come in native order, while 3 bytes are assembled low byte first. Any bpp other than
// 2 or 3 reads 4 bytes.
uint32_t ReadPixel(const uint8_t* p, uint32_t bpp)
{
    switch (bpp) {
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3: return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// True only for a non-empty rectangle wholly within a w by h buffer, with right and bottom
// exclusive. Example: {0,0,640,480} fits 640x480, {0,0,641,480} does not, and {5,5,5,10} fails as
// empty.
bool Inside(const VRect& r, int32_t w, int32_t h)
{
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom;
}

// When the rectangles do not meet, right and bottom are pulled back to left and top. The result is
// then empty with zero size rather than negative size, which Empty and Width rely on. Example:
// {0,0,10,10} and {20,0,30,10} give {20,0,20,10}.
VRect Intersect(const VRect& a, const VRect& b)
{
    VRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool SameRect(const VRect& a, const VRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Empty(const VRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// An empty side is ignored, so folding parts into a zero VRect{} does not drag the bound out to
// the origin.
VRect Union(const VRect& a, const VRect& b)
{
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return VRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The most separate rectangles kept for one frame; past this, AddDirtyPart collapses the list into
// one bounding rectangle.
constexpr size_t kMostDirtyParts = 16;

// Adds a changed part to a frame's list: the parts it meets are joined into it, and a list grown
// too long becomes the one rectangle bounding it.
void AddDirtyPart(std::vector<VRect>& parts, const VRect& rect)
{
    if (Empty(rect))
        return;
    VRect joined = rect;
    // Only a part whose overlap with joined is non-empty is merged, so parts that merely share an
    // edge stay separate. Example: {0,0,10,10} and {10,0,20,10} intersect to zero width and both
    // stay in the list. After the loop no listed part overlaps joined, so parts stay mutually
    // non-overlapping.
    for (size_t i = 0; i < parts.size();) {
        if (Empty(Intersect(parts[i], joined))) {
            ++i;
            continue;
        }
        joined = Union(joined, parts[i]);
        parts.erase(parts.begin() + static_cast<ptrdiff_t>(i));
        i = 0; // the grown part may meet one passed already
    }
    parts.push_back(joined);
    // Example: a 17th disjoint part replaces all 17 with their bound, which also covers the gaps
    // between them.
    if (parts.size() > kMostDirtyParts) {
        VRect all{};
        for (const VRect& part : parts)
            all = Union(all, part);
        parts.assign(1, all);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pixel formats

bool PixelFormat::IsValid() const
{
    // Only 16, 24 and 32 bits are accepted. Each mask must be one contiguous run that fits in
    // bitCount bits, and the three masks must not share bits. Example: 0xF800, 0x7E0 and 0x1F pass
    // at 16 bits.
    if (bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    // The largest value bitCount bits can hold, e.g. 0xFFFF for 16; a mask above it names bits the
    // pixel does not have.
    uint64_t limit = bitCount == 32 ? 0xFFFFFFFFull : ((1ull << bitCount) - 1);
    for (uint32_t m : {redMask, greenMask, blueMask}) {
        if (!ContiguousMask(m) || m > limit)
            return false;
    }
    return (redMask & greenMask) == 0 && (redMask & blueMask) == 0 && (greenMask & blueMask) == 0;
}

// Falls back to a default-constructed PixelFormat when the masks fail IsValid; GetDesktop checks
// the result with IsValid again.
PixelFormat PixelFormatFromMasks(uint32_t bitCount, uint32_t red, uint32_t green, uint32_t blue)
{
    PixelFormat f{bitCount, red, green, blue};
    return f.IsValid() ? f : PixelFormat{};
}

// Null turns the settings off and resets them. Otherwise they are copied under the lock, so the
// caller's struct need not outlive the call.
void SetVideoTestSettings(const VideoTestSettings* settings)
{
    std::lock_guard lock(gSettingsMutex);
    gHaveSettings = settings != nullptr;
    gSettings = settings ? *settings : VideoTestSettings{};
}

namespace detail {

// Starts from 1024x768 in kFormatXRGB8888. SDL's desktop mode for display 0 replaces the size when
// the video system is up and reports a positive size. It replaces the format only when its masks
// form a valid PixelFormat. Test settings then override both: the size only when width and height
// are positive, and the format when its bitCount is non-zero.
DesktopInfo GetDesktop()
{
    DesktopInfo d;
    d.width = 1024;
    d.height = 768;
    d.format = kFormatXRGB8888;
    if (EnsureVideoSystem()) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            d.width = mode.w;
            d.height = mode.h;
            int bpp = 0;
            uint32_t r = 0, g = 0, b = 0, a = 0;
            if (SDL_PixelFormatEnumToMasks(mode.format, &bpp, &r, &g, &b, &a)) {
                // SDL's bpp counts only the bits in use, which can be fewer than the bits stored
                // for padded layouts. The stored size, bytes times 8, is used because it is the
                // stride BytesPerPixel walks elsewhere; for example, a padded 32-bit mode yields
                // bitCount 32.
                uint32_t bytes = SDL_BYTESPERPIXEL(mode.format);
                PixelFormat f = PixelFormatFromMasks(bytes * 8, r, g, b);
                if (f.IsValid())
                    d.format = f;
            }
        }
    }
    bool have = false;
    VideoTestSettings s = Settings(have);
    if (have) {
        if (s.desktopWidth > 0 && s.desktopHeight > 0) {
            d.width = s.desktopWidth;
            d.height = s.desktopHeight;
        }
        if (s.desktopFormat.bitCount != 0)
            d.format = s.desktopFormat;
    }
    return d;
}

// The device list is copied and each device gets an AddRef under gDevicesMutex; presenting then
// happens outside the lock. The reference keeps a device alive while it presents. Release runs
// outside the lock because a last Release locks gDevicesMutex itself, and std::mutex cannot be
// taken twice by one thread.
void PresentAllPending()
{
    std::vector<VideoDevice*> devices;
    {
        std::lock_guard lock(gDevicesMutex);
        devices = gDevices;
        for (VideoDevice* d : devices)
            d->AddRef();
    }
    for (VideoDevice* d : devices) {
        d->PresentPending();
        d->Release();
    }
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Presentation

namespace {

// Running totals, in pixels, of pixels read back from and uploaded to the renderer, reported by
// GetGpuTransfers. gWholeReads counts reads that covered a whole surface.
std::atomic<uint64_t> gPixelsRead{0};
std::atomic<uint64_t> gPixelsUploaded{0}; // into target textures and the presentation's texture
std::atomic<uint64_t> gWholeReads{0};

} // namespace

// The overlay of a device as one presentation draws it.
struct OverlayView {
    // Borrows the device's overlay buffer for one present only. version lets Presenter skip
    // uploading an overlay it already holds.
    const std::vector<uint32_t>* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t version = 0;
    int32_t x = 0;
    int32_t y = 0;
    // The overlay is cut to this rectangle, in picture coordinates, before it is drawn.
    VRect clip{};
    bool shown = false;
};

// Draws one device's primary into its window through a renderer shared per window. Show uploads
// memory pixels into a streaming texture and presents them. ShowTexture presents a target texture
// that already holds the picture. mShown records whether the window shows exactly the streaming
// texture, which is what allows partial redraws on a software renderer.
class Presenter {
public:
    ~Presenter() { Drop(); }

    // Textures are destroyed before the hold is released, because the textures belong to the
    // renderer and dropping mHold may destroy that renderer.
    void Drop()
    {
        if (mTexture)
            SDL_DestroyTexture(mTexture);
        mTexture = nullptr;
        if (mOverlay)
            SDL_DestroyTexture(mOverlay);
        mOverlay = nullptr;
        mHold.reset();
        mRenderer = nullptr;
        mWindow = nullptr;
    }

    // The renderer of the window, made or taken over when the window changed; false when the
    // window is gone. mRenderer stays null when no renderer can be made.
    bool Attach(WindowId window, bool inMemory)
    {
        // The window is looked up on each call, so a closed window reports false. Only a different
        // window triggers Drop and a new renderer; the same window keeps its textures. inMemory
        // counts only when AcquireWindowRenderer first makes a renderer for the window; a renderer
        // it already knows is reused whatever is asked.
        SDL_Window* win = SDL_GetWindowFromID(window);
        if (!win)
            return false;
        if (win != mWindow) {
            Drop();
            mWindow = win;
            mHold = detail::AcquireWindowRenderer(window, inMemory);
            mRenderer = mHold ? mHold->renderer : nullptr;
            // With no renderer, mWindow is cleared so the next call tries again. The call still
            // returns true because the window exists; callers see the null mRenderer and skip
            // drawing.
            if (!mRenderer) {
                mWindow = nullptr;
                return true;
            }
            SDL_RendererInfo info;
            // This decides whether Show may redraw only the dirty parts.
            mSoftware = SDL_GetRendererInfo(mRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            mShown = false;
        }
        return true;
    }

    // Only full screen sets a logical size, so SDL scales the w by h picture to the output; 0,0
    // turns scaling off when windowed. Any change clears mShown, since the window no longer
    // matches the streaming texture. The values are cached so repeated calls skip SDL.
    void SetLogicalSize(int32_t w, int32_t h, bool fullScreen)
    {
        if (fullScreen != mFullScreen || mLogicalW != w || mLogicalH != h) {
            mShown = false;
            SDL_RenderSetLogicalSize(mRenderer, fullScreen ? w : 0, fullScreen ? h : 0);
            mFullScreen = fullScreen;
            mLogicalW = w;
            mLogicalH = h;
        }
    }

    // Draws the overlay over what was drawn; false when nothing of it was drawn.
    bool DrawOverlay(const OverlayView& o)
    {
        if (!o.shown || o.pixels == nullptr || o.pixels->empty())
            return false;
        // The texture is rebuilt only when the device's version changed, which SetOverlay causes.
        // Moving the overlay keeps the same version and only changes the copy rectangles.
        if (!mOverlay || mOverlayVersion != o.version) {
            if (mOverlay)
                SDL_DestroyTexture(mOverlay);
            mOverlay = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         static_cast<int>(o.width), static_cast<int>(o.height));
            if (!mOverlay)
                return false;
            // Overlay rows are tightly packed 32-bit ARGB, so the pitch is width times 4.
            if (SDL_UpdateTexture(mOverlay, nullptr, o.pixels->data(), static_cast<int>(o.width * 4)) != 0) {
                SDL_DestroyTexture(mOverlay);
                mOverlay = nullptr;
                return false;
            }
            // Blending lets the transparent overlay pixels show the picture underneath.
            SDL_SetTextureBlendMode(mOverlay, SDL_BLENDMODE_BLEND);
            mOverlayVersion = o.version;
        }
        // from is the same cut expressed in the overlay's own coordinates. Example: a 100x50
        // overlay at (20,10) with clip {0,0,80,40} gives cut {20,10,80,40}, from {0,0,60,30} and
        // to {20,10,60,30}.
        const VRect whole{o.x, o.y, o.x + static_cast<int32_t>(o.width), o.y + static_cast<int32_t>(o.height)};
        const VRect cut = Intersect(whole, o.clip);
        if (Empty(cut))
            return false;
        const SDL_Rect from{cut.left - o.x, cut.top - o.y, cut.Width(), cut.Height()};
        const SDL_Rect to{cut.left, cut.top, cut.Width(), cut.Height()};
        return SDL_RenderCopy(mRenderer, mOverlay, &from, &to) == 0;
    }

    // Shows a target texture holding the whole picture, the overlay over it; false when the
    // window is gone. overlayDrawn says whether the overlay went on the screen.
    bool ShowTexture(WindowId window, SDL_Texture* texture, int32_t w, int32_t h, bool fullScreen,
                     const OverlayView& overlay, bool& overlayDrawn)
    {
        overlayDrawn = false;
        // A target texture is always drawn on the renderer, so the memory frame-buffer renderer is
        // not asked for.
        if (!Attach(window, false))
            return false;
        if (!mRenderer)
            return true;
        // A surface's texture may have been left as the render target; the window must be the
        // target here.
        SDL_SetRenderTarget(mRenderer, nullptr);
        SetLogicalSize(w, h, fullScreen);
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        // No blending, so the copy replaces the cleared black completely.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(mRenderer, texture, nullptr, nullptr);
        overlayDrawn = DrawOverlay(overlay);
        SDL_RenderPresent(mRenderer);
        mShown = false; // the streaming texture no longer shows what the window does
        return true;
    }

    // Shows the dirty parts of the pixels; false when the window is gone.
    bool Show(WindowId window, const uint8_t* pixels, int32_t pitch, int32_t w, int32_t h, const PixelFormat& f,
              const std::vector<VRect>& dirty, bool fullScreen)
    {
        // A picture that shows unscaled goes to the window's own frame buffer; one scaled to a
        // full screen of another size is left to the GL renderer, which scales it best.
        int winW = 0, winH = 0;
        if (SDL_Window* win = SDL_GetWindowFromID(window))
            SDL_GetWindowSize(win, &winW, &winH);
        // Example: full screen at 640x480 in a 1920x1080 window asks for no memory renderer, while
        // windowed mode always asks for one.
        if (!Attach(window, !fullScreen || (winW == w && winH == h)))
            return false;
        // The layout of the memory pixels with no alpha mask, so the texture takes the bytes
        // unconverted.
        uint32_t sdlFormat = SDL_MasksToPixelFormatEnum(static_cast<int>(f.bitCount), f.redMask, f.greenMask, f.blueMask, 0);
        if (f.bitCount == 32)
            sdlFormat = SDL_MasksToPixelFormatEnum(32, f.redMask, f.greenMask, f.blueMask, 0);
        if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN)
            return true; // nothing this layer can show, but nothing is lost either
        if (!mRenderer)
            return true;
        SDL_SetRenderTarget(mRenderer, nullptr);
        const VRect full{0, 0, w, h};
        std::vector<SDL_Rect> parts;
        bool whole = false;
        // A new texture's contents are unknown, so whole is set and the full picture is uploaded
        // whatever dirty says.
        if (!mTexture || mTexW != w || mTexH != h || mTexFormat != sdlFormat) {
            if (mTexture)
                SDL_DestroyTexture(mTexture);
            mTexture = SDL_CreateTexture(mRenderer, sdlFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
            mTexW = w;
            mTexH = h;
            mTexFormat = sdlFormat;
            whole = true;
            if (!mTexture)
                return true;
        }
        SetLogicalSize(w, h, fullScreen);
        // Each part is cut to the picture. A part that sticks out sets whole, which forces a full
        // redraw below.
        for (const VRect& part : whole ? std::vector<VRect>{full} : dirty) {
            const VRect up = Intersect(part, full);
            if (Empty(up))
                continue;
            whole = whole || !SameRect(up, part);
            SDL_Rect r{up.left, up.top, up.Width(), up.Height()};
            // Rows keep the memory pitch, so SDL_UpdateTexture walks the original rows. Example:
            // with pitch 2560 at 4 bytes, a part at (10,20) starts 20*2560+10*4 = 51240 bytes in.
            const uint8_t* src = pixels + static_cast<ptrdiff_t>(up.top) * pitch + up.left * static_cast<int32_t>(f.BytesPerPixel());
            SDL_UpdateTexture(mTexture, &r, src, pitch);
            gPixelsUploaded += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
            parts.push_back(r);
        }
        // A software renderer keeps what it showed: unscaled, only the changed parts are drawn
        // again. Other renderers draw the whole picture every time.
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(mRenderer, &outW, &outH);
        // The partial path needs a software renderer, a window known to show this texture, no full
        // upload, and no scaling; anything else redraws everything.
        if (mSoftware && mShown && !whole && outW == w && outH == h) {
            // Nothing changed, so the window keeps its last frame and no present happens.
            if (parts.empty())
                return true;
            for (const SDL_Rect& r : parts)
                SDL_RenderCopy(mRenderer, mTexture, &r, &r);
            // The software renderer draws into the window's frame buffer: only the changed
            // parts of it go to the X server.
            if (SDL_RenderFlush(mRenderer) == 0 &&
                SDL_UpdateWindowSurfaceRects(mWindow, parts.data(), static_cast<int>(parts.size())) == 0) {
                // The partial update skips RenderPresent. If the flush or the surface update
                // fails, the code falls through to a normal present.
                return true;
            }
        } else {
            SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
            SDL_RenderClear(mRenderer);
            SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
        }
        SDL_RenderPresent(mRenderer);
        // Set after either path, because the window now shows exactly the streaming texture.
        mShown = true;
        return true;
    }

    // Reads the renderer's whole output, which can differ from the picture size when scaled. The
    // top byte is masked off so every pixel is 0x00RRGGBB whatever the renderer put there.
    bool ReadShown(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
    {
        if (!mRenderer)
            return false;
        SDL_SetRenderTarget(mRenderer, nullptr);
        if (SDL_GetRendererOutputSize(mRenderer, &width, &height) != 0 || width <= 0 || height <= 0)
            return false;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        if (SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) != 0)
            return false;
        for (uint32_t& p : pixels)
            p &= 0xFFFFFFu;
        return true;
    }

private:
    // A null value makes the next Attach build a new renderer.
    SDL_Window* mWindow = nullptr;
    // Keeps the shared renderer alive; mRenderer is a cached pointer taken from it.
    std::shared_ptr<detail::WindowRenderer> mHold;
    SDL_Renderer* mRenderer = nullptr;
    // The streaming texture for Show. mTexW, mTexH and mTexFormat describe it and decide when it
    // must be rebuilt.
    SDL_Texture* mTexture = nullptr;
    SDL_Texture* mOverlay = nullptr;
    uint64_t mOverlayVersion = 0;
    int32_t mTexW = 0;
    int32_t mTexH = 0;
    uint32_t mTexFormat = 0;
    bool mFullScreen = false;
    bool mSoftware = false;
    bool mShown = false;
    // Starts at -1 so the first SetLogicalSize always reaches SDL.
    int32_t mLogicalW = -1;
    int32_t mLogicalH = -1;
};

// ---------------------------------------------------------------------------------------------
// Window renderers and target textures

namespace detail {

// The list is swapped out under the lock and destroyed outside it. Threads queuing textures
// through SurfaceGpuAccess::Free then wait only for the swap.
void WindowRenderer::DestroyPending()
{
    std::vector<SDL_Texture*> list;
    {
        std::lock_guard lock(pendingMutex);
        list.swap(pending);
    }
    for (SDL_Texture* t : list)
        SDL_DestroyTexture(t);
}

// Pending textures go first, before the renderer they belong to. The renderer is destroyed only
// when this code created it (own).
WindowRenderer::~WindowRenderer()
{
    DestroyPending();
    if (renderer != nullptr && own)
        SDL_DestroyRenderer(renderer);
}

// Returns one WindowRenderer per SDL window, shared through weak pointers so it disappears when
// the last holder lets go. Threads other than the main thread get null. A renderer the window
// already had is adopted without ownership. Otherwise creation tries software (when inMemory),
// then the default renderer, then software.
std::shared_ptr<WindowRenderer> AcquireWindowRenderer(WindowId window, bool inMemory)
{
    // No lock is needed because only the main thread gets past the check below.
    static std::vector<std::weak_ptr<WindowRenderer>> known; // main thread only
    SDL_Window* win = SDL_GetWindowFromID(window);
    if (win == nullptr || !OnMainThread())
        return nullptr;
    // Expired entries are pruned on each call, so the list holds only live renderers.
    std::erase_if(known, [](const std::weak_ptr<WindowRenderer>& w) { return w.expired(); });
    for (const auto& w : known) {
        auto held = w.lock();
        if (held && held->window == win)
            return held;
    }
    auto hold = std::make_shared<WindowRenderer>();
    hold->window = win;
    hold->renderer = SDL_GetRenderer(win);
    if (hold->renderer == nullptr) {
        // Lines drawn as lines, as SDL's renderer on a memory surface draws them.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_LINE_METHOD, "2", SDL_HINT_DEFAULT);
        if (inMemory) {
            // The window's frame buffer of its own (shared memory with the X server), not one
            // more texture on a GL renderer.
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
            hold->renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
        }
        if (hold->renderer == nullptr)
            hold->renderer = SDL_CreateRenderer(win, -1, 0);
        if (hold->renderer == nullptr)
            hold->renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
        // Set only when this code created the renderer, so a renderer SDL already had for the
        // window is never destroyed here.
        hold->own = hold->renderer != nullptr;
    }
    if (hold->renderer == nullptr)
        return nullptr;
    known.push_back(hold);
    return hold;
}

} // namespace detail

namespace {


// The SDL layout of a memory pixel format (unknown when SDL has none).
uint32_t SdlFormatOf(const PixelFormat& f)
{
    // The alpha mask is 0, so layouts are matched without alpha.
    return SDL_MasksToPixelFormatEnum(static_cast<int>(f.bitCount), f.redMask, f.greenMask, f.blueMask, 0);
}

// Target textures are 32-bit without alpha whatever the memory layout: what every renderer
// can draw into.
constexpr uint32_t kTargetFormat = SDL_PIXELFORMAT_RGB888;

} // namespace

bool OnVideoThread()
{
    return detail::OnMainThread();
}

GpuTransfers GetGpuTransfers()
{
    // Each counter is loaded on its own, so the three values may come from slightly different
    // moments.
    return GpuTransfers{gPixelsRead.load(), gPixelsUploaded.load(), gWholeReads.load()};
}

// The texture side of a surface. At least one side is current: the memory pixels (memCurrent)
// or the texture (gpuCurrent); while the texture is not, the memory is uploaded whole before
// the renderer uses it again.
struct SurfaceGpu {
    // Keeps alive the renderer the texture was made on, since a texture draws only on its own
    // renderer.
    std::shared_ptr<detail::WindowRenderer> hold;
    SDL_Texture* texture = nullptr;
    // A new texture starts empty, so memory holds the newest pixels and CurrentTexture uploads
    // them before first use.
    bool memCurrent = true;
    bool gpuCurrent = false;
};

// Moves pixels between a surface's memory and its target texture and keeps memCurrent and
// gpuCurrent true to where the newest pixels are. CurrentTexture makes and fills the texture, and
// DrawTarget marks memory stale before drawing. ReadRect and UploadRect copy single rectangles,
// and Free releases the texture side. Lock, Blt and Present rely on these to decide when to read
// back or upload.
struct SurfaceGpuAccess {
    // Expects mGpu to be set.
    static SDL_Renderer* Renderer(const Surface* s) { return s->mGpu->hold->renderer; }
    static std::shared_ptr<detail::WindowRenderer> Hold(const Surface* s) { return s->mGpu ? s->mGpu->hold : nullptr; }

    // The target is switched only when it differs, which skips redundant SDL calls.
    static void Target(SDL_Renderer* r, SDL_Texture* t)
    {
        if (SDL_GetRenderTarget(r) != t)
            SDL_SetRenderTarget(r, t);
    }

    // Reads a rectangle of the texture into the memory pixels (which are then current there).
    static bool ReadRect(Surface* s, const VRect& rect)
    {
        // Pixels land at the rectangle's offset, using the surface's own pitch and layout, and SDL
        // converts them from the texture. memCurrent is left to callers. Pixels are counted even
        // when the read fails.
        if (Empty(rect))
            return true;
        SDL_Renderer* r = Renderer(s);
        Target(r, s->mGpu->texture);
        const SDL_Rect rr{rect.left, rect.top, rect.Width(), rect.Height()};
        uint8_t* at = s->mPixels.data() + static_cast<ptrdiff_t>(rect.top) * s->mPitch +
                      static_cast<ptrdiff_t>(rect.left) * s->mFormat.BytesPerPixel();
        const bool ok = SDL_RenderReadPixels(r, &rr, SdlFormatOf(s->mFormat), at, s->mPitch) == 0;
        gPixelsRead += static_cast<uint64_t>(rr.w) * static_cast<uint64_t>(rr.h);
        // Example: {0,0,640,480} on a 640x480 surface counts as a whole read.
        if (rect.left == 0 && rect.top == 0 && rect.right == static_cast<int32_t>(s->mWidth) &&
            rect.bottom == static_cast<int32_t>(s->mHeight))
            ++gWholeReads;
        return ok;
    }

    // Uploads a rectangle of the memory pixels into the texture.
    static bool UploadRect(Surface* s, const VRect& rect)
    {
        if (Empty(rect))
            return true;
        SDL_Renderer* r = Renderer(s);
        SDL_RenderFlush(r); // drawing queued for the texture goes first
        const SDL_Rect rr{rect.left, rect.top, rect.Width(), rect.Height()};
        const uint8_t* at = s->mPixels.data() + static_cast<ptrdiff_t>(rect.top) * s->mPitch +
                            static_cast<ptrdiff_t>(rect.left) * s->mFormat.BytesPerPixel();
        const uint32_t format = SdlFormatOf(s->mFormat);
        bool ok = false;
        // A layout matching the target uploads directly. Other layouts are converted into a tight
        // buffer of rw*4 bytes per row; e.g. a 100x10 rectangle of 16-bit pixels becomes 1000
        // uint32 values.
        if (format == kTargetFormat) {
            ok = SDL_UpdateTexture(s->mGpu->texture, &rr, at, s->mPitch) == 0;
        } else {
            std::vector<uint32_t> converted(static_cast<size_t>(rr.w) * static_cast<size_t>(rr.h));
            ok = SDL_ConvertPixels(rr.w, rr.h, format, at, s->mPitch, kTargetFormat, converted.data(), rr.w * 4) == 0 &&
                 SDL_UpdateTexture(s->mGpu->texture, &rr, converted.data(), rr.w * 4) == 0;
        }
        gPixelsUploaded += static_cast<uint64_t>(rr.w) * static_cast<uint64_t>(rr.h);
        return ok;
    }

    static VRect Whole(const Surface* s)
    {
        return VRect{0, 0, static_cast<int32_t>(s->mWidth), static_cast<int32_t>(s->mHeight)};
    }

    // The texture with the current pixels, made when needed; null when it cannot be.
    static SDL_Texture* CurrentTexture(Surface* s)
    {
        // Textures are made and used only on the main thread; other threads get null and callers
        // fall back or report still drawing.
        if (!detail::OnMainThread())
            return nullptr;
        if (s->mGpu == nullptr) {
            // The clipper's window takes precedence over the device's window.
            WindowId window = s->mClipper && s->mClipper->Window() ? s->mClipper->Window() : s->mDevice->mWindow;
            if (window == 0 || SdlFormatOf(s->mFormat) == SDL_PIXELFORMAT_UNKNOWN)
                return nullptr;
            auto hold = detail::AcquireWindowRenderer(window);
            if (!hold)
                return nullptr;
            SDL_Texture* t = SDL_CreateTexture(hold->renderer, kTargetFormat, SDL_TEXTUREACCESS_TARGET,
                                               static_cast<int>(s->mWidth), static_cast<int>(s->mHeight));
            if (t == nullptr)
                return nullptr;
            // No blending, so copying from this texture replaces the destination pixels.
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
            s->mGpu = new SurfaceGpu{std::move(hold), t, true, false};
        }
        SurfaceGpu* g = s->mGpu;
        // After the whole upload both sides are current, so memCurrent stays as it was.
        if (!g->gpuCurrent) {
            if (!UploadRect(s, Whole(s)))
                return nullptr;
            g->gpuCurrent = true;
        }
        return g->texture;
    }

    // The texture as something the renderer is about to draw into.
    static SDL_Texture* DrawTarget(Surface* s)
    {
        // The renderer is about to change the texture, so memory becomes stale; the next Lock
        // reads the texture back.
        SDL_Texture* t = CurrentTexture(s);
        if (t != nullptr)
            s->mGpu->memCurrent = false;
        return t;
    }

    // The surface is detached first. Off the main thread, the texture is queued on its renderer's
    // pending list for DestroyPending to destroy later.
    static void Free(Surface* s)
    {
        SurfaceGpu* g = s->mGpu;
        if (g == nullptr)
            return;
        s->mGpu = nullptr;
        if (detail::OnMainThread()) {
            SDL_DestroyTexture(g->texture);
        } else {
            std::lock_guard lock(g->hold->pendingMutex);
            g->hold->pending.push_back(g->texture);
        }
        delete g;
    }

    // The copy of a blit between two surfaces on the renderer: src's rectangle s drawn at d in
    // this one's, cut to clipped. False when it cannot go this way.
    static bool CopyOnRenderer(Surface* dst, Surface* src, const VRect& s, const VRect& d, const VRect& clipped)
    {
        // Both textures must share one WindowRenderer. The source rectangle is scaled to the
        // clipped part of d. Example: s={0,0,100,100}, d={0,0,200,200} and clipped={50,0,200,200}
        // give a source x of 50*100/200 = 25 and a width of 150*100/200 = 75.
        SDL_Texture* from = CurrentTexture(src);
        if (from == nullptr)
            return false;
        SDL_Texture* to = DrawTarget(dst);
        if (to == nullptr || dst->mGpu->hold != src->mGpu->hold)
            return false;
        SDL_Renderer* r = Renderer(dst);
        const int64_t sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
        const SDL_Rect sr{static_cast<int>(s.left + (clipped.left - d.left) * sw / dw),
                          static_cast<int>(s.top + (clipped.top - d.top) * sh / dh),
                          static_cast<int>(clipped.Width() * sw / dw), static_cast<int>(clipped.Height() * sh / dh)};
        const SDL_Rect dr{clipped.left, clipped.top, clipped.Width(), clipped.Height()};
        Target(r, to);
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        // Nearest sampling makes stretched copies repeat pixels the way the memory loop does,
        // rather than blend them.
        SDL_SetTextureScaleMode(from, SDL_ScaleModeNearest);
        return SDL_RenderCopy(r, from, &sr, &dr) == 0;
    }
};

namespace detail {

// Null-tolerant wrappers for the 3D side.
SDL_Texture* SurfaceDrawTarget(Surface* surface)
{
    return surface != nullptr ? SurfaceGpuAccess::DrawTarget(surface) : nullptr;
}

std::shared_ptr<WindowRenderer> SurfaceRenderer(Surface* surface)
{
    return surface != nullptr ? SurfaceGpuAccess::Hold(surface) : nullptr;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Surfaces

Surface::~Surface()
{
    SurfaceGpuAccess::Free(this);
}

uint32_t Surface::AddRef()
{
    return ++mRefs;
}

// On the last release: the clipper is released, and the back buffer's front pointer is cleared
// before it is released. The surface then leaves the device's list and is deleted. mDevice is
// copied first because the object is gone after delete; the device reference taken in
// CreateSurface is dropped last, so Forget runs on a live device.
uint32_t Surface::Release()
{
    uint32_t left = --mRefs;
    if (left == 0) {
        VideoDevice* device = mDevice;
        if (mClipper)
            mClipper->Release();
        if (mBack) {
            mBack->mFront = nullptr;
            mBack->Release();
        }
        device->Forget(this);
        delete this;
        device->Release();
    }
    return left;
}

HResult Surface::GetDesc(SurfaceDesc& desc) const
{
    desc.flags = kDescCaps | kDescWidth | kDescHeight | kDescPixelFormat | kDescPitch;
    desc.width = mWidth;
    desc.height = mHeight;
    desc.pitch = mPitch;
    desc.format = mFormat;
    desc.caps = mCaps;
    desc.backBufferCount = mBack ? 1 : 0;
    // Pixels are given only by Lock.
    desc.pixels = nullptr;
    if (mCaps & kCapsPrimary) {
        // A windowed primary is the whole desktop; its pixels are those of the window.
        if (!mDevice->IsFullScreen()) {
            detail::DesktopInfo d = detail::GetDesktop();
            desc.width = static_cast<uint32_t>(d.width);
            desc.height = static_cast<uint32_t>(d.height);
        }
    }
    return DD_OK;
}

HResult Surface::Lock(SurfaceDesc& desc)
{
    FinishRendering();
    std::lock_guard lock(mDevice->mMutex);
    if (mLost)
        return DDERR_SURFACELOST;
    if (mLocked)
        return DDERR_SURFACEBUSY;
    // A windowed primary stands for the window's pixels and cannot be locked directly.
    if ((mCaps & kCapsPrimary) && !mDevice->IsFullScreen())
        return DDERR_CANTLOCKSURFACE;
    if (mGpu != nullptr) {
        // The whole target read back: what was drawn, for whoever asked for all of it.
        if (!detail::OnMainThread())
            return DDERR_WASSTILLDRAWING;
        // The read-back is skipped when memory is already current, e.g. when only memory blits
        // wrote the surface.
        if (!mGpu->memCurrent) {
            if (!SurfaceGpuAccess::ReadRect(this, SurfaceGpuAccess::Whole(this)))
                return DDERR_SURFACELOST;
            mGpu->memCurrent = true;
        }
        mGpu->gpuCurrent = false; // what the lock writes goes up before the next draw
    }
    // mLocked makes Flip, Blt and another Lock refuse until Unlock.
    mLocked = true;
    desc.flags = kDescCaps | kDescWidth | kDescHeight | kDescPixelFormat | kDescPitch;
    desc.width = mWidth;
    desc.height = mHeight;
    desc.pitch = mPitch;
    desc.pixels = mPixels.data();
    desc.format = mFormat;
    desc.caps = mCaps;
    desc.backBufferCount = mBack ? 1 : 0;
    return DD_OK;
}

HResult Surface::Unlock()
{
    std::lock_guard lock(mDevice->mMutex);
    if (!mLocked)
        return DDERR_NOTLOCKED;
    mLocked = false;
    // Unlocking a primary marks all of it dirty and presents now or later.
    if (mCaps & kCapsPrimary)
        mDevice->PrimaryChanged(this, VRect{0, 0, static_cast<int32_t>(mWidth), static_cast<int32_t>(mHeight)});
    return DD_OK;
}

HResult Surface::SetColorKey(uint32_t low, uint32_t high)
{
    std::lock_guard lock(mDevice->mMutex);
    // The range is inclusive and compared with raw pixel values in Blt.
    mHasKey = true;
    mKeyLow = low;
    mKeyHigh = high;
    return DD_OK;
}

HResult Surface::GetColorKey(uint32_t& low, uint32_t& high) const
{
    if (!mHasKey)
        return DDERR_NOCOLORKEY;
    low = mKeyLow;
    high = mKeyHigh;
    return DD_OK;
}

HResult Surface::GetAttachedSurface(Surface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!mBack)
        return DDERR_NOTFOUND;
    // The caller gets its own reference and must release it.
    mBack->AddRef();
    *out = mBack;
    return DD_OK;
}

HResult Surface::SetClipper(Clipper* clipper)
{
    std::lock_guard lock(mDevice->mMutex);
    // The new clipper is referenced before the old one is released, so setting the same clipper
    // again never drops it to zero in between.
    if (clipper)
        clipper->AddRef();
    if (mClipper)
        mClipper->Release();
    mClipper = clipper;
    return DD_OK;
}

void Surface::RefreshOrigin()
{
    WindowId window = mClipper && mClipper->Window() ? mClipper->Window() : mDevice->mWindow;
    WinPoint origin{};
    // The window's client origin in screen coordinates; the old origin stays when the lookup
    // fails.
    if (window && ClientToScreen(window, origin)) {
        mOriginX = origin.x;
        mOriginY = origin.y;
    }
}

HResult Surface::Restore()
{
    // Only the flag is cleared; the pixels are kept as they were.
    mLost = false;
    return DD_OK;
}

HResult Surface::Flip()
{
    std::lock_guard lock(mDevice->mMutex);
    if (!(mCaps & kCapsPrimary) || !mBack)
        return DDERR_NOTFLIPPABLE;
    if (mLost || mBack->mLost)
        return DDERR_SURFACELOST;
    if (mLocked || mBack->mLocked)
        return DDERR_SURFACEBUSY;
    // The buffers and texture sides trade places while both surfaces keep their identity, so
    // pointers callers hold stay valid.
    std::swap(mPixels, mBack->mPixels);
    std::swap(mGpu, mBack->mGpu);
    mDevice->PrimaryChanged(this, VRect{0, 0, static_cast<int32_t>(mWidth), static_cast<int32_t>(mHeight)});
    return DD_OK;
}

HResult Surface::Blt(const VRect* dstRect, Surface* src, const VRect* srcRect, uint32_t flags)
{
    if (!src)
        return DDERR_INVALIDPARAMS;
    FinishRendering();
    src->FinishRendering();
    std::lock_guard lock(mDevice->mMutex);
    if (mLost || src->mLost)
        return DDERR_SURFACELOST;
    if (mLocked || src->mLocked)
        return DDERR_SURFACEBUSY;
    if (!(mFormat == src->mFormat))
        return DDERR_INVALIDPIXELFORMAT;
    bool keyed = (flags & kBltKeySrc) != 0;
    if (keyed && !src->mHasKey)
        return DDERR_NOCOLORKEY;

    // Source rectangle in the source's pixel buffer.
    VRect s = srcRect ? *srcRect : VRect{0, 0, static_cast<int32_t>(src->mWidth), static_cast<int32_t>(src->mHeight)};
    // A windowed primary's rectangles are desktop coordinates and are shifted by the window
    // origin. Example: origin (100,50) turns {120,60,220,160} into {20,10,120,110}.
    bool srcPrimary = (src->mCaps & kCapsPrimary) != 0 && !mDevice->IsFullScreen();
    if (srcPrimary) {
        src->RefreshOrigin();
        if (!srcRect) {
            detail::DesktopInfo d = detail::GetDesktop();
            s = VRect{0, 0, d.width, d.height};
        }
        s.left -= src->mOriginX;
        s.right -= src->mOriginX;
        s.top -= src->mOriginY;
        s.bottom -= src->mOriginY;
    }
    // The source is never clipped; it must lie wholly inside the source buffer.
    if (!Inside(s, static_cast<int32_t>(src->mWidth), static_cast<int32_t>(src->mHeight)))
        return DDERR_INVALIDRECT;

    // Destination rectangle in this buffer.
    VRect d = dstRect ? *dstRect : VRect{0, 0, static_cast<int32_t>(mWidth), static_cast<int32_t>(mHeight)};
    bool dstPrimary = (mCaps & kCapsPrimary) != 0 && !mDevice->IsFullScreen();
    if (dstPrimary) {
        RefreshOrigin();
        if (!dstRect) {
            detail::DesktopInfo dd = detail::GetDesktop();
            d = VRect{0, 0, dd.width, dd.height};
        }
        d.left -= mOriginX;
        d.right -= mOriginX;
        d.top -= mOriginY;
        d.bottom -= mOriginY;
    }
    if (Empty(d))
        return DDERR_INVALIDRECT;
    VRect own{0, 0, static_cast<int32_t>(mWidth), static_cast<int32_t>(mHeight)};
    VRect clipped = d;
    // Only a primary with a clipper clips the destination; other surfaces must contain it.
    // Example: d={-10,0,50,50} on 640x480 becomes {0,0,50,50}, and the mapping from d still skips
    // the source's first columns.
    if ((mCaps & kCapsPrimary) && mClipper) {
        clipped = Intersect(d, own);
        if (Empty(clipped))
            return DD_OK;
    } else if (!Inside(d, own.right, own.bottom)) {
        return DDERR_INVALIDRECT;
    }

    // The source's newest pixels exist only in its texture.
    const bool srcOnRenderer = src->mGpu != nullptr && !src->mGpu->memCurrent;
    if (srcOnRenderer || mGpu != nullptr) {
        if (!detail::OnMainThread())
            return DDERR_WASSTILLDRAWING;
        // Between target textures (or from one into a surface a renderer may draw into) the
        // pixels stay on the renderer.
        if (srcOnRenderer && !keyed && src != this && (mGpu != nullptr || (mCaps & (kCaps3DDevice | kCapsPrimary)) != 0) &&
            SurfaceGpuAccess::CopyOnRenderer(this, src, s, d, clipped)) {
            if (mCaps & kCapsPrimary)
                mDevice->PrimaryChanged(this, clipped);
            return DD_OK;
        }
        // Otherwise just the rectangles go through memory: the source's, and the destination's
        // when a colour key leaves some of its pixels as they are.
        if (srcOnRenderer && !SurfaceGpuAccess::ReadRect(src, s))
            return DDERR_SURFACELOST;
        if (mGpu != nullptr && !mGpu->memCurrent && keyed && !SurfaceGpuAccess::ReadRect(this, clipped))
            return DDERR_SURFACELOST;
    }
    const uint32_t bpp = mFormat.BytesPerPixel();
    const int32_t sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
    // A blit within one surface reads from a copy of the source rows.
    std::vector<uint8_t> copy;
    const uint8_t* sBase = src->mPixels.data();
    int32_t sPitch = src->mPitch;
    if (src == this) {
        // The whole buffer is copied so overlapping rectangles never read rows that were already
        // written.
        copy.assign(mPixels.begin(), mPixels.end());
        sBase = copy.data();
    }
    const bool stretch = sw != dw || sh != dh;
    for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
        // Rows map through the unclipped d, so clipping does not shift the picture. Example:
        // sh=100, dh=200 and y−d.top=51 give s.top+25.
        int32_t sy = s.top + static_cast<int32_t>((static_cast<int64_t>(y - d.top) * sh) / dh);
        uint8_t* drow = mPixels.data() + static_cast<ptrdiff_t>(y) * mPitch;
        const uint8_t* srow = sBase + static_cast<ptrdiff_t>(sy) * sPitch;
        // An unstretched, unkeyed row goes over in one memcpy.
        if (!stretch && !keyed) {
            int32_t sx = s.left + (clipped.left - d.left);
            std::memcpy(drow + static_cast<size_t>(clipped.left) * bpp, srow + static_cast<size_t>(sx) * bpp,
                        static_cast<size_t>(clipped.Width()) * bpp);
            continue;
        }
        for (int32_t x = clipped.left; x < clipped.right; ++x) {
            int32_t sx = stretch ? s.left + static_cast<int32_t>((static_cast<int64_t>(x - d.left) * sw) / dw)
                                 : s.left + (x - d.left);
            const uint8_t* sp = srow + static_cast<size_t>(sx) * bpp;
            if (keyed) {
                uint32_t v = ReadPixel(sp, bpp);
                // A source pixel inside the key range leaves the destination pixel unchanged.
                if (v >= src->mKeyLow && v <= src->mKeyHigh)
                    continue;
            }
            std::memcpy(drow + static_cast<size_t>(x) * bpp, sp, bpp);
        }
    }
    // A current texture gets the changed rectangle so both sides stay current; a stale texture is
    // uploaded whole at its next use.
    if (mGpu != nullptr && mGpu->gpuCurrent && !SurfaceGpuAccess::UploadRect(this, clipped))
        return DDERR_SURFACELOST;
    if (mCaps & kCapsPrimary)
        mDevice->PrimaryChanged(this, clipped);
    return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Clipper

uint32_t Clipper::AddRef()
{
    return ++mRefs;
}

uint32_t Clipper::Release()
{
    // The clipper deletes itself when its count reaches zero.
    uint32_t left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

HResult Clipper::SetWindow(WindowId window)
{
    // Only an existing window is accepted.
    if (!IsWindow(window))
        return DDERR_INVALIDPARAMS;
    mWindow = window;
    return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Device

VideoDevice::VideoDevice() = default;

VideoDevice::~VideoDevice() = default;

// Test settings can refuse creation. The new device joins gDevices so PresentAllPending reaches
// it.
HResult VideoDevice::Create(VideoDevice** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    bool have = false;
    VideoTestSettings s = Settings(have);
    if (have && s.refuseCreate)
        return DDERR_NODIRECTDRAWHW;
    if (!detail::EnsureVideoSystem())
        return DDERR_NODIRECTDRAWSUPPORT;
    auto* device = new VideoDevice();
    {
        std::lock_guard lock(gDevicesMutex);
        gDevices.push_back(device);
    }
    *out = device;
    return DD_OK;
}

uint32_t VideoDevice::AddRef()
{
    return ++mRefs;
}

// The device leaves gDevices before deletion, and a full-screen window returns to windowed mode.
uint32_t VideoDevice::Release()
{
    uint32_t left = --mRefs;
    if (left == 0) {
        {
            std::lock_guard lock(gDevicesMutex);
            std::erase(gDevices, this);
        }
        if (mFullScreen && IsWindow(mWindow))
            SetWindowFullScreen(mWindow, false, 0, 0);
        delete this;
    }
    return left;
}

bool VideoDevice::OnMainThread() const
{
    return detail::OnMainThread();
}

HResult VideoDevice::SetCooperativeLevel(WindowId window, uint32_t flags)
{
    std::lock_guard lock(mMutex);
    // Full screen needs both the exclusive and the full-screen flags; anything else means
    // windowed, which clears the mode.
    bool wantFull = (flags & kCoopExclusive) && (flags & kCoopFullScreen);
    if (wantFull) {
        bool have = false;
        VideoTestSettings s = Settings(have);
        if (have && s.refuseExclusive)
            return DDERR_EXCLUSIVEMODEALREADYSET;
        if (!IsWindow(window))
            return DDERR_INVALIDPARAMS;
    }
    if (mFullScreen && !wantFull && IsWindow(mWindow))
        SetWindowFullScreen(mWindow, false, 0, 0);
    mWindow = window;
    mCoopFlags = flags;
    mFullScreen = wantFull;
    if (!wantFull) {
        mModeWidth = mModeHeight = 0;
        mModeFormat = PixelFormat{};
    }
    return DD_OK;
}

// Depths map as follows: 15 to XRGB1555, 16 to a 16-bit test format or RGB565, 24 to RGB888, 32 to
// XRGB8888. The mode is recorded only after the window switched. Example: 800x600 at 16 bits with
// no settings gives kFormatRGB565.
HResult VideoDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    std::lock_guard lock(mMutex);
    if (!mFullScreen)
        return DDERR_NOEXCLUSIVEMODE;
    bool have = false;
    VideoTestSettings s = Settings(have);
    if (have && s.refuseModeChange)
        return DDERR_UNSUPPORTEDMODE;
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return DDERR_INVALIDMODE;
    PixelFormat f;
    switch (bitsPerPixel) {
    case 15: f = kFormatXRGB1555; break;
    case 16: f = (have && s.format16.bitCount == 16) ? s.format16 : kFormatRGB565; break;
    case 24: f = kFormatRGB888; break;
    case 32: f = kFormatXRGB8888; break;
    default: return DDERR_INVALIDMODE;
    }
    if (!SetWindowFullScreen(mWindow, true, static_cast<int>(width), static_cast<int>(height)))
        return DDERR_UNSUPPORTEDMODE;
    mModeWidth = width;
    mModeHeight = height;
    mModeFormat = f;
    return DD_OK;
}

HResult VideoDevice::RestoreDisplayMode()
{
    std::lock_guard lock(mMutex);
    // The window leaves full screen only when a mode was set.
    if (mModeWidth != 0 && IsWindow(mWindow))
        SetWindowFullScreen(mWindow, false, 0, 0);
    mModeWidth = mModeHeight = 0;
    mModeFormat = PixelFormat{};
    return DD_OK;
}

PixelFormat VideoDevice::DisplayFormat() const
{
    // The mode's format applies only in full screen with a mode set; otherwise the desktop format
    // does.
    if (mFullScreen && mModeFormat.bitCount != 0)
        return mModeFormat;
    return detail::GetDesktop().format;
}

// A primary takes the mode size in full screen, else the client size, else the desktop size.
// Flipping needs a set mode, exactly one back buffer and the complex cap. Other surfaces need a
// size of 1 to 16384 and may name their format, which defaults to the display format.
HResult VideoDevice::CreateSurface(const SurfaceDesc& desc, Surface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    std::lock_guard lock(mMutex);
    uint32_t caps = (desc.flags & kDescCaps) ? desc.caps : 0;
    PixelFormat format = DisplayFormat();
    uint32_t w = 0, h = 0;
    bool primary = (caps & kCapsPrimary) != 0;
    bool flipping = false;
    if (primary) {
        if (mPrimary)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if ((caps & kCapsFlip) || (desc.flags & kDescBackBufferCount)) {
            if (!mFullScreen || mModeWidth == 0)
                return DDERR_NOEXCLUSIVEMODE;
            if (!(desc.flags & kDescBackBufferCount) || desc.backBufferCount != 1 || !(caps & kCapsComplex))
                return DDERR_INVALIDCAPS;
            flipping = true;
        }
        if (mFullScreen && mModeWidth != 0) {
            w = mModeWidth;
            h = mModeHeight;
        } else {
            int32_t cw = 0, ch = 0;
            if (mWindow && detail::ClientSize(mWindow, cw, ch) && cw > 0 && ch > 0) {
                w = static_cast<uint32_t>(cw);
                h = static_cast<uint32_t>(ch);
            } else {
                detail::DesktopInfo d = detail::GetDesktop();
                w = static_cast<uint32_t>(d.width);
                h = static_cast<uint32_t>(d.height);
            }
        }
    } else {
        if (!(desc.flags & kDescWidth) || !(desc.flags & kDescHeight) || desc.width == 0 || desc.height == 0)
            return DDERR_INVALIDPARAMS;
        if (desc.width > 16384 || desc.height > 16384)
            return DDERR_TOOBIGSIZE;
        w = desc.width;
        h = desc.height;
        if (desc.flags & kDescPixelFormat)
            format = desc.format;
    }
    if (!format.IsValid())
        return DDERR_INVALIDPIXELFORMAT;

    auto make = [&](uint32_t c) {
        auto* s = new Surface();
        s->mDevice = this;
        s->mWidth = w;
        s->mHeight = h;
        s->mFormat = format;
        s->mCaps = c;
        // Rows are rounded up to a multiple of 4 bytes. Example: 101 pixels at 3 bytes is 303
        // bytes, giving a pitch of 304.
        s->mPitch = static_cast<int32_t>((w * format.BytesPerPixel() + 3u) & ~3u);
        s->mPixels.assign(static_cast<size_t>(s->mPitch) * h, 0);
        // Each surface holds a device reference, dropped in Surface::Release.
        AddRef();
        mSurfaces.push_back(s);
        return s;
    };
    Surface* s = make(caps);
    if (primary) {
        mPrimary = s;
        if (!mFullScreen)
            s->RefreshOrigin();
        if (flipping) {
            // The back buffer inherits only the 3D cap from the front.
            Surface* back = make(kCapsBackBuffer | (caps & kCaps3DDevice));
            back->mFront = s;
            s->mBack = back;
        }
    }
    *out = s;
    return DD_OK;
}

void VideoDevice::Forget(Surface* surface)
{
    std::lock_guard lock(mMutex);
    std::erase(mSurfaces, surface);
    // Dropping the primary clears the dirty parts and the pending flag, so no present touches a
    // freed surface.
    if (mPrimary == surface) {
        mPrimary = nullptr;
        mDirty.clear();
        mPending = false;
    }
}

HResult VideoDevice::CreateClipper(Clipper** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = new Clipper();
    return DD_OK;
}

HResult VideoDevice::GetMonitorFrequency(uint32_t* hz)
{
    if (!hz)
        return DDERR_INVALIDPARAMS;
    bool have = false;
    VideoTestSettings s = Settings(have);
    // A test rate wins even when zero, which then reports unsupported.
    uint32_t rate = 0;
    if (have && s.refreshSet) {
        rate = s.refreshHz;
    } else {
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
            rate = static_cast<uint32_t>(mode.refresh_rate);
    }
    if (rate == 0)
        return DDERR_UNSUPPORTED;
    *hz = rate;
    return DD_OK;
}

HResult VideoDevice::GetScanLine(uint32_t* line)
{
    if (line)
        *line = 0;
    return DDERR_UNSUPPORTED;
}

HResult VideoDevice::WaitForVerticalBlank()
{
    uint32_t hz = 60;
    uint32_t rate = 0;
    // Rates outside 30 to 240 fall back to 60.
    if (GetMonitorFrequency(&rate) == DD_OK && rate >= 30 && rate <= 240)
        hz = rate;
    // Wait for the next refresh period boundary of the millisecond clock.
    uint32_t period = 1000 / hz;
    uint32_t now = SDL_GetTicks();
    // Example at 60 Hz: the period is 16 ms, and at 1005 ticks the wait is 16−13 = 3. The wait is
    // never zero; at an exact boundary it lasts a whole period.
    uint32_t wait = period - (now % period);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    return DD_OK;
}

HResult VideoDevice::FlipToGDISurface()
{
    return DD_OK;
}

HResult VideoDevice::GetAvailableVidMem(uint32_t* total, uint32_t* free)
{
    bool have = false;
    VideoTestSettings s = Settings(have);
    // The default is 256 MiB, and free always equals total.
    const uint32_t amount = have && s.videoMemoryBytes != 0 ? s.videoMemoryBytes : 256u << 20;
    if (total)
        *total = amount;
    if (free)
        *free = amount;
    return DD_OK;
}

HResult VideoDevice::GetDeviceIdentifier(DeviceIdentifier& id)
{
    id = DeviceIdentifier{};
    const char* name = Renderer3DName();
    // The description is built from the renderer's name.
    std::snprintf(id.description, sizeof(id.description), "Quor SDL renderer: %s", name);
    // A stable GUID from the renderer's name (FNV-1a over the name, spread over 16 bytes).
    uint64_t h = 1469598103934665603ull;
    for (const char* p = name; *p != 0; ++p)
        h = (h ^ static_cast<uint8_t>(*p)) * 1099511628211ull;
    // Each of the 16 bytes mixes in its index and takes the top byte, so the same renderer name
    // always gives the same identifier.
    for (int i = 0; i < 16; i++) {
        h = (h ^ static_cast<uint64_t>(i)) * 1099511628211ull;
        id.guid[i] = static_cast<uint8_t>(h >> 56);
    }
    return DD_OK;
}

void VideoDevice::LoseSurfaces()
{
    std::lock_guard lock(mMutex);
    // Every surface is marked lost until Restore clears the flag.
    for (Surface* s : mSurfaces)
        s->mLost = true;
}

void VideoDevice::PrimaryChanged(Surface* primary, const VRect& rect)
{
    // Callers hold mMutex. Changes present at once on the main thread when presents are not held;
    // otherwise they wait for PresentPending or ReleasePresents.
    AddDirtyPart(mDirty, rect);
    if (OnMainThread() && !mHeld)
        Present(primary);
    else
        mPending = true;
}

void VideoDevice::HoldPresents()
{
    std::lock_guard lock(mMutex);
    // Holding takes effect only when called on the main thread; a call from another thread clears
    // the hold.
    mHeld = OnMainThread();
}

void VideoDevice::ReleasePresents()
{
    std::lock_guard lock(mMutex);
    if (!mHeld)
        return;
    mHeld = false;
    // Deferred changes are shown at once when the hold ends.
    if (mPending && mPrimary)
        Present(mPrimary);
}

void VideoDevice::SetOverlay(const uint32_t* argb, uint32_t width, uint32_t height)
{
    std::lock_guard lock(mMutex);
    if (argb == nullptr || width == 0 || height == 0) {
        mOverlayPixels.clear();
        width = height = 0;
    } else {
        mOverlayPixels.assign(argb, argb + static_cast<size_t>(width) * height);
    }
    mOverlayWidth = width;
    mOverlayHeight = height;
    // The version rises on every call, so the presenter uploads again even for identical pixels.
    ++mOverlayVersion;
}

bool VideoDevice::PlaceOverlay(int32_t x, int32_t y, const VRect& clip, bool shown)
{
    std::lock_guard lock(mMutex);
    shown = shown && !mOverlayPixels.empty();
    // The comparison is with what the last present drew, not the last placement. The clip and
    // position matter only while the overlay is shown.
    const bool changed = shown != mShownOverlay.shown || (shown && (x != mShownOverlay.x || y != mShownOverlay.y)) ||
                         (shown && !SameRect(clip, mOverlayClip));
    mOverlayPlace = OverlayPlace{x, y, shown};
    mOverlayClip = clip;
    return changed;
}

void VideoDevice::ShowAgain()
{
    if (!OnMainThread())
        return;
    std::lock_guard lock(mMutex);
    // On the memory path this shows only the dirty parts gathered so far.
    if (mPrimary)
        Present(mPrimary);
}

bool VideoDevice::ReadShown(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    std::lock_guard lock(mMutex);
    return OnMainThread() && mPresenter && mPresenter->ReadShown(pixels, width, height);
}

VideoDevice::OverlayPlace VideoDevice::ShownOverlay() const
{
    std::lock_guard lock(mMutex);
    return mShownOverlay;
}

void VideoDevice::PresentPending()
{
    // mPending is atomic and checked without the lock, so a call with nothing to show returns
    // cheaply.
    if (!mPending.load() || !OnMainThread() || mHeld)
        return;
    std::lock_guard lock(mMutex);
    if (mPrimary)
        Present(mPrimary);
    mPending = false;
}

void VideoDevice::Present(Surface* primary)
{
    WindowId window = primary->mClipper && primary->mClipper->Window() ? primary->mClipper->Window() : mWindow;
    // With no window, changes are dropped rather than kept pending forever.
    if (window == 0) {
        mDirty.clear();
        mPending = false;
        return;
    }
    if (!mPresenter)
        mPresenter = std::make_unique<Presenter>();
    // A primary with a texture presents through the renderer and may carry the overlay.
    if (primary->mGpu != nullptr) {
        // The picture is in the primary's target texture (its memory is brought up first when
        // it was written last).
        SDL_Texture* t = SurfaceGpuAccess::CurrentTexture(primary);
        const OverlayView overlay{&mOverlayPixels, mOverlayWidth,     mOverlayHeight,     mOverlayVersion,
                                  mOverlayPlace.x, mOverlayPlace.y,   mOverlayClip,       mOverlayPlace.shown};
        bool overlayDrawn = false;
        // A window that vanished marks every surface lost, and later Lock and Blt calls report it.
        if (t != nullptr && !mPresenter->ShowTexture(window, t, static_cast<int32_t>(primary->mWidth),
                                                     static_cast<int32_t>(primary->mHeight), mFullScreen, overlay,
                                                     overlayDrawn)) {
            for (Surface* s : mSurfaces)
                s->mLost = true;
        }
        // Records what the window now shows, for PlaceOverlay's comparison.
        mShownOverlay = OverlayPlace{mOverlayPlace.x, mOverlayPlace.y, overlayDrawn};
        mDirty.clear();
        mPending = false;
        ++mPresents;
        return;
    }
    mShownOverlay.shown = false; // only a picture on the renderer carries the overlay
    if (!mPresenter->Show(window, primary->mPixels.data(), primary->mPitch, static_cast<int32_t>(primary->mWidth),
                          static_cast<int32_t>(primary->mHeight), primary->mFormat, mDirty, mFullScreen)) {
        // The window went away under us: the surfaces are lost.
        for (Surface* s : mSurfaces)
            s->mLost = true;
    }
    // Both paths end a frame the same way: the dirty list is emptied, the pending flag cleared and
    // the present counted.
    mDirty.clear();
    mPending = false;
    ++mPresents;
}

} // namespace plat
