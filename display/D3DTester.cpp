// The 3-D hardware test: identification, video memory, the cached verdict, the card lists, the
// device set-up and the five blend scenes.
#include "display/D3DTester.h"

#include "app/Common.h"
#include "app/DirectXErrorString.h"
#include "app/QuorAppBase.h"
#include "platform/Files.h"
#include "platform/Settings.h"
#include "platform/Window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace Quor {

bool gD3DTestTextures32 = true;

namespace {

// Squared distance between the red, green and blue bytes, with alpha ignored; colours count as
// different only above 0x300. For example, a gap of 16 in every channel gives 3 × 256 = 768, which
// is not different, while 17 gives 867, which is.
bool ColorsDiffer(uint32_t a, uint32_t b)
{
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db > 0x300;
}

// The cast to unsigned char keeps isspace defined for bytes above 127. An all-blank string trims
// to empty.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        b++;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        e--;
    return s.substr(b, e - b);
}

// Whether a line of the card list (read whole, however long) occurs in the description; false
// when the file cannot be opened (or is no regular file), which opened then tells.
bool CardListMatches(const char* theFileName, const std::string& theDescription, bool& opened)
{
    // opened is set before the early return, so the caller can tell a missing file apart from a
    // file with no matching line.
    std::FILE* aFile = plat::OpenFileForReading(theFileName);
    opened = aFile != nullptr;
    if (aFile == nullptr)
        return false;
    bool aMatch = false;
    std::string aLine;
    char aBuffer[4000];
    // fgets returns at most 3999 characters at a time, so the pieces are joined in aLine until a
    // newline or end of file ends the line.
    for (;;) {
        const bool aGot = std::fgets(aBuffer, sizeof(aBuffer), aFile) != nullptr;
        if (aGot)
            aLine.append(aBuffer, std::strlen(aBuffer));
        // End of file also ends a line, so a last line without a newline is still tested.
        const bool anEnd = !aGot || (!aLine.empty() && aLine.back() == '\n');
        if (!anEnd)
            continue; // the rest of a long line follows
        const std::string aTrimmed = Trim(aLine);
        aLine.clear();
        // Blank lines are skipped, so they never count as a match. The search ignores case.
        if (!aTrimmed.empty() && StrFindNoCase(theDescription.c_str(), aTrimmed.c_str()) >= 0) {
            aMatch = true;
            break;
        }
        // Stops only after the final piece of text has been tested.
        if (!aGot)
            break;
    }
    std::fclose(aFile);
    return aMatch;
}

