#!/usr/bin/env bash
# Floods of the peer program on loopback, each with a reader, the peer's resident memory and processor
# time, real logins, fresh clients and its log lines; prints the numbers of each flood and a table of
# them all. Memory and times are only meaningful in a build without sanitizers (RelWithDebInfo).
# QUORAVEL_FLOOD_ONLY=6,7 runs those floods alone.
# Usage: bench/server/peer-flood.sh [build directory, default build] [seconds per flood, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
export QUORAVEL_FLOOD_SECONDS=${2:-20}
cd "$root"
ninja -C "$build" quoravel_peer_flood
"$build/bench/server/quoravel_peer_flood"
