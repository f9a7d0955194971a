#!/usr/bin/env bash
# Installs what is missing, builds, and runs the player on its default data.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target orvix-player
exec ./build/orvix-player "$@"
