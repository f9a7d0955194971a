#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
# The include check compiles each engine source on its own as well, so a
# jumbo batch cannot hide a missing include.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_INCLUDE_CHECK=ON >/dev/null
cmake --build build
cd build
ctest --output-on-failure -j "$(nproc)"
