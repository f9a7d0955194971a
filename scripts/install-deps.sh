#!/usr/bin/env bash
# Installs the Debian packages the engine builds against, only when some are missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config lld
  flex bison
  mono-devel libmonoboehm-2.0-dev
  libpng-dev libjpeg62-turbo-dev
  libfreetype-dev fonts-dejavu-core
  libbox2d-dev lzma-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglu1-mesa-dev
  libx11-dev xvfb xauth xdotool
  libbullet-dev
  libenet-dev
  nlohmann-json3-dev libtinygltf-dev librecast-dev
  libssl-dev
  libcurl4-openssl-dev ca-certificates
  libsndfile1-dev libxmp-dev libsamplerate0-dev libasound2-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  glslang-tools spirv-cross
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
