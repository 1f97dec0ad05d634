// The row loops of PixelRows.h that have a wider form for processors with AVX2, and the choice
// between the forms, made once at run time (no resolver runs before main, so every sanitizer
// build works the same).
#include "graphics/PixelRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set only for x86 compilers, where the AVX2 forms below are built with a per-function target
// attribute and picked at run time.
#define QUOR_PIXELROWS_AVX2 1
#endif

namespace Quor::PixelRows {

#if defined(QUOR_PIXELROWS_AVX2)

// Each pixel is widened to four 16-bit words (b, g, r, a), and the shuffle copies a pixel's alpha
// word into all four, so one multiply gives every channel times alpha. The products stay at or
// below 255 * 255, so the low 16 bits and the logical shift are exact. Example: s = 0x80FF4000
// adds 127 to red and 32 to green, and a red of 200 in d saturates at 255.
__attribute__((target("avx2"))) QUOR_NO_FUZZ_COVERAGE void AddAlphaScaledAvx2(uint32_t* d, const uint32_t* s, int n)
{
    int i = 0;
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    // Within each 16-bit lane group of a pixel, the alpha word repeated.
    const __m256i alphaWords = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                                6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    for (; i + 8 <= n; i += 8) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i lo = _mm256_unpacklo_epi8(sv, zero);
        __m256i hi = _mm256_unpackhi_epi8(sv, zero);
        // The alpha lane turns into (a * a) >> 8 here, and the rgb mask drops it before the add,
        // so d's alpha is kept.
        lo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, _mm256_shuffle_epi8(lo, alphaWords)), 8);
        hi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, _mm256_shuffle_epi8(hi, alphaWords)), 8);
        __m256i add = _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb);
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_adds_epu8(dv, add));
    }
    // The zero to seven pixels left go through the SSE2 form, which finishes them four at a time
    // and then one by one.
    AddAlphaScaledSse2(d + i, s + i, n - i);
}

QUOR_NO_FUZZ_COVERAGE void AddAlphaScaled(uint32_t* d, const uint32_t* s, int n)
{
    // The static is set on the first call only, so the processor is asked once and later calls go
    // straight to the chosen form.
    static const auto form = __builtin_cpu_supports("avx2") ? AddAlphaScaledAvx2 : AddAlphaScaledSse2;
    form(d, s, n);
}

// Four pixels as 16-bit channels: red and green (d * (256 - a) + s * a) >> 8, blue with each
// product shifted on its own.
QUOR_NO_FUZZ_COVERAGE
__attribute__((target("avx2"))) static inline __m256i OverHalfAvx2(__m256i sw, __m256i dw, __m256i alphaWords,
                                                                   __m256i blue)
{
    // p is at most 255 * 256 and p + q at most 65280, so no 16-bit word overflows. Blue takes the
    // two products shifted apart and the other words take the shifted sum. For a = 128, d = 101, s
    // = 201, joint gives (12928 + 25728) >> 8 = 151 and apart gives 50 + 100 = 150.
    __m256i a = _mm256_shuffle_epi8(sw, alphaWords);
    __m256i p = _mm256_mullo_epi16(dw, _mm256_sub_epi16(_mm256_set1_epi16(256), a));
    __m256i q = _mm256_mullo_epi16(sw, a);
    __m256i joint = _mm256_srli_epi16(_mm256_add_epi16(p, q), 8);
    __m256i apart = _mm256_add_epi16(_mm256_srli_epi16(p, 8), _mm256_srli_epi16(q, 8));
    return _mm256_blendv_epi8(joint, apart, blue);
}

__attribute__((target("avx2"))) QUOR_NO_FUZZ_COVERAGE void OverOpaqueRowAvx2(uint32_t* d, const uint32_t* s, int n)
{
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // The -1 words sit at 0, 4, 8 and 12 counting from the low end, which is each pixel's blue
    // word after the unpack.
    const __m256i blue = _mm256_set_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    const __m256i alphaWords = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                                6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    for (; i + 8 <= n; i += 8) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i top = _mm256_and_si256(sv, opaque);
        // testz is true only when all eight alpha bytes are 0, and then d is left as it is.
        if (_mm256_testz_si256(top, top))
            continue;
        __m256i solid = _mm256_cmpeq_epi32(top, opaque);
        // A movemask of -1 means every byte is set, so all eight pixels are opaque and s is copied
        // whole.
        if (_mm256_movemask_epi8(solid) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sv);
            continue;
        }
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i lo = OverHalfAvx2(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero), alphaWords, blue);
        __m256i hi = OverHalfAvx2(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero), alphaWords, blue);
        __m256i mixed = _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque);
        // Clear pixels in a mixed group blend to d itself (p = d * 256, q = 0) with alpha forced
        // to 255, and opaque ones take s.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(mixed, sv, solid));
    }
    OverOpaqueRowSse2(d + i, s + i, n - i);
}

