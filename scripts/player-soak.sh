#!/usr/bin/env bash
# Plays the first battle with the player program many times, several runs at
# once, to catch faults that show only now and then (a race, a write into
# freed memory). Any build works: a sanitizer build (scripts/sanitize.sh's
# build-sanitize, scripts/tsan.sh's build-tsan) stops a run at its first
# report; a normal build under --wrap (valgrind, say) is checked by the tool.
# Each run keeps its preferences, caches and crash reports in a folder of its
# own, as the played-battle test does; the folders of failed runs are kept.
#
#   scripts/player-soak.sh [--build DIR] [--runs N] [--jobs J] [--frames F]
#                          [--out DIR] [--wrap "COMMAND ARGS"] [--timeout SECONDS]
#
# A run fails when it exits with anything but 0, when a sanitizer or the
# wrapping tool reported something in its log, or when it outlives the
# timeout. The last line reads "R runs, F failed" and the exit code is 1 when
# F is not 0. The runs are started under `nice`: the machine may be shared.
# A run that dies of a signal leaves its core in its folder (when the
# system's core pattern is a plain file name). Options for glibc's allocator
# pass through the environment: GLIBC_TUNABLES=glibc.malloc.tcache_count=0:
# glibc.malloc.mxfast=0 sends every freed block to the unsorted list, whose
# links the next allocation checks, so a write into freed memory is found
# soon after it happens instead of by chance. The software rasteriser runs
# with no worker thread, as the tests have it, unless LP_NUM_THREADS says
# otherwise (with a worker, the driver's own fence race shows: see
# scripts/tsan-suppressions.txt).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"

build="$root/build"
runs=12
jobs=4
frames=2000
out=""
wrap=""
limit=3600
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --wrap) wrap="$2"; shift 2 ;;
    --timeout) limit="$2"; shift 2 ;;
    *) echo "player-soak.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done

build="$(cd "$build" && pwd)"
player="$build/orvix-player"
taps="$root/Tests/Game/PlayedBattle.txt"
[ -x "$player" ] || { echo "player-soak.sh: no player at $player (build it first)" >&2; exit 2; }
[ -n "$out" ] || out="$(mktemp -d "${TMPDIR:-/tmp}/orvix-soak.XXXXXX")"
mkdir -p "$out"

# The sanitizers' options as scripts/sanitize.sh and scripts/tsan.sh set them,
# unless the caller set their own; leaks are left to the suite (sanitize.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:handle_segv=0:suppressions=$here/tsan-suppressions.txt}"

run_one() {
  local k="$1" d="$out/run-$1"
  mkdir -p "$d"
  local status=0
  ( cd "$d" && ulimit -c unlimited && XDG_CONFIG_HOME="$d" XDG_CACHE_HOME="$d" LP_NUM_THREADS="${LP_NUM_THREADS:-0}" \
      timeout --foreground "$limit" nice $wrap "$player" -batchmode -fixedstep 0.0333 -seed 7 -inputevents "$taps" \
      -frames "$frames" > "$d/log" 2>&1 ) || status=$?
  echo "$status" > "$d/exit"
  if [ "$status" -eq 0 ] && ! grep -qE "ERROR: (Address|Thread|Leak)Sanitizer|runtime error:|WARNING: ThreadSanitizer|ERROR SUMMARY: [1-9]" "$d/log" 2>/dev/null; then
    rm -rf "$d"
    echo "run $k passed"
  else
    echo "run $k FAILED (exit $status): $d"
  fi
}
export -f run_one
export out limit wrap player taps frames

seq 1 "$runs" | xargs -P "$jobs" -I{} bash -c 'run_one "$0"' {} | tee "$out/summary"
failed=$(grep -c FAILED "$out/summary" || true)
echo "$runs runs, $failed failed (folders of failed runs in $out)"
[ "$failed" -eq 0 ]
