#!/usr/bin/env bash
# Builds the benchmarks (no tests) and runs every one with its peer in the same
# process, pinned and repeated, then prints one table: benchmark, ours, peer,
# ratio, goal, met. Usage: scripts/bench-report.sh [name regex]
# BUILD (build-bench), REPS (5) and CPUS (taskset list, 2-5) override defaults.
# Each binary runs everything once, then REPS rounds in which each benchmark
# runs right beside its peer (bench/PeerTable.h): a ratio is the median of
# ratios of runs made together, so the host's speed swings cancel out.
# A "growth" row sets one benchmark against itself: ns per item at its
# largest size (ours) and at its smallest (peer); 1 where cost grows with the count.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build-bench}"
reps="${REPS:-5}"
cpus="${CPUS:-2-5}"
filter="${1:-.}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_BUILD_BENCH=ON -DORVIX_BENCH_LINE_INFO=ON -DORVIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target all orvix_benchmarks >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rows="$work/rows"
: >"$rows"
failed=0
for bin in "$build"/bench/orvix_bench_*; do
  name="${bin##*/orvix_bench_}"
  [[ "$name" =~ $filter ]] || continue
  echo "running $name ($reps rounds, cpus $cpus)" >&2
  if ! ORVIX_BENCH_TABLE="$work/$name.rows" ORVIX_BENCH_ROUNDS="$reps" taskset -c "$cpus" "$bin" \
      >"$work/$name.log" 2>&1; then
    echo "$name failed:" >&2
    tail -n 20 "$work/$name.log" >&2
    failed=1
  fi
  [ -f "$work/$name.rows" ] && sed "s/^/$name\t/" "$work/$name.rows" >>"$rows"
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -F'\t' '
  BEGIN { printf "%-12s %-58s %14s %14s %8s %7s  %s\n", "bench", "benchmark", "ours ns", "peer ns", "ratio", "goal", "met" }
  {
    goal = ($6 + 0 > 0) ? sprintf("%.2f", $6) : "-"
    met = ($6 + 0 > 0) ? (($5 + 0 <= $6 + 0) ? "yes" : "no") : "-"
    printf "%-12s %-58s %14.1f %14.1f %8.3f %7s  %s\n", $1, $2, $3, $4, $5, goal, met
  }' "$rows"
exit "$failed"
