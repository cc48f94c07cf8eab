#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only the loopback device up. The program sends
# its datagrams to a fixed port (9002), so tests that run it or a peer on that port meet neither each
# other nor any other run on the machine, and need not wait for one another.
#   with-own-network.sh <command> [args...]      exits with the command's status
#   with-own-network.sh --check                  exits 0 when this machine allows it
set -u
if [ "$(id -u)" = 0 ]; then
  unshare_args=(--net)
else
  unshare_args=(--net --map-root-user)
fi
if [ "${1:-}" = "--check" ]; then
  exec unshare "${unshare_args[@]}" sh -c 'ip link set lo up' >/dev/null 2>&1
fi
exec unshare "${unshare_args[@]}" sh -c 'ip link set lo up && exec "$@"' with-own-network "$@"
