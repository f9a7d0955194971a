#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/ and runs it. Any sanitizer report fails the test that
# made it: ASan stops at its first report, UBSan is told to (halt_on_error),
# and LeakSanitizer checks every test process at exit.
#
# The scripting bridge's suite (and the player that the tools and scene suites
# start) runs Mono in-process under the same options; none is skipped. Mono
# needs one: it keeps blocks it allocated until the process ends, so
# LeakSanitizer is told to pass over leaks allocated inside Mono's library
# (scripts/lsan-suppressions.txt); leaks of the engine's own code still fail.
# Two more measures are in the code, under ORVIX_SANITIZE: once Mono starts,
# frames stay on the stack (its collector scans thread stacks and cannot see
# the use-after-return check's heap frames), and Mesa's driver module stays
# loaded (it holds blocks in its globals that would count as leaks).
#
# Usage: scripts/sanitize.sh [ctest arguments...]   (JOBS=n caps build and test jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="${JOBS:-$(nproc)}"

# Set before the build: it runs the data builder (Mono in-process) too.
# intercept_tls_get_addr=0: with this toolchain's runtime, the leak checker's
# scan of the thread-local blocks of modules loaded at run time crashes its
# own thread-suspending tracer at exit after OpenGL ES tests that sample a
# texture (Mesa's driver); static thread-local storage is still scanned.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0:${LSAN_OPTIONS:-}"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
cd build-sanitize
ctest --output-on-failure -j "$jobs" "$@"
