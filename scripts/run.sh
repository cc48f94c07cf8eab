#!/usr/bin/env bash
# Sets up the machine, builds the program into build/ and starts it. Unless QUORAVEL_SERVER_URL names a
# server, a local quoravel-peer is started for the run and stopped when the program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDREL_BUILD_TESTS=OFF -DVENDREL_BUILD_BENCH=OFF
targets=quoravel
if [ -z "${QUORAVEL_SERVER_URL:-}" ]; then
  targets="quoravel quoravel-peer"
fi
cmake --build build --parallel "$(nproc)" --target $targets

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
fi

if [ -z "${QUORAVEL_SERVER_URL:-}" ]; then
  peer_log=$(mktemp)
  ./build/quoravel-peer --port 0 --auto-register --animals 12 --bots 2 >"$peer_log" 2>&1 &
  peer_pid=$!
  trap 'kill "$peer_pid" 2>/dev/null || true; wait "$peer_pid" 2>/dev/null || true' EXIT
  ready=""
  for _ in $(seq 50); do
    ready=$(grep -m1 '^quoravel-peer: listening on ws://127\.0\.0\.1:[0-9]*/$' "$peer_log" || true)
    if [ -n "$ready" ] || ! kill -0 "$peer_pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    echo "run.sh: the local server did not start within 5 s; its log:" >&2
    cat "$peer_log" >&2
    exit 1
  fi
  export QUORAVEL_SERVER_URL="${ready#quoravel-peer: listening on }"
  echo "run.sh: playing against the local server at $QUORAVEL_SERVER_URL (a new name registers at its first login; log: $peer_log)"
fi

status=0
./build/quoravel "$@" || status=$?
exit "$status"
