#!/usr/bin/env bash
# Every file or folder that the README and the pages under docs/ name (in backticks or as a
# link) is there in the tree, and so are the two set-up commands: the README cannot drift from
# what it describes. Paths below build folders, the home folder, a variable or a folder the
# program makes at run time are left out; the player's data folders they name are checked
# against the code instead (below).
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

# Where the player's files go: every folder below the user's data folder that a page names for
# the profiles or for the demos (and the sound cache beside them) is the folder the program
# uses, as its code says: the profile folder's path, and for the demos the product's name (below
# the company's, when the game names one). A folder is taken for every kind of file the text
# named since the folder before it ("the profiles and the demos: in `X/`" names X for both).
profiles=$(grep -o 'GetUserDataFolder() + "/[^"]*"' game/shell/ProfileFile.cpp | sed 's/.*"\/\(.*\)"/\1\//' | head -1)
product=$(grep -o 'mProductName = "[^"]*"' game/shell/GameApp.cpp | sed 's/.*= "\(.*\)"/\1/' | head -1)
company=$( (grep -rho 'mFullCompanyName = "[^"]*"' game || true) | sed 's/.*= "\(.*\)"/\1/' | head -1)
if [ -z "$profiles" ] || [ -z "$product" ]; then
  echo "the profile folder or the product name is no longer where this check reads it in the code"
  fail=1
fi
demos="${company:+$company/}$product/"
for page in README.md docs/*.md; do
  awk -v page="$page" -v P="$profiles" -v D="$demos" '
    function item_end() {
      text = item; item = ""; pending = ""
      re = "[Pp]rofile|P[0-9]\\.dat|[Dd]emo|\\.dmo|sound cache|`cached/`|`~/\\.local/share/[^`]*`|`[A-Z][A-Za-z]*(/[A-Z][A-Za-z]*)*/`"
      while (match(text, re)) {
        t = substr(text, RSTART, RLENGTH); text = substr(text, RSTART + RLENGTH)
        if (t ~ /^`/ && t != "`cached/`") {
          f = t; gsub(/`/, "", f); sub(/^~\/\.local\/share\//, "", f)
          n = split(pending, kinds, " ")
          for (i = 1; i <= n; i++) {
            want = kinds[i] == "P" ? P : D
            name = kinds[i] == "P" ? "the profiles" : "the demos"
            if (f != want) { printf "%s: names %s for %s, which the program keeps in %s\n", page, f, name, want; bad = 1 }
          }
          pending = ""
        } else if (t ~ /[Pp]rofile|P[0-9]/) {
          if (pending !~ /P/) pending = pending " P"
        } else if (pending !~ /D/) {
          pending = pending " D"
        }
      }
    }
    /^[-*] |^#|^\|/ || /^[ \t]*$/ { item_end() }
    { item = item " " $0 }
    END { item_end(); exit bad }
  ' "$page" || fail=1
done
exit $fail
