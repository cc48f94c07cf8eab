#!/usr/bin/env bash
# Runs a command under its own Xvfb. The server picks a free display itself (-displayfd), so
# parallel tests and other X servers on the machine never collide. -noreset keeps the server up
# between clients, so a client connecting while the last one leaves is not refused.
set -u
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
read -r -t 20 display_number <"$fifo_dir/display"
if [ -z "${display_number:-}" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$fifo_dir/xvfb.log" >&2
  kill "$xvfb_pid" 2>/dev/null
  rm -rf "$fifo_dir"
  exit 1
fi
export DISPLAY=":$display_number"
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -rf "$fifo_dir"
exit $status
