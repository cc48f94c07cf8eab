#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

# The sanitizer build, its fuzz build and the compiler cache take about 10 GB. A full disk shows up
# late as a linker crash far from its cause, so name the cause up front.
free_mb=$(df -Pm "$root" | awk 'NR == 2 {print $4}')
if [ "${free_mb:-0}" -lt 12000 ]; then
  echo "test.sh: only ${free_mb} MB free beside $root; the build needs about 10 GB and may fail" >&2
fi

jobs=$(nproc)
# Line tables are all a sanitizer report needs; full debug information makes every compile, archive
# and link of this from-scratch build slower. Unity batches parse the headers of the largest targets
# once per batch rather than once per file, and the test programs share one precompiled GoogleTest.
speed_flags=(-DVENDREL_DEBUG_LINES_ONLY=ON -DVENDREL_FAST_LINKER=ON -DVENDREL_UNITY_BUILD=ON -DVENDREL_TEST_PCH=ON)

# clang: the sanitizer build compiles in about half the CPU time it takes GCC (the instrumented code
# generation is most of a test program's compile), the same compiler the fuzz build needs.
build_dir="$root/build-tests"
program_dir="$root/build"
fuzz_dir="$root/build-fuzz"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DVENDREL_SANITIZE=ON \
  -DVENDREL_BUILD_TESTS=ON -DVENDREL_BUILD_BENCH=ON -DVENDREL_FUZZ_BUILD_DIR="$fuzz_dir" \
  -DVENDREL_PROGRAM_BUILD_DIR="$program_dir" "${speed_flags[@]}"

# The readers of files and of received messages under libFuzzer, in a clang build of their own
# libraries only. It compiles beside the test build, whose cores it shares, and is done before the
# tests: a build beside them, even at the lowest priority, slowed their software-rendered frames by a
# fifth. Running the fuzz targets is an entry of the test run (`vendrel_fuzzers`), beside the long
# tests.
fuzz_log="$fuzz_dir/build.log"
mkdir -p "$fuzz_dir"
{
  cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DVENDREL_SANITIZE=ON \
    -DVENDREL_BUILD_FUZZ=ON -DVENDREL_BUILD_TESTS=OFF -DVENDREL_BUILD_BENCH=OFF "${speed_flags[@]}" &&
    cmake --build "$fuzz_dir" --target vendrel_fuzzers --parallel "$jobs"
} >"$fuzz_log" 2>&1 &
fuzz_build=$!

build_status=0
cmake --build "$build_dir" --parallel "$jobs" || build_status=$?
[ "$build_status" = 0 ] || { wait "$fuzz_build" || true; exit "$build_status"; }

# The build scripts/run.sh makes, in its folder: GCC, and every source file compiled on its own, where
# the unity batches above would hide a file that forgot an include. A test entry starts it as run.sh does.
bash scripts/build.sh "$program_dir" || build_status=$?
fuzz_status=0
wait "$fuzz_build" || fuzz_status=$?
[ "$build_status" = 0 ] || exit "$build_status"
if [ "$fuzz_status" != 0 ]; then
  tail -n 80 "$fuzz_log"
  echo "test.sh: the fuzz build failed (log $fuzz_log)" >&2
  exit 1
fi
tail -n 3 "$fuzz_log"

# Mesa wants a private runtime directory; a shared one prints noise and races between tests.
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"
export XDG_CACHE_HOME="$runtime_dir/cache"

# The longest tests carry a COST (tests/CMakeLists.txt), so they start first and the short ones fill
# the other cores around them.
test_status=0
rm -f "$fuzz_dir/fuzz/summary.txt"
(cd "$build_dir" && ctest --output-on-failure -j"$jobs" --timeout 900) || test_status=$?
if [ "$test_status" != 0 ]; then
  bash scripts/test-failures.sh "$build_dir"
  exit "$test_status"
fi
if [ ! -f "$fuzz_dir/fuzz/summary.txt" ]; then
  echo "test.sh: the fuzz targets did not run (no vendrel_fuzzers test entry?)" >&2
  exit 1
fi
cat "$fuzz_dir/fuzz/summary.txt"
