#!/usr/bin/env bash
# Configures one build folder with every option it relies on, so that no folder keeps what
# another command left in its cache, whatever order ./play, ./test and the README's commands
# run in. Each folder has one use:
#   play   build/release  gcc, optimised: the game and its content (./play)
#   gcc    build/gcc      gcc, optimised, each source compiled on its own (no unity build): the
#                         content tool, the benchmarks and the tools (./test's second build)
#   check  build/check    clang with the sanitizers and the fuzzer's coverage: the programs, the
#                         tests and the fuzz targets, the content made by build/gcc's content tool
#                         (which must be built first: cmake --build build/gcc --target mkcontent)
#   tsan   build/tsan     clang with ThreadSanitizer: the tests that run threads
# usage: tools/configure.sh KIND [FOLDER]   FOLDER holds the build folders (default: build/ of
#        the tree).
set -euo pipefail
kind="${1:?usage: tools/configure.sh play|gcc|check|tsan [FOLDER]}"
src="$(cd "$(dirname "$0")/.." && pwd)"
root="${2:-$src/build}"
mkdir -p "$root"
root="$(cd "$root" && pwd)"

gcc=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++)
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
case "$kind" in
  play)  dir=release; args=(-DCMAKE_BUILD_TYPE=Release "${gcc[@]}" -DQUOR_UNITY=ON
                           -DQUOR_TESTS=OFF -DQUOR_BENCH=OFF -DQUOR_FUZZ=OFF -DQUOR_SANITIZE=OFF -DQUOR_TSAN=OFF) ;;
  gcc)   dir=gcc; args=(-DCMAKE_BUILD_TYPE=Release "${gcc[@]}" -DQUOR_UNITY=OFF
                        -DQUOR_TESTS=ON -DQUOR_BENCH=ON -DQUOR_FUZZ=OFF -DQUOR_SANITIZE=OFF -DQUOR_TSAN=OFF) ;;
  check) dir=check; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${clang[@]}" -DQUOR_UNITY=ON
                          -DQUOR_TESTS=ON -DQUOR_BENCH=OFF -DQUOR_FUZZ=ON -DQUOR_SANITIZE=ON -DQUOR_TSAN=OFF
                          -DQUOR_CONTENT_TOOL="$root/gcc/tools/mkcontent/mkcontent") ;;
  tsan)  dir=tsan; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${clang[@]}" -DQUOR_UNITY=ON
                         -DQUOR_TESTS=ON -DQUOR_BENCH=OFF -DQUOR_FUZZ=OFF -DQUOR_SANITIZE=OFF -DQUOR_TSAN=ON) ;;
  *) echo "tools/configure.sh: unknown kind '$kind' (play, gcc, check or tsan)" >&2; exit 2 ;;
esac
# CMake's report goes; its warnings and errors stay.
cmake -S "$src" -B "$root/$dir" -G Ninja "${args[@]}" >/dev/null
