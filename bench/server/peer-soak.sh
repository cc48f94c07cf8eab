#!/usr/bin/env bash
# The peer's soak: 200 scripted players and the program in town, resident memory of both every 10 s.
# Usage: bench/server/peer-soak.sh [build directory, default build-tests] [minutes, default 10]
# Builds the soak (with the program and the peer), then runs it under a private Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-tests}
export QUORAVEL_SOAK_MINUTES=${2:-10}
cd "$root"
ninja -C "$build" quoravel_peer_soak
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null SDL_VIDEODRIVER=x11
# The sanitized build keeps up to 256 MB of freed memory in quarantine; a small one shows real growth.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:quarantine_size_mb=16}
tests/support/with-xvfb.sh "$build/bench/server/quoravel_peer_soak"
