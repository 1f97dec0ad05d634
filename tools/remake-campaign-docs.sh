#!/usr/bin/env bash
# Makes what docs/campaign.md tells of the two whole campaign walks from the walks themselves:
# their records (docs/campaign-walk.tsv after "Skip All", docs/campaign-walk-tutorial.tsv after
# the played tutorial: the day and money after each quest, what the player did, the games'
# results), the page's parts made from them (the table of quests, the paragraphs of figures,
# each between "made by tools/remake-campaign-docs.sh" marks) and the picture of the money
# (docs/campaign-money.png, drawn by `mkcontent plot`, which keeps the rows drawn as its comment).
#   tools/remake-campaign-docs.sh          builds test_content_walks and mkcontent with gcc (build/gcc),
#                                          runs both walks there and writes the records, the
#                                          page's parts and the picture
#   tools/remake-campaign-docs.sh --check  walks nothing: fails where the page's parts or the
#                                          picture's rows are not what the records make (a test
#                                          of ./test runs it; each whole walk of ./test fails
#                                          where its record is not what it measured)
set -euo pipefail
cd "$(dirname "$0")/.."
docs=docs
skip=$docs/campaign-walk.tsv
played=$docs/campaign-walk-tutorial.tsv
page=$docs/campaign.md
picture=$docs/campaign-money.png

