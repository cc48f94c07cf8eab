#!/usr/bin/env bash
# Floods of the peer program on loopback, each with a reader, the peer's resident memory and processor
# time, real logins, fresh clients and its log lines; prints the numbers of each flood and a table of
# them all. Every flood comes from a program without the run's address (refused at the door) but the last
# two, the lockout of one name and 40 accounts of one process, which have it; the real logins, fresh
# clients and the players a flood plays against always have it. It runs in a network namespace of its own
# where the system allows one, so its thousands of loopback connections stay off the machine's. Memory and
# times are only meaningful in a build without sanitizers (RelWithDebInfo).
# QUORAVEL_FLOOD_ONLY=6,7 runs those floods alone.
# Usage: bench/server/peer-flood.sh [build directory, default build] [seconds per flood, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
export QUORAVEL_FLOOD_SECONDS=${2:-20}
cd "$root"
ninja -C "$build" quoravel_peer_flood
if tests/support/with-own-network.sh --check; then
  exec tests/support/with-own-network.sh "$build/bench/server/quoravel_peer_flood"
fi
exec "$build/bench/server/quoravel_peer_flood"
