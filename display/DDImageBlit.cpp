// The display image's fills, lines and one-to-one blits: the choice between the 3-D screen,
// the locked surface and the 32-bit pixels, and the software loops that draw into 16- and
// 32-bit surfaces of any channel layout.
#include "display/D3DInterface.h"
#include "display/DDImage.h"

#include "display/DDImageSurface.h"
#include "display/DDInterface.h"
#include "display/Rows16.h"
#include "graphics/PixelRows.h"
#include "platform/NoFuzzCoverage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(QUOR_SURFACE_AVX2)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <new>
#include <type_traits>

namespace Quor {

namespace surface {

// Builds the View from mLockedSurfaceDesc, which LockSurface fills, plus the interface's channel
// bits, shifts and add tables. It returns false when there are no pixels, the depth is not 16 or
// 32, or a table is missing.
bool MakeView(const DDImage& theImage, View& v)
{
    const plat::SurfaceDesc& d = theImage.mLockedSurfaceDesc;
    const DDInterface* dd = theImage.mDDInterface;
    if (dd == nullptr || d.pixels == nullptr || (d.format.bitCount != 16 && d.format.bitCount != 32))
        return false;
    if (dd->mRedAddTable == nullptr || dd->mGreenAddTable == nullptr || dd->mBlueAddTable == nullptr)
        return false;
    v.pixels = static_cast<uint8_t*>(d.pixels);
    v.pitch = d.pitch;
    v.bitCount = d.format.bitCount;
    v.width = static_cast<int>(d.width);
    v.height = static_cast<int>(d.height);
    v.mask[0] = d.format.redMask;
    v.mask[1] = d.format.greenMask;
    v.mask[2] = d.format.blueMask;
    v.bits[0] = dd->mRedBits;
    v.bits[1] = dd->mGreenBits;
    v.bits[2] = dd->mBlueBits;
    v.shift[0] = dd->mRedShift;
    v.shift[1] = dd->mGreenShift;
    v.shift[2] = dd->mBlueShift;
    v.sat[0] = dd->mRedAddTable;
    v.sat[1] = dd->mGreenAddTable;
    v.sat[2] = dd->mBlueAddTable;
    v.rgbOrder = gDisplayRGBOrder.load();
    // byteChannels is set here only for a 32-bit lock whose three masks are whole bytes of the low
    // 24 bits, for example 0xFF0000, 0xFF00 and 0xFF; the wide fill and add paths depend on it.
    if (v.bitCount == 32 && v.bits[0] == 8 && v.bits[1] == 8 && v.bits[2] == 8 &&
        (v.mask[0] | v.mask[1] | v.mask[2]) == 0x00FFFFFF) {
        auto whole = [](uint32_t m) { return m == 0xFF || m == 0xFF00 || m == 0xFF0000; };
        v.byteChannels = whole(v.mask[0]) && whole(v.mask[1]) && whole(v.mask[2]);
    }
    return true;
}

} // namespace surface

using namespace surface;

namespace {

// Spread masks for the two 16-bit green masks PackMask recognises (0x07E0 and 0x03E0).
constexpr uint32_t k565 = 0x07E0F81F;
constexpr uint32_t k555 = 0x03E07C1F;

// The packed spread mask for a 16-bit green mask, or 0 when the layout has none.
uint32_t PackMask(uint32_t theGreenMask)
{
    return theGreenMask == 0x07E0 ? k565 : (theGreenMask == 0x03E0 ? k555 : 0);
}

// A blit rectangle after cutting it to the source image and the destination surface. Source
// column i of the rectangle lands at x + i, or at x + w - 1 - i when mirrored.
struct Area {
    // sx and sy are the first source pixel, w and h the size, and x and y the left column and top
    // row in the destination.
    int sx, sy, w, h, x, y;
};

// Cuts to the source first; an empty result there returns false before the destination is looked
// at.
bool CutArea(const Rect& theSrcRect, int theX, int theY, int theSrcW, int theSrcH, int theDstW,
             int theDstH, bool mirror, Area& a)
{
    a = {theSrcRect.mX, theSrcRect.mY, theSrcRect.mWidth, theSrcRect.mHeight, theX, theY};
    // top and bottom are the overhangs past each edge; a negative value means no overhang.
    auto cutRows = [&](int top, int bottom) {
        if (top > 0) {
            a.sy += top;
            a.y += top;
            a.h -= top;
        }
        if (bottom > 0)
            a.h -= bottom;
    };
    // Columns: cutting source column lo/hi moves the destination by mirror.
    auto cutCols = [&](int lowSrc, int highSrc) {
        if (lowSrc > 0) {
            a.sx += lowSrc;
            a.w -= lowSrc;
            if (!mirror)
                a.x += lowSrc;
        }
        if (highSrc > 0) {
            a.w -= highSrc;
            if (mirror)
                a.x += highSrc;
        }
    };
    // For a source rect x = -3, w = 10 on a 5-wide source: lowSrc is 3, so sx becomes 0, w 7 and x
    // moves by 3; highSrc is 0 + 7 - 5 = 2, so w becomes 5.
    cutRows(-a.sy, a.sy + a.h - theSrcH);
    cutCols(-a.sx, a.sx + a.w - theSrcW);
    if (a.w <= 0 || a.h <= 0)
        return false;
    cutRows(-a.y, a.y + a.h - theDstH);
    const int left = -a.x, right = a.x + a.w - theDstW;
    // When mirrored, source column 0 lands at the rightmost destination column, so the right
    // overhang cuts low source columns. For x = -2, w = 5 on a 10-wide surface: cutCols(-7, 2)
    // leaves w = 3 and x = 0, and source columns 0-2 land at 2-0.
    if (mirror)
        cutCols(right, left);
    else
        cutCols(left, right);
    return a.w > 0 && a.h > 0;
}

// Intersects r with the W-by-H area; the sums use int64 so a huge width cannot overflow. For r =
// (-5, 2, 10, 3) and W = 8 the result is (0, 2, 5, 3).
bool CutRect(const Rect& r, int theW, int theH, Rect& out)
{
    int x0 = std::max(r.mX, 0), y0 = std::max(r.mY, 0);
    int x1 = static_cast<int>(std::min<int64_t>(int64_t(r.mX) + r.mWidth, theW));
    int y1 = static_cast<int>(std::min<int64_t>(int64_t(r.mY) + r.mHeight, theH));
    out = Rect(x0, y0, x1 - x0, y1 - y0);
    return x1 > x0 && y1 > y0;
}

// n pixels set to one value. Where wchar_t is 32 bits the C library's wmemset does it, with
// the widest stores the machine has and whatever the row's alignment; a 16-bit row is filled
// as pairs of pixels from its first 4-byte boundary.
template <typename T>
QUOR_NO_FUZZ_COVERAGE void FillPixels(T* p, int n, T value)
{
    if constexpr (sizeof(wchar_t) != 4) {
        std::fill_n(p, n, value);
    } else if constexpr (sizeof(T) == 4) {
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value), static_cast<size_t>(n));
    } else {
        // A row starting 2 bytes past a 4-byte boundary stores one pixel first, so the pairs that
        // follow are aligned.
        if (n > 0 && (reinterpret_cast<uintptr_t>(p) & 2) != 0) {
            *p++ = value;
            n--;
        }
        // Both halves hold the same value, so the byte order of the pair does not matter.
        const uint32_t pair = value | (static_cast<uint32_t>(value) << 16);
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(pair), static_cast<size_t>(n / 2));
        // An odd count leaves one pixel after the pairs; for n = 7 that is three pairs, then p[6].
        if ((n & 1) != 0)
            p[n - 1] = value;
    }
}

