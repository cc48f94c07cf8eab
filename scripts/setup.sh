#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: returns at once when everything is already present.
set -euo pipefail

packages=(
  cmake ninja-build ccache pkg-config g++ lld
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libvulkan-dev libvulkan-volk-dev mesa-vulkan-drivers vulkan-validationlayers
  glslang-tools spirv-tools
  libsdl2-dev libxext-dev xvfb xdotool xclip xfonts-base iproute2
  libopenal-dev libsndfile1-dev
  ffmpeg
  nlohmann-json3-dev libstb-dev gltfpack libmeshoptimizer-dev
  libturbojpeg0-dev
  libtinyobjloader-dev libtinygltf-dev
  libboost-dev libssl-dev openssl
  fonts-noto-core
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
