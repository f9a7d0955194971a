#!/usr/bin/env bash
# Builds the suites whose code runs threads with ThreadSanitizer in
# build-tsan/ and runs them; any data race or lock-order report fails the run.
#   core        the job scheduler and its workers
#   containers  the web stream's decompression thread
#   bundles     web requests and the bundle opening on that thread
#   audio       the sound kit's mixer thread and the sound manager
#   navigation  the crowd's jobs
#   particles   particle updates as jobs
#   physics3d   the physics kit's tasks
#   filesystems, serialization, loading, scene  the file reader's and the
#               preload threads, batched deletes
#   gfxdevice, gfxdevicethreaded, gfxdevicegles, gfxdevicemetal  the screenshot
#               thread, the device worker and its command stream, the Metal
#               layer's command-buffer thread
#   camera, lighting, scenerendering, shaders, meshes, textures, ui, imgui,
#   textrendering, terrain, animation, physics2d  culling, skinning,
#               batching and updates in jobs
#   network     the peer threads and the ping worker
#   proceduralmaterials  the substance thread
#   gi          the GI kit's update thread and its workers
#   fuzz        the fuzz corpora replayed (the web stream's and bundles'
#               inputs through the decompression thread)
#   platform, settings, physicsbodies  the rest of the engine's suites
#   shell, mono the app shell and the script runtime: Mono's own threads
#               (finalizer, thread pool) beside the engine's, the crash reports
#   game, tools the game's scripts in the launched player, the data builder
#               and the player program on built data (audio, frames, loads)
# Mono runs under the checker: what it reports inside its own library is
# suppressed (see the suppressions file), and the crash tests need the
# checker's fault handler off (below).
#
# Reports from code that is not ours and that the checker cannot follow are
# suppressed in scripts/tsan-suppressions.txt, each with its reason.
#
# Usage: scripts/tsan.sh [suite...]   (all of the above when none is named;
#        JOBS=n caps build jobs and parallel tests)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="${JOBS:-$(nproc)}"
suites=(core containers bundles audio navigation particles physics3d
        filesystems serialization loading scene
        gfxdevice gfxdevicethreaded gfxdevicegles gfxdevicemetal
        camera lighting scenerendering shaders meshes textures ui imgui textrendering terrain animation physics2d
        network proceduralmaterials gi fuzz platform settings physicsbodies
        shell mono game tools)
# Suites left out, each with its reason above (none at present).
left_out=()
if [ $# -ne 0 ]; then
  suites=("$@")
else
  # A suite folder that is in neither list would go unchecked unnoticed.
  unlisted=()
  for dir in Tests/*/; do
    area="$(basename "$dir")"
    [ "$area" = Common ] && continue
    printf '%s\n' "${suites[@]}" "${left_out[@]}" | grep -qxF "${area,,}" || unlisted+=("$area")
  done
  if [ ${#unlisted[@]} -ne 0 ]; then
    echo "ThreadSanitizer: suite folders in neither list of scripts/tsan.sh: ${unlisted[*]}"
    exit 1
  fi
fi

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_TSAN=ON -DORVIX_BUILD_TESTS=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target $(printf 'orvix_tests_%s ' "${suites[@]}")

# The crash-report tests expect a fault to end the process by its signal once
# our handler re-raised it; the checker's own fault handler would end it with
# its exit code instead. Races are found the same without it.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:handle_segv=0:suppressions=$PWD/scripts/tsan-suppressions.txt:${TSAN_OPTIONS:-}"
# Left out, with their reasons:
# - the out-of-memory death test caps the address space, which the checker's
#   own reservations already exceed (the other sanitizer build skips it too);
# - the self-join test makes a thread join itself on purpose: the checker
#   forgets a thread whose join failed, so it reports the thread as leaked;
# - the player with a script filter that throws in every block hangs under
#   the checker: the mixer thread's allocations for the exceptions start
#   collections. A suspend signal that reaches the main thread outside a
#   blocking call is deferred and run with every signal blocked; the resume
#   signal, deferred again inside that handler's wait, runs nested and saves
#   the full mask over the one the outer run saved, so the outer run puts
#   the full mask back as the thread's own. From then on the next collection's
#   suspend signal stays pending on the main thread while the mixer thread
#   waits for its answer, and the main thread waits for the loading thread,
#   which that collection suspended. No engine lock is held across the wait,
#   and the engine never changes a signal mask; the normal build passes.
skip=(-e HeapManagerDeathTest.RealOutOfMemoryIsReportedAndNewThrows
      -e Thread.SelfJoinReportsBothErrorsAndDoesNotBlock
      -e PlayerAudio.AScriptFilterThatRaisesLeavesTheBlocksAsTheyWere)

# Each test in a process of its own, as ctest runs them: tests of one suite
# may leave process-wide state behind for the next.
list_tests() {
  "$1" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    /^  / { print suite $1 }'
}
# A test that hangs under the checker fails instead of stalling the run. The
# longest, the campaign played through (3515 frames), takes about 18 minutes
# under the checker on a busy machine.
run_one() {
  local status=0
  out="$(timeout 1800 "$1" --gtest_filter="$2" 2>&1)" || status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$out" >&2
    [ "$status" -eq 124 ] && echo "TIMED OUT after 1800 s: $2" >&2
    echo "FAILED: $2" >&2
    return 1
  fi
}
export -f run_one

failed=()
cd build-tsan
for suite in "${suites[@]}"; do
  if ! listed="$(list_tests "Tests/orvix_tests_$suite")"; then
    echo "== $suite: its tests could not be listed"
    failed+=("$suite")
    continue
  fi
  tests="$(printf '%s\n' "$listed" | grep -vxF "${skip[@]}")" || true
  echo "== $suite: $(printf '%s\n' "$tests" | grep -c .) tests"
  if ! printf '%s\n' "$tests" | xargs -P "$jobs" -I{} bash -c 'run_one "$0" "$1"' "Tests/orvix_tests_$suite" {}; then
    failed+=("$suite")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "ThreadSanitizer: failed suites: ${failed[*]}"
  exit 1
fi
echo "ThreadSanitizer: ${#suites[@]} suites passed"
