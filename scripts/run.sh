#!/usr/bin/env bash
# Sets up the machine, builds the program into build/ and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDREL_BUILD_TESTS=OFF -DVENDREL_BUILD_BENCH=OFF
# Without a server address the game plays against the local peer, which lives as long as the game.
targets=quoravel
if [ -z "${QUORAVEL_SERVER_URL:-}" ]; then
  targets="quoravel quoravel-peer"
fi
cmake --build build --parallel "$(nproc)" --target $targets

if [ -z "${QUORAVEL_SERVER_URL:-}" ]; then
  peer_log=$(mktemp)
  ./build/quoravel-peer --auto-register --animals 6 >"$peer_log" 2>&1 &
  for _ in $(seq 100); do
    grep -q "listening on" "$peer_log" && break
    sleep 0.1
  done
  QUORAVEL_SERVER_URL=$(sed -n 's/^quoravel-peer: listening on //p' "$peer_log" | head -1)
  if [ -z "$QUORAVEL_SERVER_URL" ]; then
    echo "run.sh: the local peer did not start; its log:" >&2
    cat "$peer_log" >&2
    exit 1
  fi
  export QUORAVEL_SERVER_URL
  echo "run.sh: playing against the local peer at $QUORAVEL_SERVER_URL (any name and password log in; log: $peer_log)"
fi

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
fi
exec ./build/quoravel
