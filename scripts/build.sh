#!/usr/bin/env bash
# Configures and builds the program the way scripts/run.sh does: the default compiler, RelWithDebInfo,
# every source file compiled on its own, no tests or benchmarks. scripts/test.sh builds the same folder
# with it, so the build a player starts with is the one CI checks.
#   build.sh <build-dir> [target...]      default targets: quoravel quoravel-peer
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: build.sh <build-dir> [target...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(quoravel quoravel-peer)

# Line tables keep a crash's stack trace readable; full debug information made this build about a
# third slower.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDREL_BUILD_TESTS=OFF \
  -DVENDREL_BUILD_BENCH=OFF -DVENDREL_UNITY_BUILD=OFF -DVENDREL_DEBUG_LINES_ONLY=ON
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
