#!/usr/bin/env bash
# Installs the Debian packages (Debian 12 or 13) the project needs: `install-deps.sh play` what
# building and playing the game needs, `install-deps.sh test` (the default) that and what the
# tests, the benchmarks and the fuzz targets need as well.
# Does nothing when everything is present; uses sudo only when not root.
set -euo pipefail

what=${1:-test}
case "$what" in
  play|test) ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac

PACKAGES=(
  # build tools
  cmake ninja-build g++ pkg-config ccache
  # the linker of the clang builds (they fall back on the system linker without it)
  lld
  # libraries
  libsdl2-dev libx11-dev libpng-dev libjpeg-dev zlib1g-dev
  libvorbisidec-dev libogg-dev libxmp-dev
  libopenjp2-7-dev libmpg123-dev
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  # the content tool: notation to MIDI, the synthesizer and a General MIDI soundfont, the Vorbis
  # encoder (its libvorbisfile is also the benchmarks' reference decoder, loaded at run time),
  # and the drawing (cairo, Pango, librsvg)
  abcmidi libfluidsynth-dev fluid-soundfont-gm libvorbis-dev
  libcairo2-dev libpango1.0-dev librsvg2-dev
)

if [ "$what" = test ]; then
  PACKAGES+=(
    # the tests and the benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # side-by-side references for benchmarks
    libpixman-1-dev libexpat1-dev libgif-dev
    # headless window tests, and the test that reads screens (OCR)
    xvfb xdotool x11-utils imagemagick xclip tesseract-ocr
    # the window tests' own pointer and keys (X Test extension) and screenshots (MIT-SHM)
    libxtst-dev libxext-dev
  )
  # clang with the sanitizer and fuzzer runtime of its own version: the runtime of the clang
  # already installed (Debian names it libclang-rt-<major>-dev, on 12 and 13 alike) unless it is
  # there already, else the distribution's default clang with its default runtime.
  if command -v clang >/dev/null 2>&1; then
    major=$(clang -dumpversion | cut -d. -f1)
    # lib/linux/libclang_rt.fuzzer-<arch>.a, or lib/<triple>/libclang_rt.fuzzer.a
    if ! compgen -G "$(clang -print-resource-dir)/lib/*/libclang_rt.fuzzer*.a" >/dev/null; then
      PACKAGES+=("libclang-rt-$major-dev")
    fi
  else
    PACKAGES+=(clang libclang-rt-dev)
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
