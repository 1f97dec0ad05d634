// The translucent runs of the blits into 16-bit surfaces eight pixels a step (SSE2), each giving
// exactly the pixels of the word arithmetic of the per-pixel loop in DDImageBlit.cpp: the words
// are worked in 32-bit lanes, wrapping as uint32_t does. Each returns the number of pixels done
// from the run's start (a multiple of 8); the caller's pixel loop does the rest.
#pragma once

#include "platform/NoFuzzCoverage.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Quor::Rows16 {

// A run's source words: straight, or through a palette image's colour table.
struct Source {
    const uint32_t* words;
    const uint8_t* indices; // null for straight words
};

#if defined(__SSE2__)

// Per 32-bit lane x * w modulo 2^32, where w (below 2^16) sits in both halves of its lane.
QUOR_NO_FUZZ_COVERAGE inline __m128i MulLanes(__m128i x, __m128i w2)
{
    return _mm_add_epi32(_mm_mullo_epi16(x, w2), _mm_slli_epi32(_mm_mulhi_epu16(x, w2), 16));
}

// The lane values (w below 2^16) copied into both halves of each lane.
QUOR_NO_FUZZ_COVERAGE inline __m128i BothHalves(__m128i w)
{
    return _mm_or_si128(w, _mm_slli_epi32(w, 16));
}

// Spread of the low 16 bits of each lane: ((v << 16) | v) & pack.
QUOR_NO_FUZZ_COVERAGE inline __m128i SpreadLanes(__m128i v, __m128i pack)
{
    const __m128i low = _mm_and_si128(v, _mm_set1_epi32(0xFFFF));
    return _mm_and_si128(_mm_or_si128(_mm_slli_epi32(low, 16), low), pack);
}

// Eight lanes' low 16 bits as eight 16-bit values.
QUOR_NO_FUZZ_COVERAGE inline __m128i Low16(__m128i a, __m128i b)
{
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}

QUOR_NO_FUZZ_COVERAGE inline __m128i LoadWords(const Source& s, size_t i)
{
    if (s.indices == nullptr)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.words + i));
    const uint8_t* at = s.indices + i;
    return _mm_setr_epi32(static_cast<int>(s.words[at[0]]), static_cast<int>(s.words[at[1]]),
                          static_cast<int>(s.words[at[2]]), static_cast<int>(s.words[at[3]]));
}

// The destination's weight of each lane's source alpha a: 256 - a * A / 255, or 0 for a solid run.
QUOR_NO_FUZZ_COVERAGE inline __m128i Weights(__m128i words, uint32_t A, bool solid)
{
    if (solid)
        return _mm_setzero_si128();
    const __m128i x = _mm_mullo_epi16(_mm_srli_epi32(words, 24), _mm_set1_epi32(static_cast<int>(A)));
    // x / 255 for x up to 255 * 255.
    const __m128i q = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
    return _mm_sub_epi32(_mm_set1_epi32(256), q);
}

// Runs n pixels eight at a time: lanes(source words, destination pixels as lanes) gives four
// results in the lanes' low 16 bits.
template <class Lanes>
QUOR_NO_FUZZ_COVERAGE int Steps(uint16_t* d, const Source& s, int n, Lanes lanes)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = lanes(LoadWords(s, size_t(i)), _mm_unpacklo_epi16(dv, zero));
        const __m128i hi = lanes(LoadWords(s, size_t(i) + 4), _mm_unpackhi_epi16(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Low16(lo, hi));
    }
    return i;
}

// A grey colour over a spread layout (pack 565 or 555): Fold(((Spread(s) * k5 + Spread(d) *
// (w >> 3)) >> 5) & pack), w the weight of the source alpha for the colour's alpha A.
QUOR_NO_FUZZ_COVERAGE
inline int GreyRun(uint16_t* d, const Source& s, int n, uint32_t pack, uint32_t k5, uint32_t A, bool solid)
{
    const __m128i packs = _mm_set1_epi32(static_cast<int>(pack));
    const __m128i k = BothHalves(_mm_set1_epi32(static_cast<int>(k5)));
    return Steps(d, s, n, [&](__m128i sv, __m128i dv) QUOR_NO_FUZZ_COVERAGE {
        const __m128i w5 = BothHalves(_mm_srli_epi32(Weights(sv, A, solid), 3));
        const __m128i sum = _mm_add_epi32(MulLanes(SpreadLanes(sv, packs), k), MulLanes(SpreadLanes(dv, packs), w5));
        const __m128i r = _mm_and_si128(_mm_srli_epi32(sum, 5), packs);
        return _mm_or_si128(_mm_srli_epi32(r, 16), r);
    });
}

