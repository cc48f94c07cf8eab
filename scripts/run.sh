#!/usr/bin/env bash
# Sets up the machine, builds the program into build/ and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDREL_BUILD_TESTS=OFF -DVENDREL_BUILD_BENCH=OFF
cmake --build build --parallel "$(nproc)" --target quoravel

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
fi
exec ./build/quoravel "$@"
