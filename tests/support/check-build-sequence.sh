#!/usr/bin/env bash
# ./test, then ./play, then ./test again, as far as their build configuration goes: each
# configures its folders as the script does (the tools/configure.sh lines of the script, in its
# order) below a temporary folder, and afterwards every folder has the targets the scripts build
# in it, and the second ./test finds its folders' compile commands as the first left them
# (nothing to compile again for a changed compiler or option). Configure-only: nothing is compiled.
set -euo pipefail
src="${1:?usage: check-build-sequence.sh SOURCE_DIR}"
src="$(cd "$src" && pwd)"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quor-build-sequence.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail=0

# The kinds a script configures, in its order, and the targets it builds per folder.
kinds() { grep -o '^ *tools/configure\.sh [a-z]*' "$src/$1" | awk '{print $2}'; }
targets() { grep -o 'cmake --build build/[a-z]* .*--target [a-z_ -]*' "$src/$1" |
            sed -E 's#cmake --build build/([a-z]*) .*--target (.*)#\1 \2#'; }
for script in test play; do
  [ -n "$(kinds "$script")" ] || { echo "./$script configures nothing through tools/configure.sh"; fail=1; }
done
[ $fail = 0 ] || exit 1

run() {
  local script=$1 kind
  for kind in $(kinds "$script"); do
    "$src/tools/configure.sh" "$kind" "$tmp/build" || { echo "./$script: tools/configure.sh $kind failed"; fail=1; }
  done
}
run test
for dir in "$tmp"/build/*/; do cp "$dir/compile_commands.json" "$dir/commands.first"; done
run play
run test

# Every target a script builds is there, in the folder it builds it in; ./test's clang build
# builds all of its folder, which holds the game, its content and the tests.
want=$( { targets test; targets play; echo "check tallowmere content test_app"; } )
while read -r dir names; do
  have=$(ninja -C "$tmp/build/$dir" -t targets all 2>/dev/null | sed 's/:.*//') || true
  for name in $names; do
    grep -qx "$name" <<<"$have" || { echo "build/$dir has no target $name after test, play, test"; fail=1; }
  done
done <<<"$want"
# The benchmarks and idle-cost run the game on the sample content beside them: building them
# makes it, for nothing else of ./test builds it in their folder.
for name in benchmarks idle-cost; do
  commands=$(ninja -C "$tmp/build/gcc" -t commands "$name" 2>/dev/null) || true
  grep -q -- "mkcontent build $src/content " <<<"$commands" ||
    { echo "build/gcc: building $name does not make the sample content it reads"; fail=1; }
done
for first in "$tmp"/build/*/commands.first; do
  dir=$(dirname "$first")
  cmp -s "$first" "$dir/compile_commands.json" ||
    { echo "build/$(basename "$dir"): ./play and ./test changed the compile commands the first ./test made:"
      diff "$first" "$dir/compile_commands.json" | head -12 | cut -c1-200 || true; fail=1; }
done
exit $fail