# The page with its made parts written from the records (and the quest data's titles and
# countries) to standard output.
make_page() {
  awk -v skip="$skip" -v played="$played" -v map=content/properties/DataCountryMap.xml \
      -v quests="content/properties/DataQuest_0.xml content/properties/DataQuest_1.xml" '
    function fail(text) { print "tools/remake-campaign-docs.sh: " text > "/dev/stderr"; bad = 1; exit 1 }
    function read_record(path, r,   line, n, f, i) {
      while ((getline line < path) > 0) {
        if (line ~ /^#/ || line == "") continue
        n = split(line, f, " ")
        if (f[1] == "tutorial-end") { r["start-day"] = f[2]; r["start-money"] = f[3] }
        else if (f[1] == "count") { for (i = 2; i < n; i += 2) r[f[i]] = f[i + 1] }
        else if (f[1] == "results") { r[f[2]] = substr(line, length("results " f[2] " ") + 1) }
        else if (f[1] ~ /^[0-9]+$/ && n == 3) { r["n"]++; r["q" r["n"]] = f[1]; r["d" r["n"]] = f[2]; r["m" r["n"]] = f[3] }
        else fail(path ": a line that is no part of a record: " line)
      }
      close(path)
      if (r["n"] == 0 || r["talks"] == "") fail(path ": holds no whole record")
    }
    # "12x1 13x2" -> "12 (1 game), 13 (2 games)"
    function games(list, unit,   n, f, i, g, out) {
      n = split(list, f, " ")
      for (i = 1; i <= n; i++) {
        split(f[i], g, "x")
        out = out (i > 1 ? (i == n ? " and " : ", ") : "") g[1] unit " (" g[2] (g[2] == 1 ? " game)" : " games)")
      }
      return out == "" ? "none" : out
    }
    function money(v) { return "$" v }
    function skip_part(r, n) {
      n = r["n"]
      print "What the player did, as the walk measured it (its record, [campaign-walk.tsv](campaign-walk.tsv),"
      print "is made from the walk by `tools/remake-campaign-docs.sh`, and the walk fails where the record"
      print "tells it otherwise): " r["talks"] " visits to a character, " r["trips"] " journeys (" r["travel-days"] " travel days), " r["purchases"] " orders at"
      print "suppliers, " r["sales"] " sales, " r["production-days"] " production days, " r["mini-games"] " production mini-games (" r["machine"] " Production"
      print "Machine, " r["shaping"] " Refine Shaping, " r["glazing"] " Glaze Selection, with " r["moves"] " pieces and bowls clicked; some"
      print "games were played again when they ended short of what a quest asked), " r["tutor-pages"] " tutorial pages,"
      print r["blueprints"] " blueprints chosen, " r["factories"] " factories bought; in all " r["clicks"] " clicks and " r["keys"] " keys (quantities typed,"
      print "Enter). The least money held was " money(r["lowest-money"]) "; the finale came on day " r["d" n] " with " money(r["m" n]) "."
      print "The Production Machine'"'"'s games ended at rates"
      print games(r["machine-rates"], "") ";"
      print "Refine Shaping'"'"'s at " games(r["shaping-stars"], " stars") "; Glaze Selection'"'"'s at " games(r["glaze-stars"], " stars") "."
    }
    function played_part(r, n) {
      n = r["n"]
      print "As the walk measured it (its record: [campaign-walk-tutorial.tsv](campaign-walk-tutorial.tsv)),"
      print "the tutorial played through leaves " money(r["start-money"]) " on day " r["start-day"] " instead of the skip'"'"'s $10000; the least"
      print "money held is " money(r["lowest-money"]) " and the finale comes on day " r["d" n] " with " money(r["m" n]) " (" r["talks"] " visits, " r["trips"] " journeys,"
      print r["mini-games"] " mini-games, " r["tutor-pages"] " tutorial pages, " r["clicks"] " clicks, " r["keys"] " keys)."
    }
    function minutes(count, seconds) { return int(count * seconds / 60 + 0.5) }
    # What a player who knows the way spends on what the walk did, from its counts.
    function play_part(r,   n, s) {
      n = r["n"]
      s = 2 * n * 40 + r["trips"] * 25 + r["purchases"] * 20 + r["sales"] * 30 + r["production-days"] * 5 \
          + r["mini-games"] * 90 + r["shaping"] * 150 + r["blueprints"] * 15 + r["tutor-pages"] * 15
      print "At that pace the " n " quests after the tutorial take some " int(n * 8 / 60 + 0.5) " hours. A player who knows"
      print "the way only does what the walk after Skip All does; estimated from its counts: a dialog with"
      print "its pages, effects and rewards about 40 s (two a quest: " minutes(2 * n, 40) " min), a journey with the map and the"
      print "travel scene about 25 s (" minutes(r["trips"], 25) " min), an order at a supplier about 20 s (" minutes(r["purchases"], 20) " min), a sale 30 s (" minutes(r["sales"], 30) " min),"
      print "a production day 5 s (" minutes(r["production-days"], 5) " min), a production mini-game with its ready sign, result and"
      print "question about 90 s, a Refine Shaping game played for 2 stars 150 s more (" minutes(r["mini-games"], 90) " and " minutes(r["shaping"], 150) " min),"
      print "choosing a blueprint about 15 s (" minutes(r["blueprints"], 15) " min), a tutorial page 15 s: about " sprintf("%.1f", s / 3600) " hours."
    }
    function table_part(r,   i, q) {
      print "| quest | country | title | day | money |"
      print "| --- | --- | --- | --- | --- |"
      for (i = 1; i <= r["n"]; i++) {
        q = r["q" i]
        if (!(q in title) || !(cid[q] in country)) fail("quest " q " of " skip " or its country is not in the data")
        print "| " q " | " country[cid[q]] " | " title[q] " | " r["d" i] " | " money(r["m" i]) " |"
      }
    }
    BEGIN {
      # The names of the countries by their ids, from the data.
      while ((getline line < map) > 0) {
        if (line !~ /<CountryMap Id="[0-9]+" Name="/) continue
        id = line; sub(/.*<CountryMap Id="/, "", id); sub(/".*/, "", id)
        t = line; sub(/.*Name="/, "", t); sub(/".*/, "", t)
        country[id] = t
      }
      close(map)
      nq = split(quests, files, " ")
      for (j = 1; j <= nq; j++) {
        while ((getline line < files[j]) > 0) {
          if (line !~ /<Data Id="[0-9]+" CountryId="[0-9]+"/) continue
          id = line; sub(/.*<Data Id="/, "", id); sub(/".*/, "", id)
          c = line; sub(/.*CountryId="/, "", c); sub(/".*/, "", c)
          t = line; sub(/.*Des="/, "", t); sub(/".*/, "", t)
          title[id] = t; cid[id] = c
        }
        close(files[j])
      }
      read_record(skip, S)
      read_record(played, P)
    }
    /^<!-- made by tools\/remake-campaign-docs.sh: / {
      print
      part = $0; sub(/.*: /, "", part); sub(/ -->.*/, "", part)
      if (part == "the walk after Skip All") skip_part(S)
      else if (part == "the walk after the played tutorial") played_part(P)
      else if (part == "the table") table_part(S)
      else if (part == "the play time of the walk after Skip All") play_part(S)
      else fail("no such part: " part)
      made[part] = 1
      inside = 1
      next
    }
    /^<!-- end of what the tool made -->/ { inside = 0 }
    !inside { print }
    END {
      if (bad) exit 1
      if (inside) fail("a made part has no end mark")
      if (!made["the walk after Skip All"] || !made["the walk after the played tutorial"] || !made["the table"] ||
          !made["the play time of the walk after Skip All"])
        fail("the page lacks a made part")
    }
  ' "$page"
}

# The rows the records give the picture, and the rows it says it shows.
picture_rows() { grep -E '^[0-9]+ ' "$skip"; }

if [ "${1:-}" = "--check" ]; then
  fail=0
  made=$(mktemp)
  trap 'rm -f "$made"' EXIT
  make_page > "$made" || exit 1
  if ! cmp -s "$made" "$page"; then
    echo "$page tells other than its records make (tools/remake-campaign-docs.sh writes it):"
    diff "$page" "$made" | head -30 || true
    fail=1
  fi
  shown=$(identify -format '%c' "$picture" 2>/dev/null) || { echo "$picture cannot be read"; exit 1; }
  if [ "$shown" != "$(picture_rows)" ]; then
    echo "$picture does not show the rows of $skip (tools/remake-campaign-docs.sh draws it)"
    fail=1
  fi
  exit $fail
fi

tools/configure.sh gcc
cmake --build build/gcc -j "$(nproc)" --target mkcontent test_content_walks
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quor-campaign-docs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
walk() {  # test name, record file, what the record is
  echo "walking $1"
  QUOR_CAMPAIGN_WALK_RECORD="$tmp/record" build/gcc/tests/test_content_walks --gtest_filter="CampaignRun.$1" > "$tmp/log" ||
    { tail -40 "$tmp/log"; echo "tools/remake-campaign-docs.sh: the walk failed; nothing written"; exit 1; }
  { echo "# $3 (CampaignRun.$1, tests/desktop/CampaignRunTest.cpp),"
    echo "# made by tools/remake-campaign-docs.sh: QUEST DAY MONEY after each quest, then what the"
    echo "# player did and the games' results (the walk fails where this tells other than it measured)"
    cat "$tmp/record"; } > "$tmp/$(basename "$2")"
}
walk AfterSkipAllEveryQuestIsFollowedToTheFinale "$skip" 'The campaign walk after "Skip All"'
walk AfterThePlayedTutorialEveryQuestIsFollowedToTheFinale "$played" 'The campaign walk after the played tutorial'
cp "$tmp/$(basename "$skip")" "$skip"
cp "$tmp/$(basename "$played")" "$played"
make_page > "$tmp/page"
cp "$tmp/page" "$page"
build/gcc/tools/mkcontent/mkcontent plot "$skip" "$picture"
echo "made $skip, $played, the made parts of $page and $picture: look at the picture before committing"
