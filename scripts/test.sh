#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

build_dir="$root/build-tests"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENDREL_SANITIZE=ON \
  -DVENDREL_BUILD_TESTS=ON -DVENDREL_BUILD_BENCH=ON
cmake --build "$build_dir" --parallel "$(nproc)"

# Mesa wants a private runtime directory; a shared one prints noise and races between tests.
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"
export XDG_CACHE_HOME="$runtime_dir/cache"

cd "$build_dir"
ctest --output-on-failure -j"$(nproc)" --timeout 900