QUOR_NO_FUZZ_COVERAGE void OverOpaqueRow(uint32_t* d, const uint32_t* s, int n)
{
    static const auto form = __builtin_cpu_supports("avx2") ? OverOpaqueRowAvx2 : OverOpaqueRowSse2;
    form(d, s, n);
}

// Eight words a step, as OverPremultipliedSse2 takes four.
__attribute__((target("avx2"))) QUOR_NO_FUZZ_COVERAGE void OverPremultipliedAvx2(uint32_t* d, const uint32_t* s, int n)
{
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i k256 = _mm256_set1_epi32(256), k255 = _mm256_set1_epi32(255);
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i al = _mm256_srli_epi32(sv, 24);
        const __m256i keep = _mm256_cmpeq_epi32(al, zero);
        if (_mm256_movemask_epi8(keep) == -1)
            continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(al, k255)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sv);
            continue;
        }
        // Per 128-bit half, as the four-word form: the weights of pixels 0-1 and 2-3 of the half.
        const __m256i w16 = _mm256_packs_epi32(_mm256_sub_epi32(k256, al), zero);
        // Every AVX2 unpack and pack works inside each 128-bit half, so wlo holds the weights of
        // that half's pixels 0-1 and whi those of 2-3, matching the byte unpacks of dv. For a =
        // 128 the weight is 128, and a red of 200 in d becomes 100 before s is added.
        const __m256i w2 = _mm256_unpacklo_epi16(w16, w16);
        const __m256i wlo = _mm256_unpacklo_epi32(w2, w2), whi = _mm256_unpackhi_epi32(w2, w2);
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), wlo), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), whi), 8);
        const __m256i out = _mm256_add_epi32(_mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb), sv);
        // Lanes whose alpha is 0 take dv back, which undoes the add of s for them.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(out, dv, keep));
    }
    OverPremultipliedSse2(d + i, s + i, n - i);
}

QUOR_NO_FUZZ_COVERAGE void OverPremultiplied(uint32_t* d, const uint32_t* s, int n)
{
    static const auto form = __builtin_cpu_supports("avx2") ? OverPremultipliedAvx2 : OverPremultipliedSse2;
    form(d, s, n);
}

// Eight palette words gathered by their indices a step: one wide store in place of eight.
QUOR_NO_FUZZ_COVERAGE
__attribute__((target("avx2"))) void PaletteRowAvx2(uint32_t* d, const uint8_t* index, const uint32_t* palette, int n)
{
    int i = 0;
    const int* words = reinterpret_cast<const int*>(palette);
    for (; i + 8 <= n; i += 8) {
        const uint8_t* at = index + i;
        // Each index byte picks one palette word, so the palette must hold every index the row
        // uses, up to 255; the eight words go out in one store.
        const __m256i v = _mm256_setr_epi32(words[at[0]], words[at[1]], words[at[2]], words[at[3]], words[at[4]],
                                            words[at[5]], words[at[6]], words[at[7]]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
    }
    // The fewer than eight pixels left go through the plain loop.
    PaletteRowPlain(d + i, index + i, palette, n - i);
}

QUOR_NO_FUZZ_COVERAGE void PaletteRow(uint32_t* d, const uint8_t* index, const uint32_t* palette, int n)
{
    static const auto form = __builtin_cpu_supports("avx2") ? PaletteRowAvx2 : PaletteRowPlain;
    form(d, index, palette, n);
}

#else

// Without AVX2, each wide name and each picker forwards to the SSE2 or plain form, so callers use
// the same names on every processor.
QUOR_NO_FUZZ_COVERAGE
void PaletteRowAvx2(uint32_t* d, const uint8_t* index, const uint32_t* palette, int n) { PaletteRowPlain(d, index, palette, n); }
QUOR_NO_FUZZ_COVERAGE
void PaletteRow(uint32_t* d, const uint8_t* index, const uint32_t* palette, int n) { PaletteRowPlain(d, index, palette, n); }
QUOR_NO_FUZZ_COVERAGE void AddAlphaScaledAvx2(uint32_t* d, const uint32_t* s, int n) { AddAlphaScaledSse2(d, s, n); }
QUOR_NO_FUZZ_COVERAGE void AddAlphaScaled(uint32_t* d, const uint32_t* s, int n) { AddAlphaScaledSse2(d, s, n); }
QUOR_NO_FUZZ_COVERAGE void OverOpaqueRowAvx2(uint32_t* d, const uint32_t* s, int n) { OverOpaqueRowSse2(d, s, n); }
QUOR_NO_FUZZ_COVERAGE void OverOpaqueRow(uint32_t* d, const uint32_t* s, int n) { OverOpaqueRowSse2(d, s, n); }
QUOR_NO_FUZZ_COVERAGE
void OverPremultipliedAvx2(uint32_t* d, const uint32_t* s, int n) { OverPremultipliedSse2(d, s, n); }
QUOR_NO_FUZZ_COVERAGE void OverPremultiplied(uint32_t* d, const uint32_t* s, int n) { OverPremultipliedSse2(d, s, n); }

#endif

} // namespace Quor::PixelRows