// The translucent fill of FillNormal several pixels at a time (16 or 8 a step where the processor
// has AVX2, then 8 or 4), for the layouts where that gives
// the same words: 32-bit locks of whole-byte channels, where each channel's term is
// ((c * inv) >> 8) in place, and 16-bit locks of contiguous channels of at most 8 bits, where
// it is ((c * inv + max) >> 8) in place (max the channel's largest value). Fill returns the
// number of pixels done from the row's start, the rest left to the word loop.
class TranslucentRows {
public:
    // 32-bit locks go wide only with whole-byte channels, and mChannels then clears the byte
    // outside the three masks. 16-bit locks need each mask non-zero, within 16 bits, and a
    // contiguous field of at most 8 bits; (max & (max + 1)) == 0 holds only for 2^k - 1.
    static TranslucentRows For(const View& v, uint32_t P, uint32_t inv)
    {
        TranslucentRows t;
        t.mP = P;
        t.mInv = inv;
        if (v.bitCount == 32) {
            t.mOn = v.byteChannels;
            t.mChannels = v.mask[0] | v.mask[1] | v.mask[2];
            return t;
        }
        t.mOn = true;
        for (int n = 0; n < 3; n++) {
            const uint32_t m = v.mask[n];
            // For green 0x07E0 the field starts at k = 5 and has max 0x3F.
            const int k = m != 0 ? __builtin_ctz(m) : 0;
            const uint32_t max = m >> k;
            t.mShift[n] = k;
            t.mMax[n] = max;
            t.mOn = t.mOn && m != 0 && m <= 0xFFFF && max <= 0xFF && (max & (max + 1)) == 0;
        }
        return t;
    }

    QUOR_NO_FUZZ_COVERAGE int Fill(uint16_t* p, int n) const
    {
        int x = 0;
#if defined(__SSE2__)
        // Returns 0 when the layout fails the checks in For, leaving the whole row to the word
        // loop.
        if (!mOn)
            return 0;
#if defined(QUOR_SURFACE_AVX2)
        if (HasAvx2())
            x = Fill16Avx2(p, n);
#endif
        const __m128i inv = _mm_set1_epi16(static_cast<short>(mInv));
        const __m128i P = _mm_set1_epi16(static_cast<short>(mP));
        for (; x + 8 <= n; x += 8) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            __m128i out = P;
            for (int c = 0; c < 3; c++) {
                const __m128i shift = _mm_cvtsi32_si128(mShift[c]);
                const __m128i max = _mm_set1_epi16(static_cast<short>(mMax[c]));
                // With max at most 0xFF and inv at most 256, field * inv + max stays within 65535,
                // so the 16-bit lane multiply and add never wrap.
                const __m128i f = _mm_and_si128(_mm_srl_epi16(d, shift), max);
                const __m128i t = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(f, inv), max), 8);
                // P is added to the three scaled fields, as the word loop in FillNormal does.
                out = _mm_add_epi16(out, _mm_sll_epi16(t, shift));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), out);
        }
#else
        (void)p;
        (void)n;
#endif
        return x;
    }

    QUOR_NO_FUZZ_COVERAGE int Fill(uint32_t* p, int n) const
    {
        int x = 0;
#if defined(__SSE2__)
        if (!mOn)
            return 0;
#if defined(QUOR_SURFACE_AVX2)
        if (HasAvx2())
            x = Fill32Avx2(p, n);
#endif
        const __m128i zero = _mm_setzero_si128();
        const __m128i inv = _mm_set1_epi16(static_cast<short>(mInv));
        const __m128i P = _mm_set1_epi32(static_cast<int>(mP));
        const __m128i channels = _mm_set1_epi32(static_cast<int>(mChannels));
        for (; x + 4 <= n; x += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            // Each byte is widened to 16 bits, multiplied by inv and shifted back; 255 * 256 >> 8
            // is 255, so the saturating pack never clips.
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv), 8);
            // The byte outside the colour masks is cleared before P is added.
            const __m128i scaled = _mm_and_si128(_mm_packus_epi16(lo, hi), channels);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), _mm_add_epi32(P, scaled));
        }
#else
        (void)p;
        (void)n;
#endif
        return x;
    }

private:
#if defined(QUOR_SURFACE_AVX2)
    // The loops of Fill sixteen 16-bit or eight 32-bit pixels a step; the pixels done.
    __attribute__((target("avx2"))) QUOR_NO_FUZZ_COVERAGE int Fill16Avx2(uint16_t* p, int n) const
    {
        int x = 0;
        const __m256i inv = _mm256_set1_epi16(static_cast<short>(mInv));
        const __m256i P = _mm256_set1_epi16(static_cast<short>(mP));
        __m128i shift[3];
        __m256i max[3];
        // The per-channel shifts and maxima are set up once, not on every step.
        for (int c = 0; c < 3; c++) {
            shift[c] = _mm_cvtsi32_si128(mShift[c]);
            max[c] = _mm256_set1_epi16(static_cast<short>(mMax[c]));
        }
        for (; x + 16 <= n; x += 16) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
            __m256i out = P;
            for (int c = 0; c < 3; c++) {
                const __m256i f = _mm256_and_si256(_mm256_srl_epi16(d, shift[c]), max[c]);
                const __m256i t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(f, inv), max[c]), 8);
                out = _mm256_add_epi16(out, _mm256_sll_epi16(t, shift[c]));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x), out);
        }
        return x;
    }

    __attribute__((target("avx2"))) QUOR_NO_FUZZ_COVERAGE int Fill32Avx2(uint32_t* p, int n) const
    {
        int x = 0;
        const __m256i zero = _mm256_setzero_si256();
        const __m256i inv = _mm256_set1_epi16(static_cast<short>(mInv));
        const __m256i P = _mm256_set1_epi32(static_cast<int>(mP));
        const __m256i channels = _mm256_set1_epi32(static_cast<int>(mChannels));
        for (; x + 8 <= n; x += 8) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
            // The unpacks and the pack work within each 128-bit half, so the pixels keep their places.
            const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv), 8);
            const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv), 8);
            const __m256i scaled = _mm256_and_si256(_mm256_packus_epi16(lo, hi), channels);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x), _mm256_add_epi32(P, scaled));
        }
        return x;
    }
#endif

    // mOn says whether the wide loops apply; mP is the fill colour already weighted by its alpha
    // in the surface layout; mInv is 256 - A, the destination's weight.
    bool mOn = false;
    uint32_t mP = 0, mInv = 0, mChannels = 0;
    int mShift[3] = {};
    uint32_t mMax[3] = {};
};

// An opaque fill stores one precomputed word; a translucent fill adds P to each destination
// channel scaled by 256 - A.
template <typename T>
QUOR_NO_FUZZ_COVERAGE void FillNormal(const View& v, const Rect& r, const uint32_t c[3], uint32_t A)
{
    const bool is16 = sizeof(T) == 2;
    if (A == 255) {
        uint32_t value = 0;
        for (int n = 0; n < 3; n++)
            value |= static_cast<uint32_t>(((uint64_t(c[n]) + (is16 ? 1 : 0)) * v.mask[n]) >> 8) & v.mask[n];
        for (int y = r.mY; y < r.mY + r.mHeight; y++)
            FillPixels(Row<T>(v, y) + r.mX, r.mWidth, static_cast<T>(value));
        return;
    }
    uint32_t P = 0;
    for (int n = 0; n < 3; n++) {
        // The colour is weighted by A, with 128 or 127 added for rounding, then offset by 1 and
        // scaled to the mask like the opaque value.
        uint64_t c2 = ((c[n] * A + (is16 ? 128 : 127)) >> 8) + 1;
        P |= static_cast<uint32_t>((c2 * v.mask[n]) >> 8) & v.mask[n];
    }
    const uint64_t inv = 256 - A;
    const TranslucentRows wide = TranslucentRows::For(v, P, static_cast<uint32_t>(inv));
    for (int y = r.mY; y < r.mY + r.mHeight; y++) {
        T* p = Row<T>(v, y) + r.mX;
        // The wide loop fills the row's start and returns how many pixels it did; the word loop
        // finishes the rest.
        for (int x = wide.Fill(p, r.mWidth); x < r.mWidth; x++) {
            uint32_t d = p[x], out = P;
            for (int n = 0; n < 3; n++) {
                const uint64_t m = v.mask[n];
                // The 16-bit rounding adds the mask, matching the + max the wide 16-bit loop adds
                // in place.
                out += static_cast<uint32_t>((((d & m) * inv + (is16 ? m : 0)) >> 8) & m);
            }
            p[x] = static_cast<T>(out);
        }
    }
}

