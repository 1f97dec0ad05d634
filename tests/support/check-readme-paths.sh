#!/usr/bin/env bash
# Every file or folder that the README and the pages under docs/ name (in backticks or as a
# link) is there in the tree, and so are the two set-up commands: the README cannot drift from
# what it describes. Paths below build folders, the home folder, a variable or a folder the
# program makes at run time are left out.
set -euo pipefail
root="${1:?usage: check-readme-paths.sh SOURCE_DIR}"
cd "$root"
fail=0
for cmd in play test; do
  [ -x "$cmd" ] || { echo "README: ./$cmd is not an executable at the top of the tree"; fail=1; }
done
grep -q '^\./play ' README.md || { echo "README: no ./play line"; fail=1; }
grep -q '^\./test ' README.md || { echo "README: no ./test line"; fail=1; }
for page in README.md docs/*.md; do
  dir=$(dirname "$page")
  while read -r kind path; do
    case "$path" in
      ''|http*|build/*|'~'*|'$'*|/*|*'<'*|*'*'*|*'%'*) continue ;;
    esac
    [[ "$path" == */* ]] || [ "$kind" = REL ] || continue
    # Files the program makes at run time (properties/, particle/ ...) are not tree paths.
    [ "$kind" = REL ] || [ -d "${path%%/*}" ] || continue
    if [ "$kind" = REL ]; then target="$dir/$path"; else target="$path"; fi
    # A class is named by its header and source pair without the extension.
    if [ ! -e "$target" ] && [ ! -e "$target.h" ] && [ ! -e "$target.cpp" ]; then
      echo "$page names $path, which is not in the tree"
      fail=1
    fi
  done < <(
    grep -o '`[^`]*`' "$page" | tr -d '`' | awk '{print $1}' | sed 's#^\./##; s#^#TOP #'
    grep -o '](\([^)#]*\))' "$page" | sed 's#^](##; s#)$##; s#^#REL #'
    grep -o 'src="[^"]*"' "$page" | sed 's#^src="##; s#"$##; s#^#REL #'
  )
done
# Both lists of the tools (the README's table of folders and the layers of docs/architecture.md)
# name every program under tools/, and nothing else that looks like one.
readme_tools=$(grep '^| `tools/` |' README.md || true)
layer_tools=$(grep '^ *tools/ (' docs/architecture.md || true)
[ -n "$readme_tools" ] || { echo "README: no row for tools/"; fail=1; }
[ -n "$layer_tools" ] || { echo "docs/architecture.md: no list of the tools"; fail=1; }
for dir in tools/*/; do
  tool=$(basename "$dir")
  compgen -G "$dir*.cpp" >/dev/null || continue
  grep -q "\`$tool\`" <<<"$readme_tools" || { echo "README: the tools row leaves out $tool"; fail=1; }
  grep -Eq "[(, ]$tool[,)]" <<<"$layer_tools" || { echo "docs/architecture.md: the tools list leaves out $tool"; fail=1; }
done
for tool in $(sed 's/.*(//; s/).*//; s/,/ /g' <<<"$layer_tools"); do
  [ -d "tools/$tool" ] || { echo "docs/architecture.md: the tools list names $tool, which is no folder of tools/"; fail=1; }
done
exit $fail
