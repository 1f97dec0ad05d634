#!/usr/bin/env bash
# run-fuzz.sh [-j JOBS] BUILD_DIR SECONDS [NAME...]: runs each fuzz target (or the named ones)
# for the given time on a scratch copy of its seed corpus, so the repository's corpus stays as
# it is, JOBS targets at a time (one by default). Each target bounds its own work per input, so
# an input taking over a minute counts as a hang. The music targets play a second of mix,
# waiting at most 2 s for each tenth of it: a sound takes them well under a second, but a
# decoder that spins instead of playing makes them wait out every limit (20 s), so for them
# 10 s is a hang. A fuzzer still running after its time, three limits and five minutes
# (libFuzzer can wedge while it reports a hang) is stopped and fails the run. What libFuzzer
# writes of its own (crash, timeout and slow-unit inputs) goes to a folder below the temporary
# folder, never into the work tree; a failure keeps it and names it.
# QUOR_FUZZ_SEED fixes libFuzzer's seed (the same inputs in the same order on every run, a
# slower machine running a prefix of them); unset or 0, every run takes a seed of its own.
set -euo pipefail
jobs=1
if [ "${1:-}" = "-j" ]; then
  jobs=$2; shift 2
fi
build=$1; seconds=$2; shift 2
cd "$(dirname "$0")/.."
build=$(realpath "$build")
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in fuzz/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
results=$(mktemp -d)
# fontconfig keeps its configuration for the life of the process (system fonts load it once):
# that is no leak of ours.
echo "leak:libfontconfig.so" > "$results/suppressions"
export LSAN_OPTIONS="suppressions=$results/suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# One target: its report lands in $results/<name>.ok or $results/<name>.failed.
fuzz_one() {
  local name=$1 scratch artifacts seeds work
  scratch=$(mktemp -d)
  artifacts=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-$name-XXXXXX")
  # The target runs in a folder of its own, which is also its temporary folder: what the program
  # writes beside itself (its error log) stays out of the work tree, and the scratch folders it
  # makes for its inputs go with it.
  work=$(mktemp -d)
  seeds=$PWD/fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=""
  local limit=60
  case $name in music_*) limit=10 ;; esac
  if (cd "$work" && TMPDIR="$work" exec timeout -k 10 $((seconds + 3 * limit + 300)) \
      "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout="$limit" -rss_limit_mb=4096 \
      -print_final_stats=1 -seed="${QUOR_FUZZ_SEED:-0}" \
      -artifact_prefix="$artifacts/" "$scratch" $seeds) >"$scratch.log" 2>&1; then
    local runs seconds slowest
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch.log" | tail -n 1)
    seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$scratch.log" | tail -n 1)
    slowest=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$scratch.log" | tail -n 1)
    echo "fuzz $name: ok (${runs:-?} runs in ${seconds:-?} s, slowest input ${slowest:-?} s)" > "$results/$name.ok"
    rm -rf "$artifacts"
  else
    { echo "fuzz $name: FAILED (inputs kept in $artifacts)"; tail -n 60 "$scratch.log"; } > "$results/$name.failed"
  fi
  rm -rf "$scratch" "$scratch.log" "$work"
}

running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
wait

passed=0; failed=0
for name in "${names[@]}"; do
  if [ -f "$results/$name.ok" ]; then
    cat "$results/$name.ok"; passed=$((passed + 1))
  else
    [ -f "$results/$name.failed" ] && cat "$results/$name.failed" || echo "fuzz $name: FAILED (no result)"
    failed=$((failed + 1))
  fi
done
rm -rf "$results"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