template <typename T>
QUOR_NO_FUZZ_COVERAGE void FillAdditive(const View& v, const Rect& r, const uint32_t c[3], uint32_t A)
{
    uint32_t k[3];
    // Each channel amount is reduced to the channel's bit width; with 5 bits, c = 255 and A = 255
    // it is 31.
    for (int n = 0; n < 3; n++)
        k[n] = (c[n] * A / 255) >> (8 - v.bits[n]);
    for (int y = r.mY; y < r.mY + r.mHeight; y++) {
        T* p = Row<T>(v, y) + r.mX;
        for (int x = 0; x < r.mWidth; x++)
            p[x] = static_cast<T>(v.AddSat(p[x], k));
    }
}

// ---- lines ----

// How one line pixel is written.
struct LinePen {
    // value is the stored word in mode 0 and the weighted colour in mode 1; inv is the destination
    // weight for mode 1; add holds the per-channel amounts for mode 2.
    const View* v;
    int mode; // 0 store, 1 blend, 2 add
    uint32_t value = 0;
    uint32_t inv = 0;
    uint32_t add[3] = {};

    void Plot(int x, int y) const
    {
        // Clipped pixel by pixel, so a line partly off the surface draws only its visible part.
        if (x < 0 || y < 0 || x >= v->width || y >= v->height)
            return;
        if (v->bitCount == 16)
            Put(v->Row16(y)[x]);
        else
            Put(v->Row32(y)[x]);
    }
    template <typename T>
    void Put(T& p) const
    {
        uint32_t d = p;
        if (mode == 0) {
            p = static_cast<T>(value);
        } else if (mode == 1) {
            uint32_t out = value;
            for (int n = 0; n < 3; n++) {
                const uint64_t m = v->mask[n];
                // Blending rounds with half the mask before the shift.
                out += static_cast<uint32_t>((((d & m) * inv + m / 2) >> 8) & m);
            }
            p = static_cast<T>(out);
        } else {
            p = static_cast<T>(v->AddSat(d, add));
        }
    }
};

// Steps along the longer axis one pixel at a time and moves the shorter coordinate when the error
// term is positive. From (0,0) to (4,2): a = 4, b = 2, incStep = -4, incFlat = 4, err starts at 0,
// and the pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
void WalkLine(const LinePen& pen, double x1, double y1, double x2, double y2)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool yMajor = std::fabs(y2 - y1) >= std::fabs(x2 - x1);
    // Major and minor coordinates of the two ends, ordered so that the major one grows.
    double ma1 = yMajor ? y1 : x1, mi1 = yMajor ? x1 : y1;
    double ma2 = yMajor ? y2 : x2, mi2 = yMajor ? x2 : y2;
    if (ma2 < ma1) {
        std::swap(ma1, ma2);
        std::swap(mi1, mi2);
    }
    const int minorStep = mi2 - mi1 < 0 ? -1 : 1;
    const double a = std::fabs(ma2 - ma1), b = std::fabs(mi2 - mi1);
    const int incStep = static_cast<int>(2 * (b - a));
    const int incFlat = static_cast<int>(2 * b);
    // The fractional part of the starting minor coordinate biases the first error.
    const double f = mi1 - std::trunc(mi1);
    int err = static_cast<int>(f * incFlat + static_cast<int>(2 * b - a));
    // Stepping the minor coordinate past the range spanned by the two ends stops the line.
    const int minorLow = static_cast<int>(yMajor ? minX : minY);
    const int minorHigh = static_cast<int>(yMajor ? maxX : maxY);
    int ma = static_cast<int>(ma1), mi = static_cast<int>(mi1);
    auto plot = [&] {
        if (yMajor)
            pen.Plot(mi, ma);
        else
            pen.Plot(ma, mi);
    };
    plot();
    for (ma = ma + 1; ma <= ma2; ma++) {
        if (err > 0) {
            mi += minorStep;
            if (mi < minorLow || mi > minorHigh)
                break;
            err += incStep;
        } else {
            err += incFlat;
        }
        plot();
    }
}

// Antialiased line pixel with weight w (0..255).
struct AAPen {
    const View* v;
    uint32_t value;
    uint32_t alpha;
    uint32_t pack; // 16-bit spread mask

