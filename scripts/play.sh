#!/usr/bin/env bash
# The start of scripts/run.sh without its set-up and build: starts the program built in <build-dir>.
# Unless QUORAVEL_SERVER_URL names a server, that folder's quoravel-peer is started for the run and
# stopped when the program ends. Its lines speak as run.sh, which is what a player started.
#   play.sh <build-dir> [program options...]      exits with the program's status
# SIGTERM, SIGINT (Ctrl+C) and SIGHUP (a closed terminal) close the program as a confirmed quit does and
# the run ends behind it; a second one ends the program at once.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: play.sh <build-dir> [program options...]" >&2
  exit 2
fi
# Whole paths, for the join command this run prints: it must work from any folder.
script=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)/$(basename -- "$0")
build=$(CDPATH='' cd -- "$1" && pwd)
shift

# The program and the server run in process groups of their own, so what a terminal sends to its
# foreground job (Ctrl+C, a hang-up) reaches this script alone: the program gets each signal once, from
# here, and the server outlives it. Only what this run made goes: the server log stays.
own_runtime=""
peer_pid=""
game_pid=""
game_starting=""
signals=0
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
# The program takes SIGTERM and SIGINT alike (a second one ends it by its default action) and would die
# of SIGHUP without closing, so it always gets SIGTERM; the one after that, SIGKILL. Its whole group gets
# them: a message box it forked ends too.
signal_game() {
  if [ "$signals" -eq 1 ]; then
    kill -TERM -- "-$game_pid" 2>/dev/null || true
  else
    kill -KILL -- "-$game_pid" 2>/dev/null || true
  fi
}
on_signal() {
  signals=$((signals + 1))
  if [ -n "$game_pid" ]; then
    signal_game
  elif [ -z "$game_starting" ]; then
    exit $((128 + $1))
  fi
}
trap 'on_signal 1' HUP
trap 'on_signal 2' INT
trap 'on_signal 15' TERM

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  own_runtime=$(mktemp -d)
  chmod 700 "$own_runtime"
  export XDG_RUNTIME_DIR=$own_runtime
fi

if [ -z "${QUORAVEL_SERVER_URL:-}" ]; then
  peer_log=$(mktemp -t quoravel-peer.XXXXXX.log)
  set -m
  "$build/quoravel-peer" --port 0 --auto-register --animals 12 --bots 2 >"$peer_log" 2>&1 &
  peer_pid=$!
  set +m
  ready="" # a sanitized build on a busy machine can take seconds to come up
  for _ in $(seq 300); do
    # Asked before the log is read, so the last line of a server that has ended is read too.
    running=yes
    kill -0 "$peer_pid" 2>/dev/null || running=""
    ready=$(grep -m1 -E '^quoravel-peer: listening on ws://127\.0\.0\.1:[0-9]+/[A-Za-z0-9._~-]+/$' "$peer_log" || true)
    if [ -n "$ready" ] || [ -z "$running" ]; then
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
  # The address holds the server's access token: whoever has it can join, so the log stays private (mktemp
  # made it 0600).
  echo "run.sh: playing against the local server at $QUORAVEL_SERVER_URL (a new name registers at its first login; log: $peer_log); another player on this machine joins with: QUORAVEL_SERVER_URL=$QUORAVEL_SERVER_URL bash $(printf '%q %q' "$script" "$build")"
  # The server tells why it has no UDP socket before its ready line. The game sends its position only
  # as datagrams to UDP 9002 of the server's host, whoever holds that port.
  if grep -q 'quoravel-peer: UDP 127\.0\.0\.1:9002 unavailable (Address already in use)' "$peer_log"; then
    echo "run.sh: another program holds UDP 9002: the game still sends its position there, that program receives it (another quoravel-peer counts each as a protocol violation), and this run's server, which takes positions over the WebSocket only, gets none: its bots and other players do not see you"
  fi
fi

game_starting=1
set -m
"$build/quoravel" "$@" &
game_pid=$!
set +m
if [ "$signals" -gt 0 ]; then
  signal_game
fi
# A trapped signal cuts `wait` short while the program still runs; once it has ended, `wait` gives its
# status.
while kill -0 "$game_pid" 2>/dev/null; do
  wait "$game_pid" || true
done
status=0
wait "$game_pid" || status=$?
exit "$status"
