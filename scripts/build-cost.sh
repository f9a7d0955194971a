#!/usr/bin/env bash
# Configures a clean build in a temporary folder, builds it and runs the tests,
# then prints the build's CPU seconds (user + system, all processes) and the
# wall time of the test run. Extra arguments go to the CMake configure step.
# ORVIX_KEEP_BUILD=1 keeps the folder; JOBS sets the parallelism.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
dir="$(mktemp -d /tmp/orvix-build-cost.XXXXXX)"
[ "${ORVIX_KEEP_BUILD:-0}" = 1 ] || trap 'rm -rf "$dir"' EXIT
jobs="${JOBS:-$(nproc)}"

# Configured as test.sh configures it (and so as CI builds it).
cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_INCLUDE_CHECK=ON -DORVIX_BUILD_BENCH=ON "$@" >/dev/null
start=$(date +%s.%N)
# Bash's time counts the CPU of every process the build waited for.
TIMEFORMAT='%U %S'
{ time cmake --build "$dir" -j "$jobs" --target all orvix_benchmarks >"$dir/.build-log" 2>&1 || {
  tail -n 40 "$dir/.build-log"; echo "build failed"; exit 1; }; } 2>"$dir/.build-time"
build_wall=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')
build_cpu=$(awk '{ printf "%.1f", $1 + $2 }' "$dir/.build-time")

start=$(date +%s.%N)
test_rc=0
(cd "$dir" && ctest -j "$jobs" >"$dir/.test-log" 2>&1) || test_rc=$?
test_wall=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')
grep -E "tests passed|tests failed" "$dir/.test-log" || true

echo "build CPU seconds (user+sys): $build_cpu"
echo "build wall seconds ($jobs jobs): $build_wall"
echo "test run wall seconds: $test_wall"
[ "${ORVIX_KEEP_BUILD:-0}" = 1 ] && echo "build folder: $dir"
exit $test_rc