    // A translucent colour scales the weight by alpha + 1: w = 255 with alpha 127 gives 127.
    void Plot(int x, int y, uint32_t w) const
    {
        if (x < 0 || y < 0 || x >= v->width || y >= v->height)
            return;
        if (alpha < 255)
            w = (w * (alpha + 1)) >> 8;
        if (v->bitCount == 32) {
            uint32_t& p = v->Row32(y)[x];
            uint32_t d = p;
            // Red and blue are blended together in the 0x00FF00FF lanes and green on its own; the
            // fourth byte comes out 0.
            uint32_t rb = (((d & 0x00FF00FF) * (256 - w) + (value & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
            uint32_t g = (((d & 0xFF00) * (256 - w) + (value & 0xFF00) * w) >> 8) & 0xFF00;
            p = rb | g;
        } else {
            uint16_t& p = v->Row16(y)[x];
            // Both colours are weighted in the form Spread gives under pack, with 5-bit weights (w
            // >> 3, out of 32), then folded back and summed.
            uint32_t S = ((Spread(value, pack) * (w >> 3)) >> 5) & pack;
            uint32_t D = ((Spread(p, pack) * ((256 - w) >> 3)) >> 5) & pack;
            p = static_cast<uint16_t>(Fold(S) + Fold(D));
        }
    }
};

// Ends are ordered top to bottom. acc holds the minor coordinate's fraction in 16 bits, and step
// is minor / major in that scale; a shallow line of slope 1/2 has step 32768, so y moves every
// second pixel.
void WalkLineAA(const AAPen& pen, double x1, double y1, double x2, double y2)
{
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int ix1 = static_cast<int>(x1), iy1 = static_cast<int>(y1);
    const int ix2 = static_cast<int>(x2), iy2 = static_cast<int>(y2);
    int dx = ix2 - ix1, dy = iy2 - iy1, xStep = 1;
    if (dx < 0) {
        dx = -dx;
        xStep = -1;
    }
    const double fdx = std::fabs(x2 - x1), fdy = std::fabs(y2 - y1);
    // The first pixel's fraction is taken from the product of the start's x and y fractional
    // parts.
    uint32_t acc = static_cast<uint32_t>(std::lround(std::fabs(x1 - ix1) * std::fabs(y1 - iy1) * 65536.0));
    const bool steep = dy > dx;
    const double major = steep ? fdy : fdx, minor = steep ? fdx : fdy;
    const uint32_t step = major > 0 ? static_cast<uint32_t>(std::lround(65536.0 * minor / major)) : 0;
    // The top byte of the fraction sets the weight: fraction 0 gives 255 and 0x8000 gives 127.
    auto weight = [&] { return 255 - ((acc >> 8) & 0xFF); };
    int x = ix1, y = iy1;
    pen.Plot(x, y, weight());
    const int count = steep ? dy : dx;
    // Interior pixels are drawn in pairs, the second one over on the minor axis taking the
    // remaining weight; the two end pixels are drawn singly.
    for (int i = 1; i < count; i++) {
        acc += step;
        // A fraction past 0xFFFF carries into the minor coordinate and wraps.
        bool minorStep = acc > 0xFFFF;
        acc &= 0xFFFF;
        if (steep) {
            y++;
            if (minorStep)
                x += xStep;
        } else {
            x += xStep;
            if (minorStep)
                y++;
        }
        uint32_t w = weight();
        pen.Plot(x, y, w);
        if (steep)
            pen.Plot(x + xStep, y, 255 - w);
        else
            pen.Plot(x, y + 1, 255 - w);
    }
    pen.Plot(ix2, iy2, weight());
}

// ---- blits ----

// Source words: NativeAlpha (or ARGB) per pixel, or per colour-table entry of a palette image.
template <bool Pal>
struct Words {
    const uint32_t* words;
    const uint8_t* indices;
    // A palette image looks each index up in the colour table; any other image indexes the words
    // directly.
    QUOR_NO_FUZZ_COVERAGE uint32_t At(size_t i) const
    {
        if constexpr (Pal)
            return words[indices[i]];
        else
            return words[i];
    }
};

// The words of a run from source index i, for the 16-bit row loops.
template <bool Pal>
Rows16::Source RunSource(const Words<Pal>& src, size_t i)
{
    if constexpr (Pal)
        return {src.words, src.indices + i};
    else
        return {src.words + i, nullptr};
}

// Mirrored with x = 10 and w = 4, source column 0 lands at 13 and column 3 at 10.
template <bool Mirror>
QUOR_NO_FUZZ_COVERAGE inline int DestCol(const Area& a, int i)
{
    return Mirror ? a.x + a.w - 1 - i : a.x + i;
}

// Walks an area's rows by run lengths: run := min(the run byte, pixels left in the row); a run
// whose first word skip() rejects is passed over, the others go to drawRun(row pixels, source
// index of the row, first and end pixel of the run, the run's first word).
template <typename T, bool Pal, class Skip, class DrawRun>
QUOR_NO_FUZZ_COVERAGE
void WalkRunSpans(const View& v, const Area& a, const Words<Pal>& src, const uint8_t* rl, int srcW, Skip skip,
                  DrawRun drawRun)
{
    for (int row = 0; row < a.h; row++) {
        // Source words are row-major with a stride of srcW.
        const size_t base = static_cast<size_t>(a.sy + row) * srcW + a.sx;
        T* dst = Row<T>(v, a.y + row);
        for (int i = 0; i < a.w;) {
            // A run byte of 0 counts as 1, so the walk always advances; a run of 200 with 50
            // pixels left in the row is cut to 50.
            const int run = std::min<int>(std::max<int>(rl[base + i], 1), a.w - i);
            // skip sees only the run's first word, so one test passes over the whole run.
            const uint32_t first = src.At(base + i);
            if (!skip(first))
                drawRun(dst, base, i, i + run, first);
            i += run;
        }
    }
}

// The same walk, pixel by pixel: draw(word, destination pixel, the run's first word).
template <typename T, bool Pal, bool Mirror, class Skip, class Draw>
QUOR_NO_FUZZ_COVERAGE
void WalkRuns(const View& v, const Area& a, const Words<Pal>& src, const uint8_t* rl, int srcW, Skip skip, Draw draw)
{
    WalkRunSpans<T, Pal>(v, a, src, rl, srcW, skip,
                         [&](T* dst, size_t base, int i, int e, uint32_t first) QUOR_NO_FUZZ_COVERAGE {
        for (; i < e; i++)
            draw(src.At(base + i), dst[DestCol<Mirror>(a, i)], first);
    });
}

// Path A with the colour white: opaque runs copied, clear runs skipped, the rest blended
// with (256 - a) over the destination plus the premultiplied word.
template <typename T, bool Pal, bool Mirror>
QUOR_NO_FUZZ_COVERAGE
void RunsBlendWhite(const View& v, const Area& a, const Words<Pal>& src, const uint8_t* rl, int srcW)
{
    const bool is16 = sizeof(T) == 2;
    const uint32_t pack = is16 ? PackMask(v.Green()) : 0;
    // A run whose first word has alpha 0 is passed over whole.
    auto clear = [](uint32_t first) QUOR_NO_FUZZ_COVERAGE { return (first >> 24) == 0; };
    WalkRunSpans<T, Pal>(v, a, src, rl, srcW, clear,
                         [&](T* dst, size_t base, int i, int e, uint32_t first) QUOR_NO_FUZZ_COVERAGE {
        // Opaque runs are stored as they stand; the copy used depends on palette, mirror and pixel
        // size.
        if ((first >> 24) == 255) {
            if constexpr (!Pal && !Mirror && sizeof(T) == 4) {
                std::copy_n(src.words + base + i, e - i, dst + a.x + i);
            } else if constexpr (Pal && !Mirror && sizeof(T) == 4) {
                PixelRows::PaletteRow(reinterpret_cast<uint32_t*>(dst + a.x + i), src.indices + base + i, src.words,
                                      e - i);
            } else if constexpr (Pal && !Mirror) {
                Rows16::PaletteRow16(reinterpret_cast<uint16_t*>(dst + a.x + i), src.indices + base + i, src.words,
                                     e - i);
            } else {
                // Mirrored runs and 16-bit rows without a palette store each word, cut to the
                // pixel's size.
                for (; i < e; i++)
                    dst[DestCol<Mirror>(a, i)] = static_cast<T>(src.At(base + i));
            }
            return;
        }
        // A run holds one alpha class: here every alpha lies in 1-254, and the words over
        // whole-byte channels go several at a time.
        if constexpr (!Pal && !Mirror && sizeof(T) == 4) {
            PixelRows::OverPremultiplied(reinterpret_cast<uint32_t*>(dst + a.x + i), src.words + base + i, e - i);
            return;
        } else if constexpr (Pal && !Mirror && sizeof(T) == 4) {
            // A palette picture's words are looked up a stretch at a time, then go as above.
            uint32_t words[256];
            // The table lookups go through a 256-word stack buffer, refilled once per stretch.
            for (int n; i < e; i += n) {
                n = std::min(e - i, 256);
                PixelRows::PaletteRow(words, src.indices + base + i, src.words, n);
                PixelRows::OverPremultiplied(reinterpret_cast<uint32_t*>(dst + a.x + i), words, n);
            }
            return;
        }
        // On unmirrored 16-bit rows with a known layout, WhiteRun does a prefix of the run and
        // returns its length; the blend loop does the rest.
        if constexpr (is16 && !Mirror) {
            if (pack != 0)
                i += Rows16::WhiteRun(reinterpret_cast<uint16_t*>(dst + a.x + i), RunSource(src, base + i), e - i, pack);
        }
        // Each pixel with (256 - its alpha) over the destination; the layout chosen once a run.
        auto blend = [&](auto over) QUOR_NO_FUZZ_COVERAGE {
            for (; i < e; i++) {
                const uint32_t s = src.At(base + i);
                T& p = dst[DestCol<Mirror>(a, i)];
                // The destination is scaled by 256 - alpha and the source word added; 16-bit rows
                // add only its low half.
                p = static_cast<T>(over(p, 256 - (s >> 24)) + (is16 ? (s & 0xFFFF) : s));
            }
        };
        if (!is16)
            blend([](uint32_t d, uint32_t w) QUOR_NO_FUZZ_COVERAGE { return ScaleBytes(d, w); });
        else if (pack != 0)
            blend([&](uint32_t d, uint32_t w) QUOR_NO_FUZZ_COVERAGE {
                // The weight is cut to 5 bits (w >> 3) for the spread form.
                return Fold(((Spread(d, pack) * (w >> 3)) >> 5) & pack);
            });
        else
            blend([&](uint32_t d, uint32_t w) QUOR_NO_FUZZ_COVERAGE {
                // Any other 16-bit layout scales each masked field on its own.
                uint32_t out = 0;
                for (int n = 0; n < 3; n++)
                    out |= ((d & v.mask[n]) * w >> 8) & v.mask[n];
                return out;
            });
    });
}

// Path A: RLAlpha runs over NativeAlpha words.
template <typename T, bool Pal, bool Mirror>
QUOR_NO_FUZZ_COVERAGE
void RunsBlend(const View& v, const Area& a, const Words<Pal>& src, const uint8_t* rl, int srcW,
               const Color& theColor)
{
    const bool is16 = sizeof(T) == 2;
    const uint32_t pack = is16 ? PackMask(v.Green()) : 0;
    uint32_t col[3], A;
    Channels(theColor, col, A);
    uint32_t cp[3];
    // The colour is weighted by its alpha: col = 200 with A = 128 gives 100.
    for (int n = 0; n < 3; n++)
        cp[n] = col[n] * A / 255;
    // When all three weighted channels are equal, a single multiplier k serves all of them.
    const bool grey = cp[0] == cp[1] && cp[1] == cp[2];
    const uint32_t k = cp[0];
    // The destination's weight for each source alpha, worked out once a blit.
    uint32_t weight[256];
    // weight[alpha] is 256 - alpha * A / 255: source alpha 0 gives 256 (the destination is kept),
    // and 255 with A = 255 gives 1.
    for (uint32_t alpha = 0; alpha < 256; alpha++)
        weight[alpha] = 256 - (alpha * A / 255);
    auto blendOne = [&](uint32_t s, T& p, uint32_t first) QUOR_NO_FUZZ_COVERAGE {
        const uint32_t a0 = first >> 24;
        const uint32_t d = p;
        const uint32_t w = weight[s >> 24];
        // A run that opens opaque, drawn with an opaque colour, ignores the destination.
        const bool solid = a0 == 255 && A == 255;
        // A grey colour on 16-bit spreads the source once, scales it by the 5-bit k, and adds the
        // destination's share when not solid.
        if (grey && is16 && pack != 0) {
            const uint32_t k5 = k >> 3;
            uint32_t S = Spread(s & 0xFFFF, pack) * k5;
            p = solid ? Fold((S >> 5) & pack) : Fold(((S + Spread(d, pack) * (w >> 3)) >> 5) & pack);
        } else if (grey && !is16) {
            // A grey colour on 32-bit scales red and blue together in the 0x00FF00FF lanes and
            // green on its own.
            if (solid)
                p = static_cast<T>((((s & 0x00FF00FF) * k) >> 8 & 0x00FF00FF) + (((s & 0xFF00) * k) >> 8 & 0xFF00));
            else
                p = static_cast<T>(((((d & 0x00FF00FF) * w + (s & 0x00FF00FF) * k) >> 8) & 0x00FF00FF) +
                                   ((((d & 0xFF00) * w + (s & 0xFF00) * k) >> 8) & 0xFF00));
        } else {
            // 16-bit fields times 256 at the most fit 32 bits; wider ones take 64.
            using Wide = std::conditional_t<sizeof(T) == 2, uint32_t, uint64_t>;
            uint32_t out = 0;
            for (int n = 0; n < 3; n++) {
                const Wide m = v.mask[n];
                Wide t = solid ? ((s & m) * cp[n]) >> 8 : ((d & m) * w + (s & m) * cp[n]) >> 8;
                out |= static_cast<uint32_t>(t & m);
            }
            p = static_cast<T>(out);
        }
    };
    // A plain copy of the masks is made for the ColourRun call.
    uint32_t masks[3] = {v.mask[0], v.mask[1], v.mask[2]};
    WalkRunSpans<T, Pal>(v, a, src, rl, srcW, [](uint32_t first) QUOR_NO_FUZZ_COVERAGE { return (first >> 24) == 0; },
                         [&](T* dst, size_t base, int i, int e, uint32_t first) QUOR_NO_FUZZ_COVERAGE {
        // Eight pixels a step on 16-bit rows, the pixel loop for the rest.
        if constexpr (is16 && !Mirror) {
            // Solid is decided once per run from its first word.
            const bool solid = (first >> 24) == 255 && A == 255;
            auto* row = reinterpret_cast<uint16_t*>(dst + a.x + i);
            if (grey && pack != 0)
                i += Rows16::GreyRun(row, RunSource(src, base + i), e - i, pack, k >> 3, A, solid);
            else
                i += Rows16::ColourRun(row, RunSource(src, base + i), e - i, masks, cp, A, solid);
        }
        for (; i < e; i++)
            blendOne(src.At(base + i), dst[DestCol<Mirror>(a, i)], first);
    });
}

// Additive: RLAdditive runs over NativeAlpha words, saturated per channel.
template <typename T, bool Pal, bool Mirror>
QUOR_NO_FUZZ_COVERAGE
void RunsAdd(const View& v, const Area& a, const Words<Pal>& src, const uint8_t* rl, int srcW,
             const Color& theColor)
{
    // A white colour adds the source as it is; any other colour scales each channel by k.
    const bool white = theColor == Color::White;
    uint32_t col[3], A;
    Channels(theColor, col, A);
    uint32_t k[3];
    for (int n = 0; n < 3; n++)
        k[n] = col[n] * A / 255;
    // A run whose first word has no colour adds nothing and is passed over.
    auto colourless = [](uint32_t first) QUOR_NO_FUZZ_COVERAGE { return (first & 0x00FFFFFF) == 0; };
    if constexpr (sizeof(T) == 4) {
        // 32-bit whole-byte layouts with white go through the byte-wise saturating adds: a span at
        // a time when plain, a pixel at a time when mirrored or from a palette.
        if (white && v.byteChannels) {
            if constexpr (!Pal && !Mirror) {
                WalkRunSpans<T, Pal>(v, a, src, rl, srcW, colourless,
                                     [&](T* dst, size_t base, int i, int e, uint32_t) QUOR_NO_FUZZ_COVERAGE {
                    PixelRows::AddSaturateWords(reinterpret_cast<uint32_t*>(dst + a.x + i), src.words + base + i, e - i);
                });
            } else {
                WalkRuns<T, Pal, Mirror>(v, a, src, rl, srcW, colourless,
                                         [](uint32_t s, T& p, uint32_t) QUOR_NO_FUZZ_COVERAGE {
                                             p = AddBytesSaturated(p, s);
                                         });
            }
            return;
        }
    }
    WalkRuns<T, Pal, Mirror>(v, a, src, rl, srcW, colourless, [&](uint32_t s, T& p, uint32_t) QUOR_NO_FUZZ_COVERAGE {
        // v.AddWord takes white and k for every other layout or colour.
        p = static_cast<T>(v.AddWord(p, s, white, k));
    });
}

// Path O: opaque copy of NativeAlpha words, skipping alpha-0 words when keyed. On a 16-bit
// surface an unkeyed picture may come with the low halves of its words kept (rows16, a pixel
// each, rows of srcW): then each row is copied whole.
template <typename T, bool Pal>
QUOR_NO_FUZZ_COVERAGE
void CopyWords(const View& v, const Area& a, const Words<Pal>& src, int srcW, bool keyed, const uint16_t* rows16)
{
    // Held in locals: the stores below could otherwise alias them and force a reload per pixel.
    const int w = a.w;
    const Words<Pal> from = src;
    for (int row = 0; row < a.h; row++) {
        const size_t base = static_cast<size_t>(a.sy + row) * srcW + a.sx;
        T* dst = Row<T>(v, a.y + row) + a.x;
        // Keyed pictures leave their alpha-0 words unwritten, so the destination shows through
        // there.
        if (keyed) {
            for (int i = 0; i < w; i++) {
                uint32_t s = from.At(base + i);
                if ((s >> 24) != 0)
                    dst[i] = static_cast<T>(s);
            }
        } else if constexpr (!Pal && sizeof(T) == 4) {
            std::copy_n(from.words + base, w, dst);
        } else if constexpr (Pal && sizeof(T) == 4) {
            PixelRows::PaletteRow(dst, from.indices + base, from.words, w);
        } else if constexpr (Pal) {
            Rows16::PaletteRow16(dst, from.indices + base, from.words, w);
        } else if (rows16 != nullptr) {
            std::copy_n(rows16 + base, w, dst);
        } else {
            Rows16::LowHalves(dst, from.words + base, static_cast<size_t>(w));
        }
    }
}

// Path V: ARGB words blended straight from the source's pixels.
template <typename T, bool Pal>
QUOR_NO_FUZZ_COVERAGE void BlendArgb(const View& v, const Area& a, const Words<Pal>& src, int srcW)
{
    const bool is16 = sizeof(T) == 2;
    // The packed paths are used only when rgbOrder is set and the green mask is a known one.
    const uint32_t pack = (is16 && v.rgbOrder) ? PackMask(v.Green()) : 0;
    for (int row = 0; row < a.h; row++) {
        const size_t base = static_cast<size_t>(a.sy + row) * srcW + a.sx;
        T* dst = Row<T>(v, a.y + row) + a.x;
        for (int i = 0; i < a.w; i++) {
            const uint32_t s = src.At(base + i);
            const uint32_t d = dst[i];
            if (is16 && pack == k565) {
                // The source's top channel bits are placed at the spread positions. The difference
                // from the destination is scaled by the top five alpha bits (s >> 27, 0 to 31),
                // shifted down by 5 and added back.
                uint32_t S = ((s & 0xFC00) << 11) + ((s >> 3) & 0x1F) + ((s >> 8) & 0xF800);
                uint32_t D = Spread(d, k565);
                dst[i] = static_cast<T>(Fold(((((S - D) * (s >> 27)) >> 5) + D) & k565));
            } else if (is16 && pack == k555) {
                uint32_t S = ((s >> 3) & 0x1F) + ((s >> 9) & 0x7C00) + ((s & 0xF800) << 10);
                uint32_t D = Spread(d, k555);
                dst[i] = static_cast<T>(Fold(((((S - D) * (s >> 27)) >> 5) + D) & k555));
            } else if (!is16 && v.rgbOrder) {
                const uint32_t al = s >> 24;
                // 32-bit RGB order uses the same lerp with the full 8-bit alpha, red and blue
                // together and green alone.
                uint32_t rb = (((((s & 0x00FF00FF) - (d & 0x00FF00FF)) * al) >> 8) + (d & 0x00FF00FF)) & 0x00FF00FF;
                uint32_t g = (((((s & 0xFF00) - (d & 0xFF00)) * al) >> 8) + (d & 0xFF00)) & 0xFF00;
                dst[i] = static_cast<T>(rb | g);
            } else {
                // Any other layout blends each channel in 64 bits, with half the mask added for
                // rounding; 16-bit scales the source by the mask before the shift, 32-bit after
                // it.
                const uint64_t al = s >> 24;
                const uint64_t sc[3] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF};
                uint32_t out = 0;
                for (int n = 0; n < 3; n++) {
                    const uint64_t m = v.mask[n];
                    uint64_t t = is16 ? ((d & m) * (256 - al) + ((sc[n] * al * m) >> 8) + (m >> 1)) >> 8
                                      : ((d & m) * (256 - al) + ((sc[n] * al) >> 8) * m + (m >> 1)) >> 8;
                    out |= static_cast<uint32_t>(t & m);
                }
                dst[i] = static_cast<T>(out);
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------- dispatch

// The surface draw of a draw mode: 0 the normal one, 1 the additive one, any other draws
// nothing. Whenever the surface was there to draw on, the memory copies go, since the surface
// now holds the only current pixels.
template <class Normal, class Additive>
static void DrawByMode(DDImage* theImage, int theDrawMode, Normal normal, Additive additive)
{
    // FillSurface and DrawPenLine return true when mNoLock skipped the draw, so the memory copies
    // are dropped then too.
    const bool drawn = theDrawMode == 0 ? normal() : theDrawMode == 1 ? additive() : theImage->GetSurface() != nullptr;
    if (drawn)
        theImage->DeleteMemoryData();
}

bool DDImage::DrawsIntoBits() const
{
    return mHasAlpha || mHasTrans || mDDInterface == nullptr || mDDInterface->mIs3D;
}

bool DDImage::PolyFill(const Point* theVertexList, int theNumVertices, const Rect* theClipRect,
                       const Color& theColor, int theDrawMode, int tx, int ty, int)
{
    // Polygons are drawn only by the 3-D renderer.
    if (!Is3D())
        return false;
    mDDInterface->mD3DInterface->FillPoly(theVertexList, theNumVertices, theClipRect, theColor, theDrawMode, tx, ty);
    return true;
}

// In 3-D the renderer fills; otherwise the alpha flags are rescanned before DrawsIntoBits reads
// them.
void DDImage::FillRect(const Rect& theRect, const Color& theColor, int theDrawMode)
{
    if (Is3D()) {
        mDDInterface->mD3DInterface->FillRect(theRect, theColor, theDrawMode);
        return;
    }
    RescanAlphaFlags();
    if (!DrawsIntoBits()) {
        DrawByMode(this, theDrawMode, [&] { return NormalFillRect(theRect, theColor); },
                   [&] { return AdditiveFillRect(theRect, theColor); });
        return;
    }
    MemoryImage::FillRect(theRect, theColor, theDrawMode);
}

void DDImage::DrawLine(double theStartX, double theStartY, double theEndX, double theEndY,
                       const Color& theColor, int theDrawMode)
{
    if (Is3D()) {
        mDDInterface->mD3DInterface->DrawLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode);
        return;
    }
    if (DrawsIntoBits()) {
        MemoryImage::DrawLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode);
        return;
    }
    // Horizontal and vertical lines become 1-pixel fills that include both ends: x from 2.7 to 5.2
    // gives x1 = 2, x2 = 5 and width 4.
    if (theStartY == theEndY) {
        int x1 = static_cast<int>(std::min(theStartX, theEndX));
        int x2 = static_cast<int>(std::max(theStartX, theEndX));
        FillRect(Rect(x1, static_cast<int>(theStartY), x2 - x1 + 1, 1), theColor, theDrawMode);
        return;
    }
    if (theStartX == theEndX) {
        int y1 = static_cast<int>(std::min(theStartY, theEndY));
        int y2 = static_cast<int>(std::max(theStartY, theEndY));
        FillRect(Rect(static_cast<int>(theStartX), y1, 1, y2 - y1 + 1), theColor, theDrawMode);
        return;
    }
    RescanAlphaFlags();
    DrawByMode(this, theDrawMode, [&] { return NormalDrawLine(theStartX, theStartY, theEndX, theEndY, theColor); },
               [&] { return AdditiveDrawLine(theStartX, theStartY, theEndX, theEndY, theColor); });
}

void DDImage::DrawLineAA(double theStartX, double theStartY, double theEndX, double theEndY,
                         const Color& theColor, int theDrawMode)
{
    // The 3-D screen, images drawn in their pixels and straight lines all go as plain lines.
    if (Is3D() || DrawsIntoBits() || theStartY == theEndY || theStartX == theEndX) {
        DrawLine(theStartX, theStartY, theEndX, theEndY, theColor, theDrawMode);
        return;
    }
    RescanAlphaFlags();
    DrawByMode(this, theDrawMode, [&] { return NormalDrawLineAA(theStartX, theStartY, theEndX, theEndY, theColor); },
               [&] { return AdditiveDrawLineAA(theStartX, theStartY, theEndX, theEndY, theColor); });
}

// The surface is dropped after palettizing; the next CreateSurface takes the palette branch, which
// calls GetBits.
bool DDImage::Palletize()
{
    if (!MemoryImage::Palletize())
        return false;
    DeleteSurface();
    return true;
}

void DDImage::Blt(Image* theImage, int theX, int theY, const Rect& theSrcRect,
                  const Color& theColor, int theDrawMode)
{
    // The source is marked drawn before any path is chosen.
    if (theImage != nullptr)
        theImage->mDrawn = true;
    RescanAlphaFlags();
    if (Is3D()) {
        auto* aSrc = dynamic_cast<DDImage*>(theImage);
        // In 3-D, only a plain, opaque, white copy of a DDImage that has a surface goes surface to
        // surface; everything else goes to the renderer.
        if (aSrc != nullptr && aSrc->mSurface != nullptr && theDrawMode == 0 &&
            theColor == Color::White && !aSrc->mHasAlpha)
            SurfaceBlt(aSrc, theX, theY, theSrcRect);
        else
            mDDInterface->mD3DInterface->Blt(theImage, static_cast<float>(theX), static_cast<float>(theY), theSrcRect,
                                             theColor, theDrawMode, false);
        return;
    }
    // While the display draws in 3-D, only the two cursor-area images take the software surface
    // path here.
    const bool cursorArea = mDDInterface != nullptr && (this == mDDInterface->mOldCursorAreaImage ||
                                                        this == mDDInterface->mNewCursorAreaImage);
    if (!mHasAlpha && !mHasTrans && mDDInterface != nullptr && (!mDDInterface->mIs3D || cursorArea)) {
        DrawByMode(this, theDrawMode, [&] { return NormalBlt(theImage, theX, theY, theSrcRect, theColor); },
                   [&] { return AdditiveBlt(theImage, theX, theY, theSrcRect, theColor); });
        return;
    }
    MemoryImage::Blt(theImage, theX, theY, theSrcRect, theColor, theDrawMode);
}

void DDImage::BltMirror(Image* theImage, int theX, int theY, const Rect& theSrcRect,
                        const Color& theColor, int theDrawMode)
{
    // Unlike Blt, this never falls back to the memory pixels outside 3-D.
    RescanAlphaFlags();
    if (Is3D()) {
        mDDInterface->mD3DInterface->BltMirror(theImage, static_cast<float>(theX), static_cast<float>(theY),
                                               theSrcRect, theColor, theDrawMode);
        return;
    }
    DrawByMode(this, theDrawMode, [&] { return NormalBltMirror(theImage, theX, theY, theSrcRect, theColor); },
               [&] { return AdditiveBltMirror(theImage, theX, theY, theSrcRect, theColor); });
}

bool DDImage::SurfaceBlt(DDImage* theSrc, int theX, int theY, const Rect& theSrcRect)
{
    // A one-to-one copy is a stretch whose destination and source have the same size.
    return SurfaceStretchBlt(theSrc, Rect(theX, theY, theSrcRect.mWidth, theSrcRect.mHeight),
                             RectD(theSrcRect.mX, theSrcRect.mY, theSrcRect.mWidth, theSrcRect.mHeight));
}

// ---------------------------------------------------------------- fills and lines

// One fill of the locked surface: false when the surface could not be made or locked.
static bool FillSurface(DDImage* theImage, const Rect& theRect, const Color& theColor, bool additive)
{
    if (theImage->mNoLock)
        return true;
    // px carries only the pixel type, uint16_t or uint32_t, through decltype.
    return DrawLocked(theImage, [&](const View& v, auto px) {
        using T = decltype(px);
        Rect r;
        // A rectangle wholly off the surface draws nothing.
        if (!CutRect(theRect, v.width, v.height, r))
            return;
        uint32_t c[3], A;
        Channels(theColor, c, A);
        (additive ? FillAdditive<T> : FillNormal<T>)(v, r, c, A);
    });
}

bool DDImage::NormalFillRect(const Rect& theRect, const Color& theColor)
{
    return FillSurface(this, theRect, theColor, false);
}

bool DDImage::AdditiveFillRect(const Rect& theRect, const Color& theColor)
{
    return FillSurface(this, theRect, theColor, true);
}

static bool DrawPenLine(DDImage* theImage, double x1, double y1, double x2, double y2,
                        const Color& theColor, bool additive)
{
    if (theImage->mNoLock)
        return true;
    return DrawLocked(theImage, [&](const View& v, auto) {
        uint32_t c[3], A;
        Channels(theColor, c, A);
        LinePen pen{&v, 0};
        if (additive) {
            pen.mode = 2;
            for (int n = 0; n < 3; n++)
                pen.add[n] = (c[n] * A) / 255 >> (8 - v.bits[n]);
        } else if (A == 255) {
            for (int n = 0; n < 3; n++) {
                const uint64_t m = v.mask[n];
                // The opaque pen value rounds with half the mask.
                pen.value |= static_cast<uint32_t>(((c[n] * m + m / 2) >> 8) & m);
            }
        } else {
            pen.mode = 1;
            pen.inv = 256 - A;
            for (int n = 0; n < 3; n++) {
                const uint64_t m = v.mask[n];
                // The translucent pen value is the colour weighted by A, and the destination keeps
                // 256 - A of itself.
                pen.value |= static_cast<uint32_t>(((((c[n] * A + 128) >> 8) * m + m / 2) >> 8) & m);
            }
        }
        WalkLine(pen, x1, y1, x2, y2);
    });
}

bool DDImage::NormalDrawLine(double theStartX, double theStartY, double theEndX, double theEndY,
                             const Color& theColor)
{
    return DrawPenLine(this, theStartX, theStartY, theEndX, theEndY, theColor, false);
}

bool DDImage::AdditiveDrawLine(double theStartX, double theStartY, double theEndX,
                               double theEndY, const Color& theColor)
{
    return DrawPenLine(this, theStartX, theStartY, theEndX, theEndY, theColor, true);
}

bool DDImage::NormalDrawLineAA(double theStartX, double theStartY, double theEndX,
                               double theEndY, const Color& theColor)
{
    return DrawLocked(this, [&](const View& v, auto) {
        const uint32_t pack = v.bitCount == 16 ? PackMask(v.Green()) : 0;
        // A 16-bit layout with no known spread mask draws nothing.
        if (v.bitCount == 16 && pack == 0)
            return;
        uint32_t c[3], A;
        Channels(theColor, c, A);
        AAPen pen{&v, 0, A, pack};
        // The colour is not weighted here; AAPen applies alpha to each weight.
        for (int n = 0; n < 3; n++)
            pen.value |= (c[n] * v.mask[n] >> 8) & v.mask[n];
        // Casting a NaN or infinity to int is undefined, so such lines draw nothing.
        if (std::isfinite(theStartX) && std::isfinite(theStartY) && std::isfinite(theEndX) && std::isfinite(theEndY))
            WalkLineAA(pen, theStartX, theStartY, theEndX, theEndY);
    });
}

bool DDImage::AdditiveDrawLineAA(double, double, double, double, const Color&)
{
    return true; // antialiased additive lines draw nothing
}

// ---------------------------------------------------------------- blits

namespace {

// Runs is path A, Add the additive runs, Copy path O and Argb path V.
enum class Kind { Runs, Add, Copy, Argb };

template <typename T, bool Pal, bool Mirror>
QUOR_NO_FUZZ_COVERAGE
void RunKind(Kind kind, const View& v, const Area& a, const Words<Pal>& w, const uint8_t* rl,
             int srcW, const Color& c, bool keyed, const uint16_t* rows16)
{
    switch (kind) {
    case Kind::Runs:
        // Only the run blends use the colour; a white colour takes the cheaper RunsBlendWhite.
        if (c == Color::White)
            RunsBlendWhite<T, Pal, Mirror>(v, a, w, rl, srcW);
        else
            RunsBlend<T, Pal, Mirror>(v, a, w, rl, srcW, c);
        break;
    case Kind::Add:
        RunsAdd<T, Pal, Mirror>(v, a, w, rl, srcW, c);
        break;
    case Kind::Copy:
        CopyWords<T, Pal>(v, a, w, srcW, keyed, rows16);
        break;
    case Kind::Argb:
        BlendArgb<T, Pal>(v, a, w, srcW);
        break;
    }
}

template <typename T>
QUOR_NO_FUZZ_COVERAGE
void RunAny(Kind kind, bool pal, bool mirror, const View& v, const Area& a, const uint32_t* words,
            const uint8_t* indices, const uint8_t* rl, int srcW, const Color& c, bool keyed,
            const uint16_t* rows16)
{
    // Turns the run-time palette and mirror flags into template arguments; rows16 reaches only the
    // plain, unmirrored, non-palette copy.
    if (pal) {
        Words<true> w{words, indices};
        if (mirror)
            RunKind<T, true, true>(kind, v, a, w, rl, srcW, c, keyed, nullptr);
        else
            RunKind<T, true, false>(kind, v, a, w, rl, srcW, c, keyed, nullptr);
    } else {
        Words<false> w{words, nullptr};
        if (mirror)
            RunKind<T, false, true>(kind, v, a, w, rl, srcW, c, keyed, nullptr);
        else
            RunKind<T, false, false>(kind, v, a, w, rl, srcW, c, keyed, rows16);
    }
}

// The low halves of an unkeyed picture's NativeAlpha words for the 16-bit opaque copy: null at
// the first copy of a making of the words (a picture drawn once is copied from its words), made
// at the second and kept for the later ones while the words stay the same making.
const uint16_t* KeptLowHalves(MemoryImage* theSrc, const uint32_t* words)
{
    if (theSrc->mKeptRows16 == nullptr)
        theSrc->mKeptRows16 = std::make_unique<KeptRows16>();
    KeptRows16& kept = *theSrc->mKeptRows16;
    // A new making of the words, marked by mNativeStamp, discards the kept halves and the copy
    // count.
    if (kept.nativeStamp != theSrc->mNativeStamp)
        kept = KeptRows16{theSrc->mNativeStamp, 0, {}};
    if (kept.pixels.empty()) {
        // The first copy after a making returns null (copies becomes 1); the second builds the
        // halves.
        if (++kept.copies < 2)
            return nullptr;
        const size_t count = static_cast<size_t>(theSrc->mWidth) * static_cast<size_t>(theSrc->mHeight);
        if (count == 0)
            return nullptr;
        try {
            kept.pixels.resize(count);
        } catch (const std::bad_alloc&) {
            return nullptr; // copied from the words, as before the rows were kept
        }
        Rows16::LowHalves(kept.pixels.data(), words, count);
    }
    return kept.pixels.data();
}

// Locks the destination, cuts the area and runs one blit loop over the source's words.
bool DrawWords(DDImage* theDest, MemoryImage* theSrc, Kind kind, bool mirror, int theX, int theY,
               const Rect& theSrcRect, const Color& theColor)
{
    // Source data first: building it may read the source's own surface back.
    const bool pal = theSrc->mPaletteColors != nullptr && theSrc->mPaletteIndices != nullptr;
    const uint32_t* words = nullptr;
    const uint8_t* rl = nullptr;
    // Argb reads the palette colours or the 32-bit pixels; every other kind reads the words made
    // for the destination's interface, with the matching run lengths.
    if (kind == Kind::Argb) {
        words = pal ? theSrc->mPaletteColors : theSrc->GetBits();
    } else {
        words = theSrc->GetNativeAlphaData(theDest->mDDInterface);
        if (kind == Kind::Runs)
            rl = theSrc->GetRLAlphaData();
        else if (kind == Kind::Add)
            rl = theSrc->GetRLAdditiveData(theDest->mDDInterface);
    }
    return DrawLocked(theDest, [&](const View& v, auto px) {
        Area a;
        // Missing words or run lengths, or an area cut to nothing, draw nothing.
        if (words == nullptr || ((kind == Kind::Runs || kind == Kind::Add) && rl == nullptr) ||
            !CutArea(theSrcRect, theX, theY, theSrc->mWidth, theSrc->mHeight, v.width, v.height, mirror, a))
            return;
        // Kept halves are used only for unkeyed, unmirrored, non-palette copies onto 16-bit rows.
        const bool rows16 = sizeof(px) == 2 && kind == Kind::Copy && !pal && !mirror && !theSrc->mHasTrans;
        RunAny<decltype(px)>(kind, pal, mirror, v, a, words, theSrc->mPaletteIndices, rl, theSrc->mWidth, theColor,
                             theSrc->mHasTrans, rows16 ? KeptLowHalves(theSrc, words) : nullptr);
    });
}

} // namespace

bool DDImage::NormalBlt(Image* theImage, int theX, int theY, const Rect& theSrcRect,
                        const Color& theColor)
{
    if (theImage != nullptr)
        theImage->mDrawn = true;
    auto* aSrc = dynamic_cast<MemoryImage*>(theImage);
    // A source that is not a MemoryImage draws nothing, yet reports the surface as drawn.
    if (aSrc == nullptr)
        return true;
    aSrc->RescanAlphaFlags();
    auto* aDDSrc = dynamic_cast<DDImage*>(aSrc);
    const bool srcSurface = aDDSrc != nullptr && aDDSrc->mSurface != nullptr;
    const bool white = theColor == Color::White;
    Kind kind = Kind::Runs;
    // A volatile source with no surface, drawn white onto a lockable image, blends straight from
    // its ARGB pixels. An opaque white source is copied surface to surface when the memory kinds
    // allow, else word by word. All other cases take the run blends.
    if (aSrc->mVolatile && !srcSurface && !mNoLock && white) {
        kind = Kind::Argb;
    } else if (!aSrc->mHasAlpha && white) {
        if (srcSurface && (mVideoMemory || !aDDSrc->mVideoMemory))
            return SurfaceBlt(aDDSrc, theX, theY, theSrcRect);
        kind = Kind::Copy;
    }
    // Checked after the surface copy, so a mNoLock image still receives surface-to-surface copies.
    if (mNoLock)
        return true;
    return DrawWords(this, aSrc, kind, false, theX, theY, theSrcRect, theColor);
}

bool DDImage::AdditiveBlt(Image* theImage, int theX, int theY, const Rect& theSrcRect,
                          const Color& theColor)
{
    return RunsBlt(theImage, theX, theY, theSrcRect, theColor, true, false);
}

bool DDImage::NormalBltMirror(Image* theImage, int theX, int theY, const Rect& theSrcRect,
                              const Color& theColor)
{
    return RunsBlt(theImage, theX, theY, theSrcRect, theColor, false, true);
}

bool DDImage::AdditiveBltMirror(Image* theImage, int theX, int theY, const Rect& theSrcRect,
                                const Color& theColor)
{
    return RunsBlt(theImage, theX, theY, theSrcRect, theColor, true, true);
}

bool DDImage::RunsBlt(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                      bool additive, bool mirror)
{
    if (theImage != nullptr)
        theImage->mDrawn = true;
    auto* aSrc = dynamic_cast<MemoryImage*>(theImage);
    if (mNoLock || aSrc == nullptr)
        return true;
    // The source's flags are rescanned before DrawWords chooses between its keyed and unkeyed
    // data.
    aSrc->RescanAlphaFlags();
    return DrawWords(this, aSrc, additive ? Kind::Add : Kind::Runs, mirror, theX, theY, theSrcRect, theColor);
}

} // namespace Quor
