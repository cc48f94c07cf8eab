#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (configured with -DVENDREL_BUILD_FUZZ=ON), as many at once as
# there are cores (or FUZZ_JOBS), each from a fresh copy of its seed corpus: for a fixed time, or with
# --inputs for the number of inputs its entry in fuzz/CMakeLists.txt gives (what the test run uses), at
# most a time cap. Prints each target's executions and coverage; exits non-zero when any target
# crashed, reported a sanitizer error or a leak, timed out on an input, or ran out of memory (the input
# is kept under fuzz/artifacts).
#   scripts/run-fuzzers.sh <fuzz build folder> [seconds, default 20]
#   scripts/run-fuzzers.sh <fuzz build folder> --inputs [cap in seconds a target, default 120]
set -euo pipefail
build_dir=$(cd "$1" && pwd)
by_inputs=0
if [ "${2:-}" = --inputs ]; then
  by_inputs=1
  seconds=${3:-120}
else
  seconds=${2:-20}
fi
fuzz_dir="$build_dir/fuzz"
rm -rf "$fuzz_dir/corpus" "$fuzz_dir/artifacts" "$fuzz_dir/logs"
mkdir -p "$fuzz_dir/corpus" "$fuzz_dir/artifacts" "$fuzz_dir/logs"

run_one() {
  local name seeds inputs
  IFS=: read -r name seeds inputs <<<"$1"
  local corpus="$fuzz_dir/corpus/$name" artifacts="$fuzz_dir/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  cp -r "$fuzz_dir/seeds/$seeds/." "$corpus/"
  local status=0
  # -close_fd_mask=3 silences the program's own log lines; libFuzzer and the sanitizers still report.
  local runs=-1
  if [ "$by_inputs" = 1 ]; then
    runs=$inputs
  fi
  "$fuzz_dir/$name" -runs="$runs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$fuzz_dir/logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$fuzz_dir/logs/$name.status"
}
export -f run_one
export fuzz_dir seconds by_inputs

# Freed memory stays with the sanitizer's allocator instead of going back to the system every few
# seconds: faulting it in again made the targets a tenth to two fifths slower.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_release_to_os_interval_ms=-1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
grep -v "^$" "$fuzz_dir/targets.txt" | xargs -P "${FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'run_one "$@"' _ {}

failed=0
# The table also goes to fuzz/summary.txt, which scripts/test.sh prints once the whole test run is green.
exec > >(tee "$fuzz_dir/summary.txt")
printf '%-24s %12s %8s %8s  %s\n' target executions cov ft result
while IFS= read -r entry; do
  [ -z "$entry" ] && continue
  IFS=: read -r name _ inputs <<<"$entry"
  log="$fuzz_dir/logs/$name.log"
  status=$(cat "$fuzz_dir/logs/$name.status" 2>/dev/null || echo missing)
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  result=ok
  if [ "$by_inputs" = 1 ] && [ "${runs:-0}" -lt "$inputs" ]; then
    result="ok, stopped by the ${seconds} s cap short of its $inputs inputs"
  fi
  if [ "$status" != 0 ]; then
    result="FAILED (exit $status, log $log)"
    failed=1
  fi
  printf '%-24s %12s %8s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done <"$fuzz_dir/targets.txt"

if [ "$failed" != 0 ]; then
  for log in "$fuzz_dir"/logs/*.log; do
    name=$(basename "$log" .log)
    if [ "$(cat "$fuzz_dir/logs/$name.status")" != 0 ]; then
      echo "==== $name"
      grep -v '^#[0-9]' "$log" | tail -60
    fi
  done
fi
exit "$failed"
