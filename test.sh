#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
# The include check compiles each engine source on its own as well, so a
# jumbo batch cannot hide a missing include. The benchmarks are built too and
# each runs one short iteration as a test, so none rots.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_INCLUDE_CHECK=ON -DORVIX_BUILD_BENCH=ON >/dev/null
cmake --build build --target all orvix_benchmarks
cd build
ctest --output-on-failure -j "$(nproc)"
