#!/usr/bin/env bash
# Sets up the machine, builds the program into build/ and starts it (scripts/play.sh). Unless
# QUORAVEL_SERVER_URL names a server, a local quoravel-peer is started for the run and stopped when the
# program ends. SIGTERM, SIGINT or SIGHUP to this script closes the program first, as Ctrl+C does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

targets=(quoravel)
if [ -z "${QUORAVEL_SERVER_URL:-}" ]; then
  targets+=(quoravel-peer)
fi
bash scripts/build.sh build "${targets[@]}"

exec bash scripts/play.sh build "$@"