// Any colour, per channel of mask m[c] (at most 16 bits): ((d & m) * w + (s & m) * cp[c]) >> 8,
// & m, the channels or-ed.
QUOR_NO_FUZZ_COVERAGE
inline int ColourRun(uint16_t* d, const Source& s, int n, const uint32_t m[3], const uint32_t cp[3], uint32_t A,
                     bool solid)
{
    __m128i masks[3], colour[3];
    for (int c = 0; c < 3; c++) {
        masks[c] = _mm_set1_epi32(static_cast<int>(m[c]));
        colour[c] = BothHalves(_mm_set1_epi32(static_cast<int>(cp[c])));
    }
    return Steps(d, s, n, [&](__m128i sv, __m128i dv) QUOR_NO_FUZZ_COVERAGE {
        const __m128i w = BothHalves(Weights(sv, A, solid));
        __m128i out = _mm_setzero_si128();
        for (int c = 0; c < 3; c++) {
            const __m128i t = _mm_add_epi32(MulLanes(_mm_and_si128(dv, masks[c]), w),
                                            MulLanes(_mm_and_si128(sv, masks[c]), colour[c]));
            out = _mm_or_si128(out, _mm_and_si128(_mm_srli_epi32(t, 8), masks[c]));
        }
        return out;
    });
}

// White over a spread layout, every source alpha in 1-254: Fold(((Spread(d) * ((256 - a) >> 3))
// >> 5) & pack) + the source word's low 16 bits.
QUOR_NO_FUZZ_COVERAGE inline int WhiteRun(uint16_t* d, const Source& s, int n, uint32_t pack)
{
    const __m128i packs = _mm_set1_epi32(static_cast<int>(pack));
    const __m128i k256 = _mm_set1_epi32(256);
    return Steps(d, s, n, [&](__m128i sv, __m128i dv) QUOR_NO_FUZZ_COVERAGE {
        const __m128i w5 = BothHalves(_mm_srli_epi32(_mm_sub_epi32(k256, _mm_srli_epi32(sv, 24)), 3));
        const __m128i r = _mm_and_si128(_mm_srli_epi32(MulLanes(SpreadLanes(dv, packs), w5), 5), packs);
        return _mm_add_epi32(_mm_or_si128(_mm_srli_epi32(r, 16), r), sv);
    });
}

#else

QUOR_NO_FUZZ_COVERAGE
inline int GreyRun(uint16_t*, const Source&, int, uint32_t, uint32_t, uint32_t, bool) { return 0; }
QUOR_NO_FUZZ_COVERAGE
inline int ColourRun(uint16_t*, const Source&, int, const uint32_t*, const uint32_t*, uint32_t, bool) { return 0; }
QUOR_NO_FUZZ_COVERAGE inline int WhiteRun(uint16_t*, const Source&, int, uint32_t) { return 0; }

#endif

// d[i] = the low 16 bits of palette[index[i]]. PaletteRow16 picks the widest form the processor
// runs (chosen once, on first use).
void PaletteRow16(uint16_t* d, const uint8_t* index, const uint32_t* palette, int n);
void PaletteRow16Avx2(uint16_t* d, const uint8_t* index, const uint32_t* palette, int n);
QUOR_NO_FUZZ_COVERAGE inline void PaletteRow16Plain(uint16_t* d, const uint8_t* index, const uint32_t* palette, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = static_cast<uint16_t>(palette[index[i]]);
}

// d[i] = the low 16 bits of s[i]. LowHalves picks the widest form the processor runs, as
// PaletteRow16 does.
void LowHalves(uint16_t* d, const uint32_t* s, size_t n);
void LowHalvesAvx2(uint16_t* d, const uint32_t* s, size_t n);
QUOR_NO_FUZZ_COVERAGE inline void LowHalvesPlain(uint16_t* d, const uint32_t* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        d[i] = static_cast<uint16_t>(s[i]);
}

} // namespace Quor::Rows16
