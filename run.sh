#!/usr/bin/env bash
# Installs what is missing, builds, and runs the player on its default data.
set -euo pipefail
cd "$(dirname "$0")"
# The package check runs again only when the setup script changed since it
# last succeeded.
stamp=build/.install-deps.done
if [ ! -f "$stamp" ] || [ scripts/install-deps.sh -nt "$stamp" ]; then
  bash scripts/install-deps.sh
  mkdir -p build
  touch "$stamp"
fi
# Configured once; later builds re-run CMake themselves when a CMakeLists changes.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Jumbo batches need much memory each: half the cores, unless told otherwise.
cores=$(nproc)
jobs=${ORVIX_BUILD_JOBS:-$(( cores > 1 ? cores / 2 : 1 ))}
cmake --build build -j "$jobs" --target orvix-player
exec ./build/orvix-player "$@"
