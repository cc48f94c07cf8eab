#!/usr/bin/env bash
# The start of scripts/run.sh without its set-up and build: starts the program built in <build-dir>.
# Unless QUORAVEL_SERVER_URL names a server, that folder's quoravel-peer is started for the run and
# stopped when the program ends. Its lines speak as run.sh, which is what a player started.
#   play.sh <build-dir> [program options...]      exits with the program's status
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: play.sh <build-dir> [program options...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
shift

# Bash runs the EXIT trap on Ctrl+C and SIGTERM too. Only what this run made goes: the server log stays.
own_runtime=""
peer_pid=""
end_run() {
  if [ -n "$peer_pid" ]; then
    kill "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
  fi
  if [ -n "$own_runtime" ]; then
    rm -rf -- "$own_runtime"
  fi
}
trap end_run EXIT

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  own_runtime=$(mktemp -d)
  chmod 700 "$own_runtime"
  export XDG_RUNTIME_DIR=$own_runtime
fi

if [ -z "${QUORAVEL_SERVER_URL:-}" ]; then
  peer_log=$(mktemp -t quoravel-peer.XXXXXX.log)
  "$build/quoravel-peer" --port 0 --auto-register --animals 12 --bots 2 >"$peer_log" 2>&1 &
  peer_pid=$!
  ready="" # a sanitized build on a busy machine can take seconds to come up
  for _ in $(seq 300); do
    ready=$(grep -m1 '^quoravel-peer: listening on ws://127\.0\.0\.1:[0-9]*/$' "$peer_log" || true)
    if [ -n "$ready" ] || ! kill -0 "$peer_pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    echo "run.sh: the local server did not start within 30 s; its log:" >&2
    cat "$peer_log" >&2
    exit 1
  fi
  export QUORAVEL_SERVER_URL="${ready#quoravel-peer: listening on }"
  echo "run.sh: playing against the local server at $QUORAVEL_SERVER_URL (a new name registers at its first login; log: $peer_log)"
  # The server tells why it has no UDP socket before its ready line. The game sends its position only
  # as datagrams to UDP 9002 of the server's host, whoever holds that port.
  if grep -q 'quoravel-peer: UDP 127\.0\.0\.1:9002 unavailable (Address already in use)' "$peer_log"; then
    echo "run.sh: another program holds UDP 9002: the game still sends its position there, that program receives it (another quoravel-peer counts each as a protocol violation), and this run's server, which takes positions over the WebSocket only, gets none: its bots and other players do not see you"
  fi
fi

status=0
"$build/quoravel" "$@" || status=$?
exit "$status"
