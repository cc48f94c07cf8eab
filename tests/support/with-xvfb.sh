#!/usr/bin/env bash
# Runs a command under its own Xvfb. The server picks a free display itself (-displayfd), so
# parallel tests and other X servers on the machine never collide. -noreset keeps the server up
# between clients, so a client connecting while the last one leaves is not refused.
set -u
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT

# Starts Xvfb and reads its display number; a server that does not come up within 20 s is ended.
start_xvfb() {
  rm -f "$fifo_dir/display"
  mkfifo "$fifo_dir/display"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
  xvfb_pid=$!
  display_number=""
  read -r -t 20 display_number <"$fifo_dir/display"
  if [ -z "$display_number" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    return 1
  fi
}

# Several servers starting at once on a loaded machine have failed to compile their keymap now and
# then (xkbcomp is a child process of each); a second start of the same server works.
started=0
for attempt in 1 2 3; do
  if start_xvfb; then
    started=1
    break
  fi
  echo "with-xvfb: Xvfb did not start (attempt $attempt of 3); its log:" >&2
  cat "$fifo_dir/xvfb.log" >&2
done
if [ "$started" != 1 ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display_number"
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
