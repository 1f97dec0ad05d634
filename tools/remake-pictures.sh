#!/usr/bin/env bash
# Makes the stored pictures of the tests again (tests/data/**.png, the README's screenshots in
# docs/ and the eight-country trip's demo) from the build of ./test (build/check), then lays each
# changed picture beside its committed one for review.
#   tools/remake-pictures.sh              every test
#   tools/remake-pictures.sh -L desktop   only some (any ctest selection)
# The review pictures (committed | remade | difference in red) go to $TMPDIR/quortest-review/;
# look at every one before committing the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/configure.sh gcc
cmake --build build/gcc -j "$(nproc)" --target mkcontent
tools/configure.sh check
cmake --build build/check -j "$(nproc)"
# A test that stores a picture passes; what fails here fails for another reason: every run still
# goes on (the pictures the others stored are laid out for review), and the script fails at the end.
# The runs that store what others compare with go first: the first start's main menu (other runs
# come back to it), the moving parts of each country's scenery (the stored trip's playback writes
# them; the recording of the trip leaves them out of its comparisons), then the trip through the
# eight countries (its demo, played back by another run; its main menu, met again by the travel
# run) and the countries' screens (their moving parts).
menu='MenuRunOnX'
makers='SceneryOnX.EightCountries|CountryOnX'
failed=0
QUOR_UPDATE_GOLDEN=1 ctest --test-dir build/check -j "$(nproc)" --timeout 1800 --output-on-failure -R "$menu|SceneryOnX.TheStoredTrip" || failed=1
QUOR_UPDATE_GOLDEN=1 ctest --test-dir build/check -j "$(nproc)" --timeout 1800 --output-on-failure -R "$makers" || failed=1
QUOR_UPDATE_GOLDEN=1 ctest --test-dir build/check -j "$(nproc)" --timeout 1800 --output-on-failure -E "$menu|$makers" "$@" || failed=1

review="${TMPDIR:-/tmp}/quortest-review"
rm -rf "$review"
mkdir -p "$review"
changed=0
while IFS= read -r path; do
  case "$path" in *.png) ;; *) continue ;; esac
  changed=$((changed + 1))
  name=$(echo "$path" | tr '/' '_')
  git show "HEAD:$path" > "$review/old.png" 2>/dev/null || convert -size 8x8 xc:black "$review/old.png"
  # A stored screen may keep only a part of the screen, at its offset: both laid on the screen.
  size=1024x768
  case "$path" in tests/data/desktop/*) ;; *) size=$(identify -format '%wx%h' "$path") ;; esac
  convert -size "$size" xc:black "$review/old.png" -flatten "$review/old.png"
  convert -size "$size" xc:black "$path" -flatten "$review/new.png"
  compare -metric AE -highlight-color red "$review/old.png" "$review/new.png" "$review/diff.png" 2>/dev/null || [ $? -eq 1 ] # 1: the two differ
  convert "$review/old.png" "$review/new.png" "$review/diff.png" +append "$review/$name"
done < <(git status --porcelain --untracked-files=all -- tests/data docs | cut -c4-)
rm -f "$review/old.png" "$review/new.png" "$review/diff.png"
echo "$changed pictures changed; committed | remade | difference in $review"
if [ $failed != 0 ]; then
  echo "remake-pictures: tests failed for another reason than a changed picture (above)" >&2
  exit 1
fi
