#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

jobs=$(nproc)
# Line tables are all a sanitizer report needs; full debug information makes every compile, archive
# and link of this from-scratch build slower. Unity batches parse the headers of the largest targets
# once per batch rather than once per file, and the test programs share one precompiled GoogleTest.
speed_flags=(-DVENDREL_DEBUG_LINES_ONLY=ON -DVENDREL_FAST_LINKER=ON -DVENDREL_UNITY_BUILD=ON -DVENDREL_TEST_PCH=ON)

build_dir="$root/build-tests"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENDREL_SANITIZE=ON \
  -DVENDREL_BUILD_TESTS=ON -DVENDREL_BUILD_BENCH=ON "${speed_flags[@]}"
cmake --build "$build_dir" --parallel "$jobs"

# The readers of files and of received messages under libFuzzer, in a clang build of their own
# libraries only. It compiles while the tests run, at the lowest priority, so it takes only the time
# the tests leave idle and never slows their frames.
fuzz_dir="$root/build-fuzz"
fuzz_log="$fuzz_dir/build.log"
mkdir -p "$fuzz_dir"
(
  set -e
  cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DVENDREL_SANITIZE=ON \
    -DVENDREL_BUILD_FUZZ=ON -DVENDREL_BUILD_TESTS=OFF -DVENDREL_BUILD_BENCH=OFF "${speed_flags[@]}"
  nice -n 19 cmake --build "$fuzz_dir" --target vendrel_fuzzers --parallel "$jobs"
) >"$fuzz_log" 2>&1 &
fuzz_build=$!

# Mesa wants a private runtime directory; a shared one prints noise and races between tests.
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"
export XDG_CACHE_HOME="$runtime_dir/cache"

# The longest tests carry a COST (tests/CMakeLists.txt), so they start first and the short ones fill
# the other cores around them.
test_status=0
(cd "$build_dir" && ctest --output-on-failure -j"$jobs" --timeout 900) || test_status=$?

fuzz_status=0
wait "$fuzz_build" || fuzz_status=$?
if [ "$fuzz_status" != 0 ]; then
  tail -n 80 "$fuzz_log"
  echo "test.sh: the fuzz build failed (log $fuzz_log)" >&2
  exit 1
fi
tail -n 3 "$fuzz_log"
if [ "$test_status" != 0 ]; then
  bash scripts/test-failures.sh "$build_dir"
  exit "$test_status"
fi

# Each fuzz target for 20 seconds, as many at once as there are cores.
bash scripts/run-fuzzers.sh "$fuzz_dir" 20
