#!/usr/bin/env bash
# After a red ctest run: each failed test's failure lines (or, for a test that printed none, the end of
# its output), together at the end of the log, where a reader of a long run's tail sees them.
set -u
build_dir=$1
failed="$build_dir/Testing/Temporary/LastTestsFailed.log"
log="$build_dir/Testing/Temporary/LastTest.log"
[ -f "$failed" ] && [ -f "$log" ] || exit 0
echo "=== why the failed tests failed ==="
while IFS=: read -r _ name; do
  echo "--- $name"
  awk -v name="$name" '
    $0 ~ "^[0-9]+/[0-9]+ Testing: " name "$" { inside = 1; count = 0; tail_n = 0; next }
    inside && /^<end of output>$/ {
      if (count == 0) { for (i = 0; i < tail_n; ++i) print tail[(tail_start + i) % 15] }
      inside = 0; next
    }
    inside {
      tail[(tail_start + tail_n) % 15] = $0
      if (tail_n < 15) ++tail_n; else tail_start = (tail_start + 1) % 15
      if ($0 ~ /: Failure$/ || $0 ~ /^with-xvfb:/ || $0 ~ /ERROR: (Address|Undefined|Leak)Sanitizer/ ||
          $0 ~ /runtime error:/) { left = 8 }
      if (left > 0 && count < 60) { print; ++count; --left }
    }
  ' "$log"
done <"$failed"
