#!/usr/bin/env bash
# Makes the seed corpora of every fuzz target anew under fuzz/corpus/<target>/
# (seed-NN files; regressions/ is left alone), with our own writers: the
# serialized-file writer, the data builder, the suites' container builders
# and LZMA encoder, the program-binary cache's file builder and the script
# fields' writer. Builds orvix-fuzz-corpus in build/ first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target orvix-fuzz-corpus -j "${JOBS:-4}"
build/fuzz/orvix-fuzz-corpus fuzz/corpus
# The script-field seeds come from a launched player, in a process of its own.
build/fuzz/orvix-fuzz-corpus --player-seeds fuzz/corpus
