#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds on its corpus.
#
# Usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   TARGET is one of the folders under fuzz/corpus/ (typetree, bundle, ...).
#
# The targets are built with clang (libFuzzer, ASan, UBSan) in build-fuzz/.
# The seed corpus fuzz/corpus/TARGET/ (with its regressions/) is only read;
# inputs the run finds go to build-fuzz/fuzz-work/TARGET/corpus, and a crash
# input to build-fuzz/fuzz-work/TARGET/artifacts/. Once the cause is fixed,
# copy a crash input into fuzz/corpus/TARGET/regressions/: the normal test
# suite (orvix_tests_fuzz) runs it from then on.
#
# Memory is limited as a finding, like a crash: a single allocation above
# 512 MB (-malloc_limit_mb) or a resident size above 2048 MB (-rss_limit_mb).
# No input of these targets is larger than 1 MB and none legitimately decodes
# to more than a few tens of MB, so an allocation near the limit can only come
# from a count or size that nothing behind it bounds; the resident limit
# leaves room for the sanitizers' own memory (shadow, quarantine) and the
# managed runtime of the script-field target. Options given after SECONDS
# come later and so override these.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
target="$1"
seconds="$2"
shift 2
corpus="$root/fuzz/corpus/$target"
if [ ! -d "$corpus" ]; then
  echo "no corpus folder $corpus (targets: $(ls "$root/fuzz/corpus" | tr '\n' ' '))" >&2
  exit 2
fi
command -v clang++ >/dev/null || { echo "clang is needed: apt-get install clang libclang-rt-14-dev" >&2; exit 2; }

build="$root/build-fuzz"
mkdir -p "$build"
# Runs of other targets may start at the same time: one builds at a time.
(
  flock 9
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVIX_FUZZ=ON -DORVIX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target "orvix_fuzz_$target" -j "${JOBS:-4}"
) 9>"$build/.build-lock"

work="$build/fuzz-work/$target"
mkdir -p "$work/corpus" "$work/artifacts"
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
# Mono keeps blocks it allocated until the process ends (the script-field
# target runs it): leaks inside its library are passed over, as in
# scripts/sanitize.sh; leaks of the engine's own code still count.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0:${LSAN_OPTIONS:-}"
cd "$work"
exec "$build/fuzz/orvix_fuzz_$target" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
  -rss_limit_mb=2048 -malloc_limit_mb=512 -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$corpus"
