// QUOR_NO_FUZZ_COVERAGE: per-pixel loops carry no fuzzer coverage. It marks the loops over pixels
// and samples (blits, stretches, rotations, row kernels, pixel conversions, the mixer's sample
// loops): no fuzz target is steered by their branches (the targets read files and game data; the
// mini-game targets' inputs are steered by the games' logic), yet the coverage's counters and
// compare hooks ran on every pixel of every test that draws. The sanitizers stay on them.
// A marked function inlined into an unmarked one takes that one's coverage, so a loop's callers
// that inline it are marked too; a lambda that is not inlined carries the mark itself, after its
// parameter list. Clang from 13 on knows the attribute; other compilers get nothing.
#pragma once

#if defined(__clang__) && __clang_major__ >= 13
#define QUOR_NO_FUZZ_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define QUOR_NO_FUZZ_COVERAGE
#endif
