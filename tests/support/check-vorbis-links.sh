#!/usr/bin/env bash
# Checks built programs: each decodes Ogg Vorbis with the private copy of Tremor linked into it
# (ov_read defined in the program, not exported, Tremor's inner vorbis_* names local to it), and
# none loads libvorbisfile, the shared Tremor or a module library that brings them.
#   check-vorbis-links.sh <program>...
set -uo pipefail
status=0
for program in "$@"; do
  name=$(basename "$program")
  if ! libs=$(ldd "$program"); then
    echo "$name: ldd failed"; status=1; continue
  fi
  if grep -E 'libvorbisfile|libvorbisidec|libopenmpt' <<<"$libs"; then
    echo "$name loads a second Vorbis decoder"; status=1
  fi
  symbols=$(nm "$program")
  if ! grep -qE ' [tT] ov_read$' <<<"$symbols"; then
    echo "$name: Tremor's ov_read is not linked in"; status=1
  fi
  if grep -E ' [TDB] vorbis_(info_init|info_clear|dsp_clear|synthesis|block_init)$' <<<"$symbols"; then
    echo "$name: Tremor's inner names are global"; status=1
  fi
  if nm -D --defined-only "$program" | grep -E ' (ov|vorbis)_[a-z_]+$'; then
    echo "$name exports Vorbis decoder names"; status=1
  fi
done
exit $status
