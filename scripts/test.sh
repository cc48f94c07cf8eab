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

(cd "$build_dir" && ctest --output-on-failure -j"$(nproc)" --timeout 900)

# The readers of files and of received messages under libFuzzer, in a clang build of their own
# libraries only, each for 20 seconds, all at once.
fuzz_dir="$root/build-fuzz"
cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DVENDREL_SANITIZE=ON \
  -DVENDREL_BUILD_FUZZ=ON -DVENDREL_BUILD_TESTS=OFF -DVENDREL_BUILD_BENCH=OFF
cmake --build "$fuzz_dir" --target vendrel_fuzzers --parallel "$(nproc)"
bash scripts/run-fuzzers.sh "$fuzz_dir" 20
