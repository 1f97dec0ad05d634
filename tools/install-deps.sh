#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# Does nothing when everything is present; uses sudo only when not root.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  libsdl2-dev libx11-dev libpng-dev libjpeg-dev zlib1g-dev
  libvorbisidec-dev libogg-dev libxmp-dev
  libopenjp2-7-dev libmpg123-dev
  # the content tool's music: notation to MIDI, the synthesizer and a General MIDI soundfont
  abcmidi libfluidsynth-dev fluid-soundfont-gm
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  # the Vorbis encoder of the content tool and the tests (its libvorbisfile is the benchmarks'
  # reference decoder, loaded at run time)
  libvorbis-dev
  # the content tool's drawing (cairo, Pango, librsvg) and the test that reads screens (OCR)
  libcairo2-dev libpango1.0-dev librsvg2-dev tesseract-ocr
  # side-by-side references for benchmarks
  libpixman-1-dev libexpat1-dev libgif-dev
  # headless window tests
  xvfb xdotool x11-utils imagemagick xclip
)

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
