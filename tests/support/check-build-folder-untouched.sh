#!/usr/bin/env bash
# The tests write only below their scratch folders: after a run of them, the build folder holds
# nothing newer than the mark made before it but ctest's own records (Testing/), the test lists
# ctest has the test programs make (tests/*_tests.cmake) and the texts the X runs record for the
# contrast check (text-watch/).
#   check-build-folder-untouched.sh BUILD_DIR MARK
set -euo pipefail
dir="${1:?usage: check-build-folder-untouched.sh BUILD_DIR MARK}"
mark="${2:?usage: check-build-folder-untouched.sh BUILD_DIR MARK}"
left=$(find "$dir" -newer "$mark" ! -type d ! -path "$dir/Testing/*" ! -path "$dir/text-watch/*" \
            ! -path "$dir/tests/*_tests.cmake" -print)
if [ -n "$left" ]; then
  echo "the tests left files in $dir:"
  echo "$left"
  exit 1
fi
