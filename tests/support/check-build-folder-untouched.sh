#!/usr/bin/env bash
# The tests write only below their scratch folders: a run of them changes nothing in the build
# folder but what ctest and the test set-up write there on purpose. Taken before the run, a
# snapshot lists every file of the build folder with its size and modification time and every
# folder; after it, the folder is listed again and any difference is a failure: a new file or
# folder, a file changed (rewritten, even with the same bytes), one removed.
#   check-build-folder-untouched.sh snapshot BUILD_DIR LIST   before the tests
#   check-build-folder-untouched.sh compare BUILD_DIR LIST    after them
# Left out of both listings, as written there on purpose:
#   Testing/                 ctest's own records (the last run's log, the tests' costs and
#                            failures, which order the next run);
#   tests/*_tests.cmake      the test lists ctest has each test program make at the start of a
#                            run (gtest_discover_tests, PRE_TEST), rewritten when the program is
#                            newer than its list;
#   text-watch/              the texts the X runs record as they draw, which the test
#                            text_contrast judges once they are done (emptied by the test
#                            text_watch_clear before them).
# A folder's own time is not compared (adding and removing a ctest record touches its parents);
# so a file made and removed again during the run leaves no trace here.
set -euo pipefail
usage="usage: check-build-folder-untouched.sh snapshot|compare BUILD_DIR LIST"
mode="${1:?$usage}"
dir="${2:?$usage}"
list="${3:?$usage}"

listing() {
  (cd "$dir" && find . \( -path ./Testing -o -path ./text-watch \) -prune -o \
      ! -path './tests/*_tests.cmake' \( -type d -printf '%p folder\n' -o -printf '%p %y %s bytes %T@\n' \) ) |
    LC_ALL=C sort
}

case "$mode" in
  snapshot)
    listing >"$list"
    ;;
  compare)
    now=$(mktemp)
    trap 'rm -f "$now"' EXIT
    listing >"$now"
    if ! changed=$(diff "$list" "$now"); then
      echo "the tests changed the build folder $dir (< before, > after):"
      echo "$changed" | grep '^[<>]'
      exit 1
    fi
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
