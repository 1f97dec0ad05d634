// The 16-bit palette row with AVX2 (eight colour-table words gathered a step), the words' low
// halves sixteen a step, and the choice between their forms, made once at run time.
#include "display/Rows16.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Only x86 builds get the AVX2 forms. They are compiled per function with the avx2 target
// attribute, so the rest of the build needs no AVX2 flag, and the run-time check below picks them.
#define QUOR_ROWS16_AVX2 1
#endif

namespace Quor::Rows16 {

#if defined(QUOR_ROWS16_AVX2)

QUOR_NO_FUZZ_COVERAGE
__attribute__((target("avx2"))) void PaletteRow16Avx2(uint16_t* d, const uint8_t* index, const uint32_t* palette, int n)
{
    int i = 0;
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    // The gather takes int offsets scaled by 4, so each zero-extended index i fetches the 32-bit
    // word palette[i].
    const int* words = reinterpret_cast<const int*>(palette);
    // Sixteen pixels a step, with the plain loop doing the tail. For example, n = 37 runs two
    // steps (32 pixels) and leaves 5, and n of 15 or less skips the loop.
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(index + i)));
        const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(index + i + 8)));
        // Masking to the low 16 bits keeps every lane within 0-65535, so the unsigned-saturating
        // pack below passes the values unchanged instead of clamping them.
        const __m256i wa = _mm256_and_si256(_mm256_i32gather_epi32(words, a, 4), low);
        const __m256i wb = _mm256_and_si256(_mm256_i32gather_epi32(words, b, 4), low);
        // The pack works within 128-bit halves: the quarters come back in order after it.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(wa, wb), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), packed);
    }
    PaletteRow16Plain(d + i, index + i, palette, n - i);
}

QUOR_NO_FUZZ_COVERAGE void PaletteRow16(uint16_t* d, const uint8_t* index, const uint32_t* palette, int n)
{
    // A function-local static is initialised once, so the processor check runs on the first call
    // only.
    static const auto form = __builtin_cpu_supports("avx2") ? PaletteRow16Avx2 : PaletteRow16Plain;
    form(d, index, palette, n);
}

__attribute__((target("avx2"))) QUOR_NO_FUZZ_COVERAGE void LowHalvesAvx2(uint16_t* d, const uint32_t* s, size_t n)
{
    size_t i = 0;
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    for (; i + 16 <= n; i += 16) {
        // Words are read unaligned, and masking as in the palette form keeps the pack from
        // saturating.
        const __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), low);
        const __m256i b = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8)), low);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), packed);
    }
    LowHalvesPlain(d + i, s + i, n - i);
}

QUOR_NO_FUZZ_COVERAGE void LowHalves(uint16_t* d, const uint32_t* s, size_t n)
{
    static const auto form = __builtin_cpu_supports("avx2") ? LowHalvesAvx2 : LowHalvesPlain;
    form(d, s, n);
}

#else

// Without x86 the AVX2 names stay callable but run the plain loop.
QUOR_NO_FUZZ_COVERAGE void PaletteRow16Avx2(uint16_t* d, const uint8_t* index, const uint32_t* palette, int n)
{
    PaletteRow16Plain(d, index, palette, n);
}
QUOR_NO_FUZZ_COVERAGE void PaletteRow16(uint16_t* d, const uint8_t* index, const uint32_t* palette, int n)
{
    PaletteRow16Plain(d, index, palette, n);
}
QUOR_NO_FUZZ_COVERAGE void LowHalvesAvx2(uint16_t* d, const uint32_t* s, size_t n)
{
    LowHalvesPlain(d, s, n);
}
QUOR_NO_FUZZ_COVERAGE void LowHalves(uint16_t* d, const uint32_t* s, size_t n)
{
    LowHalvesPlain(d, s, n);
}

#endif

} // namespace Quor::Rows16