// Masked channel moved so that the mask's highest bit lands on bit theTop.
uint32_t Channel(uint32_t v, uint32_t theMask, int theTop)
{
    // A zero mask yields 0, which also keeps the zero argument away from __builtin_clz, whose
    // result is undefined there.
    if (theMask == 0)
        return 0;
    // aHigh is the index of the mask's top bit. For RGB565 green, mask 0x07E0 gives 10; with
    // theTop 15 the channel is moved left by 5, so full green 0x07E0 becomes 0xFC00.
    const int aHigh = 31 - __builtin_clz(theMask);
    const uint32_t c = v & theMask;
    return aHigh > theTop ? c >> (aHigh - theTop) : c << (theTop - aHigh);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Test image

D3DTestImage::~D3DTestImage()
{
    delete[] mBits;
}

void D3DTestImage::Create(int theWidth, int theHeight)
{
    // Any earlier buffer is freed first. The trailing () zero-fills the new one. A width or height
    // of zero or less leaves mBits null, and FillRect then does nothing.
    delete[] mBits;
    mBits = nullptr;
    mWidth = theWidth;
    mHeight = theHeight;
    if (theWidth > 0 && theHeight > 0)
        mBits = new uint32_t[static_cast<size_t>(theWidth) * theHeight]();
}

void D3DTestImage::FillRect(int theStart, int theRows, int theColumns, uint32_t theColor)
{
    if (mBits == nullptr)
        return;
    for (int r = 0; r < theRows; r++) {
        for (int c = 0; c < theColumns; c++) {
            // theStart is a linear index into the buffer, and each row steps by mWidth. Only the
            // whole buffer's bounds are checked, so columns past a row's end run into the next
            // row. FillRect(0, 64, 64, c) on a 64 × 64 image fills all 4096 pixels.
            const int64_t i = int64_t(theStart) + int64_t(r) * mWidth + c;
            if (i >= 0 && i < int64_t(mWidth) * mHeight)
                mBits[i] = theColor;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tester

D3DTester::D3DTester(QuorAppBase* theApp) : mApp(theApp) {}

D3DTester::~D3DTester()
{
    Release();
}

void D3DTester::SetVidMemoryLimits(uint32_t theMinimum, uint32_t theRecommended)
{
    mMinVidMemory = theMinimum;
    mRecVidMemory = theRecommended;
}

// Returns false so that callers can write return Fail(...) to end a test with a reason.
bool D3DTester::Fail(const std::string& theText)
{
    mFailureReason = theText;
    return false;
}

// Returns true because a warning does not stop the test. A later warning replaces an earlier one.
bool D3DTester::Warn(const std::string& theText)
{
    mWarning = theText;
    return true;
}

// Turns a failed platform call into a TestException. RunHardwareTest and RunScene catch it and
// store its text as the failure reason.
void D3DTester::Check(plat::HResult theResult, const char* theLabel)
{
    if (plat::Failed(theResult))
        throw TestException(std::string("DXError - ") + theLabel + ": " + GetDirectXErrorString(theResult));
}

void D3DTester::Release()
{
    // Objects are released from textures down to the video device. Every pointer is nulled, so a
    // second call, as from the destructor after TestD3D, does nothing.
    for (plat::Texture3D** t : {&mTextureSurface, &mTextureSurface2}) {
        if (*t != nullptr)
            (*t)->Release();
        *t = nullptr;
    }
    if (mD3DDevice != nullptr)
        mD3DDevice->Release();
    mD3DDevice = nullptr;
    if (mD3D != nullptr)
        mD3D->Release();
    mD3D = nullptr;
    if (mPrimarySurface != nullptr)
        mPrimarySurface->Release();
    mPrimarySurface = nullptr;
    if (mDD != nullptr)
        mDD->Release();
    mDD = nullptr;
    mRegKey = false;
}

void D3DTester::TestD3D(void* theWindow, plat::VideoDevice* theDD)
{
    // While a demo plays, no test runs, and the three results are passed only through the DemoSync
    // calls below.
    const bool aPlaying = mApp != nullptr && mApp->mPlayingDemo;
    if (!aPlaying) {
        mSaveResults = false;
        const bool aRun = RunHardwareTest(theWindow, theDD);
        if (aRun)
            RunBlendTests();
        // This path is reached when the run stopped before the cache check, or when a cached
        // passing verdict was read. The stored failure text is then probed; results count as
        // changed only when it cannot be read, and the cache is rewritten.
        if (!aRun && mRegKey && !mSaveResults) {
            uint32_t aType = 0;
            uint8_t aByte[4096];
            uint32_t aLength = sizeof(aByte);
            mResultsChanged = !mApp->RegistryRead("Test3D\\FailureReason", &aType, aByte, &aLength);
            mSaveResults = true;
        }
        if (mSaveResults)
            WriteCache();
        Release();
    }
    if (mApp != nullptr) {
        mApp->DemoSyncString(mFailureReason);
        mApp->DemoSyncString(mWarning);
        mApp->DemoSyncBool(mResultsChanged);
    }
}

bool D3DTester::RunHardwareTest(void* theWindow, plat::VideoDevice* theDD)
{
    try {
        // Starts from no objects, so a repeated run never leaks the previous one's device or
        // surfaces.
        Release();
        mDriverYear = 0;
        if (mUseRegistry)
            mRegKey = mApp != nullptr && !mApp->mRegistryKey.empty();

        if (theDD == nullptr) {
            Check(plat::VideoDevice::Create(&mDD), "DirectDrawCreateEx");
        } else {
            mDD = theDD;
            mDD->AddRef();
        }

        plat::DeviceIdentifier anId;
        Check(mDD->GetDeviceIdentifier(anId), "GetDeviceIdentifier");
        std::memcpy(mDisplayGUID, anId.guid, sizeof(mDisplayGUID));
        // strnlen bounds the fixed-size fields, which need not end in a zero byte.
        mDriver.assign(anId.driver, strnlen(anId.driver, sizeof(anId.driver)));
        mDescription.assign(anId.description, strnlen(anId.description, sizeof(anId.description)));

        // Video memory: what the adapter has free plus what the desktop takes.
        std::string aMemoryWarning;
        // Clamping at zero stops a negative metric from wrapping to a huge unsigned value.
        const uint64_t aWidth = static_cast<uint64_t>(std::max(plat::GetSystemMetrics(plat::SM_CXSCREEN), 0));
        const uint64_t aHeight = static_cast<uint64_t>(std::max(plat::GetSystemMetrics(plat::SM_CYSCREEN), 0));
        const uint64_t aBits = mDD->DisplayFormat().bitCount;
        uint32_t aTotal = 0, aFree = 0;
        plat::HResult hr = mDD->GetAvailableVidMem(&aTotal, &aFree);
        if (plat::Failed(hr)) {
            // If the query fails, no memory limit is enforced; only a warning is recorded.
            Warn(StrFormat("GetAvailableVidMem failed: %s", GetDirectXErrorString(hr).c_str()));
            aMemoryWarning = mWarning;
        } else {
            // The sum is done in 64 bits. For example, 30 MiB reported plus 1024 × 768 at 32 bits
            // (3 MiB) gives 33.
            const uint32_t aMegabytes = static_cast<uint32_t>((aTotal + (aBits / 8) * aHeight * aWidth) >> 20);
            // A shortage fails at once, before any cached verdict is consulted.
            if (aMegabytes < mMinVidMemory)
                return Fail("Not enough video memory.");
            if (aMegabytes < mRecVidMemory) {
                Warn("Low video memory.");
                aMemoryWarning = mWarning;
            }
        }

        if (mRegKey) {
            // A cached passing verdict skips the whole test; RunHardwareTest then returns false
            // with no failure reason.
            if (ReadCache())
                return false;
            mSaveResults = true;
        }
        // A fresh run starts from no verdict, except that what the memory check found stands.
        mFailureReason.clear();
        mWarning = aMemoryWarning;

        if (!mDriver.empty()) {
            int64_t aWriteTime = 0;
            if (plat::GetFileWriteTime(mDriver, &aWriteTime)) {
                // 100-ns units since 1601 to seconds since 1970, then the calendar year.
                const std::chrono::sys_seconds t{std::chrono::seconds(aWriteTime / 10000000 - 11644473600LL)};
                const std::chrono::year_month_day aDate{std::chrono::floor<std::chrono::days>(t)};
                // mDriverYear must be set before IsSupportedCard, which falls back on it; it stays
                // 0 when the file time is unknown.
                mDriverYear = int(aDate.year());
            }
        }

        if (!IsSupportedCard(mDescription))
            Warn(StrFormat("Unsupported video card: %s", mDescription.c_str()));

        Check(mDD->QueryDirect3D(&mD3D), "QueryInterface IID_IDirect3D7");
        Check(mDD->SetCooperativeLevel(plat::WindowIdOf(theWindow), plat::kCoopNormal), "SetCooperativeLevel");
        plat::SurfaceDesc aDesc;
        aDesc.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight | plat::kDescPixelFormat;
        aDesc.width = 100;
        aDesc.height = 100;
        // The 100 × 100 offscreen render target uses the display's own format, so
        // CopyPrimaryToTestImage reads back pixels in that format. It matches the test image's
        // size.
        aDesc.caps = plat::kCapsOffscreen | plat::kCaps3DDevice;
        aDesc.format = mDD->DisplayFormat();
        Check(mDD->CreateSurface(aDesc, &mPrimarySurface), "CreateSurface (Primary)");
        mTestImage.Create(100, 100);
        Check(mD3D->CreateDevice(mPrimarySurface, &mD3DDevice), "CreateDevice");

        std::vector<plat::TexturePixelFormat> aFormats;
        Check(mD3DDevice->EnumTextureFormats(aFormats), "EnumTextureFormats");
        uint32_t aSet = 0;
        for (const plat::TexturePixelFormat& f : aFormats)
            aSet |= plat::TextureFormatOf(f);
        // A8R8G8B8 is preferred. Without it the test continues with A4R4G4B4 and a warning, and
        // fails only when both formats are missing.
        if ((aSet & plat::kTexA8R8G8B8) == 0) {
            Warn("A8R8G8B8 texture format not supported.");
            if ((aSet & plat::kTexA4R4G4B4) == 0)
                return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
        }
        // DrawImage reads this to choose between copying 32-bit texels and packing 16-bit ones.
        gD3DTestTextures32 = (aSet & plat::kTexA8R8G8B8) != 0;
        const plat::TexturePixelFormat aTexFormat =
            plat::TextureFormatDesc(gD3DTestTextures32 ? plat::kTexA8R8G8B8 : plat::kTexA4R4G4B4);
        Check(mD3DDevice->CreateTexture(64, 64, aTexFormat, &mTextureSurface), "CreateSurface (TextureSurface1)");
        Check(mD3DDevice->CreateTexture(64, 64, aTexFormat, &mTextureSurface2), "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        return Fail(e.what());
    }
}

bool D3DTester::ReadCache()
{
    // Results count as changed unless every stored value below is read and matches.
    mResultsChanged = true;
    if (!mRegKey || mApp == nullptr)
        return false;
    int aValue = 0;
    // Version 2 is the value WriteCache stores; any other version forces a fresh test.
    if (!mApp->RegistryReadInteger("Test3D\\Version", &aValue) || aValue != 2)
        return false;
    // Changed memory limits also invalidate the cached verdict.
    if (!mApp->RegistryReadInteger("Test3D\\MinVidMemory", &aValue) || static_cast<uint32_t>(aValue) != mMinVidMemory)
        return false;
    if (!mApp->RegistryReadInteger("Test3D\\RecVidMemory", &aValue) || static_cast<uint32_t>(aValue) != mRecVidMemory)
        return false;
    uint8_t aGuid[16];
    uint32_t aType = 0, aLength = sizeof(aGuid);
    // The stored GUID must be binary, exactly 16 bytes long and equal to the current adapter's
    // identifier.
    if (!mApp->RegistryRead("Test3D\\DisplayGUID", &aType, aGuid, &aLength) || aType != plat::SETTING_BINARY ||
        aLength != 16 || std::memcmp(aGuid, mDisplayGUID, 16) != 0)
        return false;
    // Strings of up to 4096 bytes, cut at their first zero byte.
    auto readString = [&](const char* theName, std::string& theOut) {
        uint8_t aBytes[4096];
        uint32_t aStringType = 0, aStringLength = sizeof(aBytes);
        if (!mApp->RegistryRead(theName, &aStringType, aBytes, &aStringLength) || aStringType != plat::SETTING_STRING)
            return false;
        // The string is cut at the first zero byte within the length actually read.
        theOut.assign(reinterpret_cast<const char*>(aBytes), strnlen(reinterpret_cast<const char*>(aBytes), aStringLength));
        return true;
    };
    if (!readString("Test3D\\FailureReason", mFailureReason) || !readString("Test3D\\Warning", mWarning))
        return false;
    mResultsChanged = false;
    // Returns true only for a cached pass. A cached failure returns false, so the hardware is
    // tested again.
    return mFailureReason.empty();
}

void D3DTester::WriteCache()
{
    // Writes the same keys that ReadCache checks, with version 2.
    if (!mRegKey || mApp == nullptr)
        return;
    mApp->RegistryWriteInteger("Test3D\\Version", 2);
    mApp->RegistryWriteInteger("Test3D\\MinVidMemory", static_cast<int>(mMinVidMemory));
    mApp->RegistryWriteInteger("Test3D\\RecVidMemory", static_cast<int>(mRecVidMemory));
    mApp->RegistryWrite("Test3D\\DisplayGUID", plat::SETTING_BINARY, mDisplayGUID, 16);
    mApp->RegistryWriteString("Test3D\\FailureReason", mFailureReason);
    mApp->RegistryWriteString("Test3D\\Warning", mWarning);
}

bool D3DTester::IsSupportedCard(const std::string& theDescription)
{
    bool anOpened = false;
    // A match in vhwb.dat marks the card unsupported whatever else holds.
    if (CardListMatches("vhwb.dat", theDescription, anOpened))
        return false;
    const bool aMatch = CardListMatches("vhw.dat", theDescription, anOpened);
    // When vhw.dat can be opened, its result alone decides.
    if (anOpened)
        return aMatch;
    // Without a list, a driver file from 2002 or later passes. A year of 0, meaning unknown, falls
    // through to the name check below.
    if (mDriverYear >= 2002)
        return true;
    for (const char* aName : {"nvidia", "radeon", "ati "}) {
        if (StrFindNoCase(theDescription.c_str(), aName) >= 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Drawing and reading back

void D3DTester::DrawImage(D3DTestImage& theImage, int theX, int theY, uint32_t theColor)
{
    // The image is drawn in 64 × 64 tiles, the size of the texture. Each tile is locked, filled,
    // drawn as one quad and then unbound.
    for (int ty = 0; ty < theImage.mHeight; ty += 64) {
        for (int tx = 0; tx < theImage.mWidth; tx += 64) {
            const int w = std::min(64, theImage.mWidth - tx), h = std::min(64, theImage.mHeight - ty);
            plat::SurfaceDesc aDesc;
            Check(mTextureSurface->Lock(aDesc, plat::kLockWait | plat::kLockWriteOnly), "Lock Texture");
            auto* aPixels = static_cast<uint8_t*>(aDesc.pixels);
            // A partial tile clears the whole texture first. The quad always covers 64 × 64
            // pixels, so the area outside the image is drawn as zero texels.
            if (w < 64 || h < 64)
                std::memset(aPixels, 0, static_cast<size_t>(aDesc.pitch) * 64);
            for (int r = 0; r < h; r++) {
                const uint32_t* aSrc = theImage.mBits + static_cast<size_t>(ty + r) * theImage.mWidth + tx;
                uint8_t* aRow = aPixels + static_cast<ptrdiff_t>(r) * aDesc.pitch;
                for (int c = 0; c < w; c++) {
                    const uint32_t p = aSrc[c];
                    if (gD3DTestTextures32) {
                        std::memcpy(aRow + c * 4, &p, 4);
                    } else {
                        // Keeps the top four bits of each of alpha, red, green and blue; for
                        // example, 0x80FF0000 packs to 0x8F00.
                        const auto v = static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) |
                                                             ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
                        std::memcpy(aRow + c * 2, &v, 2);
                    }
                }
            }
            Check(mTextureSurface->Unlock(), "Texture Unlock");
            Check(mD3DDevice->SetTexture(0, mTextureSurface), "SetTexture theTexture");
            // Subtracting half a pixel puts texel centres on pixel centres under Direct3D's rule
            // that pixel centres lie on integer coordinates.
            const float x = static_cast<float>(theX + tx) - 0.5f, y = static_cast<float>(theY + ty) - 0.5f;
            plat::TLVertex v[4];
            // Corners are listed top-left, top-right, bottom-left, bottom-right, the order a
            // two-triangle strip needs.
            const float pos[4][4] = {{x, y, 0, 0}, {x + 64, y, 1, 0}, {x, y + 64, 0, 1}, {x + 64, y + 64, 1, 1}};
            for (int i = 0; i < 4; i++) {
                v[i].sx = pos[i][0];
                v[i].sy = pos[i][1];
                v[i].color = theColor;
                v[i].tu = pos[i][2];
                v[i].tv = pos[i][3];
            }
            Check(mD3DDevice->DrawPrimitive(plat::kPrimTriangleStrip, v, 4), "DrawPrimitive");
            // Unbinding the texture lets the next tile lock it again.
            Check(mD3DDevice->SetTexture(0, nullptr), "SetTexture NULL");
        }
    }
}

void D3DTester::CopyPrimaryToTestImage()
{
    plat::SurfaceDesc aDesc;
    Check(mPrimarySurface->Lock(aDesc), "CopyPrimary Lock");
    const uint32_t aBits = aDesc.format.bitCount;
    // The surface is unlocked before each throw, so it is never left locked.
    if (aBits == 24) {
        mPrimarySurface->Unlock();
        throw TestException("Can't test 24-bit mode.");
    }
    if (aBits != 16 && aBits != 32) {
        mPrimarySurface->Unlock();
        throw TestException("Invalid Color Depth");
    }
    // Copies only the area shared by the test image and the surface, so neither is overrun.
    const int w = std::min<int>(mTestImage.mWidth, static_cast<int>(aDesc.width));
    const int h = std::min<int>(mTestImage.mHeight, static_cast<int>(aDesc.height));
    for (int y = 0; y < h; y++) {
        const auto* aRow = static_cast<const uint8_t*>(aDesc.pixels) + static_cast<ptrdiff_t>(y) * aDesc.pitch;
        for (int x = 0; x < w; x++) {
            uint32_t v = 0;
            if (aBits == 32) {
                std::memcpy(&v, aRow + x * 4, 4);
            } else {
                uint16_t s;
                std::memcpy(&s, aRow + x * 2, 2);
                v = s;
            }
            // Each pixel becomes opaque 0xFFRRGGBB through the surface's masks. RGB565 red 0xF800
            // lands as 0xF80000.
            mTestImage.mBits[static_cast<size_t>(y) * mTestImage.mWidth + x] =
                0xFF000000u | (Channel(v, aDesc.format.redMask, 23) & 0xFF0000) |
                (Channel(v, aDesc.format.greenMask, 15) & 0xFF00) | (Channel(v, aDesc.format.blueMask, 7) & 0xFF);
        }
    }
    mPrimarySurface->Unlock();
}

// One blend scene. The labels name the render states in error text. fill1 is drawn with a white
// vertex colour, then fill2 is drawn over it tinted by color2. expected is the colour read back at
// the top left. stripes selects the clipping scene instead.
struct D3DTester::Scene {
    const char* srcLabel;
    uint32_t srcBlend;
    const char* destLabel;
    uint32_t destBlend;
    bool modulate;
    uint32_t fill1;
    uint32_t fill2;
    uint32_t color2;
    uint32_t expected;
    const char* warning;
    const char* failure;
    bool stripes;
};

bool D3DTester::RunScene(const Scene& s)
{
    try {
        Check(mD3DDevice->BeginScene(), "");
        // Clears to opaque black, so each scene starts from the same background.
        Check(mD3DDevice->Clear(0xFF000000), "Clear");
        Check(mD3DDevice->SetRenderState(plat::kRsAlphaBlendEnable, 1), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
        Check(mD3DDevice->SetRenderState(plat::kRsSrcBlend, s.srcBlend), s.srcLabel);
        Check(mD3DDevice->SetRenderState(plat::kRsDestBlend, s.destBlend), s.destLabel);
        Check(mD3DDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone), "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
        // When set, texture alpha is multiplied by the vertex alpha; the modulated scene relies on
        // this to get its half-transparent red.
        if (s.modulate)
            Check(mD3DDevice->SetTextureStageState(0, plat::kTssAlphaOp, plat::kTopModulate),
                  "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
        D3DTestImage anImage;
        anImage.Create(64, 64);
        // Even columns are black and odd columns white. Drawing at (−2, −2) puts part of the image
        // off the surface's top-left edge, which tests clipping.
        if (s.stripes) {
            for (int x = 0; x < 64; x++)
                for (int y = 0; y < 64; y++)
                    anImage.mBits[y * 64 + x] = (x % 2) == 0 ? 0xFF000000 : 0xFFFFFFFF;
            DrawImage(anImage, -2, -2, 0xFFFFFFFF);
        } else {
            anImage.FillRect(0, 64, 64, s.fill1);
            DrawImage(anImage, 0, 0, 0xFFFFFFFF);
            anImage.FillRect(0, 64, 64, s.fill2);
            DrawImage(anImage, 0, 0, s.color2);
        }
        Check(mD3DDevice->EndScene(), "EndScene");
        CopyPrimaryToTestImage();
    } catch (const TestException& e) {
        // Ends the scene without a check, so a failure does not leave it open.
        mD3DDevice->EndScene();
        return Fail(e.what());
    }

    const uint32_t* p = mTestImage.mBits;
    const int W = mTestImage.mWidth;
    if (s.stripes) {
        // Read-back column x shows image column x + 2, which has the same parity, so odd columns
        // should be white. The check covers the 62 × 62 area the image reaches.
        for (int y = 0; y < 62; y++)
            for (int x = 0; x < 62; x++)
                if (ColorsDiffer(p[y * W + x], (x % 2) == 1 ? 0xFFFFFF : 0))
                    return Warn(s.warning);
        return true;
    }
    bool aUniform = true;
    // The top-left 10 × 10 block is checked. Any pixel far from expected fails the scene; pixels
    // that are close but not exactly equal to the first only warn.
    for (int y = 0; y < 10; y++) {
        for (int x = 0; x < 10; x++) {
            if (ColorsDiffer(p[y * W + x], s.expected))
                return Fail(s.failure);
            aUniform = aUniform && p[y * W + x] == p[0];
        }
    }
    if (!aUniform)
        return Warn(s.warning);
    return true;
}

namespace {

constexpr const char* kSrcAlpha = "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA";
constexpr const char* kSrcOne = "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE";
constexpr const char* kDestInv = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA";
constexpr const char* kDestOne = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE";

} // namespace

bool D3DTester::TestAlphaBlend()
{
    // Blue, then red at alpha 0x80 over it. This gives about 0x80 red and 0x7F blue, within the
    // distance of 0x7F007F.
    return RunScene({kSrcAlpha, plat::kBlendSrcAlpha, kDestInv, plat::kBlendInvSrcAlpha, false, 0xFF0000FF, 0x80FF0000,
                     0xFFFFFFFF, 0x7F007F, "Alpha blend test not uniform.", "Alpha blend Not Supported", false});
}

bool D3DTester::TestAdditiveBlend()
{
    // 0x40 added to 0x40 in each channel gives 0x808080.
    return RunScene({kSrcOne, plat::kBlendOne, kDestOne, plat::kBlendOne, false, 0xFF404040, 0xFF404040, 0xFFFFFFFF,
                     0x808080, "Additive blend test not uniform.", "Additive blend not supported.", false});
}

bool D3DTester::TestAlphaAddBlend()
{
    // 0x40 plus 0x80 weighted by an alpha near one half gives about 0x80 per channel.
    return RunScene({kSrcAlpha, plat::kBlendSrcAlpha, kDestOne, plat::kBlendOne, false, 0xFF404040, 0x80808080,
                     0xFFFFFFFF, 0x808080, "AlphaAdd blend test not uniform.", "AlphaAdd blend not supported.", false});
}

bool D3DTester::TestAlphaModulatedBlend()
{
    // The vertex alpha 0x80 halves opaque red, so the expected colour matches the plain alpha
    // scene.
    return RunScene({kSrcAlpha, plat::kBlendSrcAlpha, kDestInv, plat::kBlendInvSrcAlpha, true, 0xFF0000FF, 0xFFFF0000,
                     0x80FFFFFF, 0x7F007F, "AlphaModulated blend test not uniform.",
                     "AlphaModulated blend not supported.", false});
}

bool D3DTester::TestClipping()
{
    return RunScene({kSrcAlpha, plat::kBlendSrcAlpha, kDestInv, plat::kBlendInvSrcAlpha, false, 0, 0, 0, 0,
                     "Clip problem detected.", "", true});
}

bool D3DTester::RunBlendTests()
{
    // Scenes run in order and stop at the first failure. A warning returns true, so later scenes
    // still run and may replace it.
    return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() && TestAlphaModulatedBlend() &&
           TestClipping();
}

} // namespace Quor
