#!/usr/bin/env bash
# Sets up the machine, builds the program into build/ and starts it (scripts/play.sh). Unless
# QUORAVEL_SERVER_URL names a server, a local quoravel-peer is started for the run and stopped when the
# program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDREL_BUILD_TESTS=OFF -DVENDREL_BUILD_BENCH=OFF
targets=quoravel
if [ -z "${QUORAVEL_SERVER_URL:-}" ]; then
  targets="quoravel quoravel-peer"
fi
cmake --build build --parallel "$(nproc)" --target $targets

exec bash scripts/play.sh build "$@"
