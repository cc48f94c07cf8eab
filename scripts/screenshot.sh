#!/usr/bin/env bash
# Renders the README's town picture with the program itself: an offline director run under its own
# Xvfb films one still shot of the coconut grove's campfire and storage chest, and the last frame of
# that video becomes docs/town.png.
#
#   scripts/screenshot.sh [build folder (default build)] [output (default docs/town.png)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_dir=$(realpath -m "${1:-build}")
output=$(realpath -m "${2:-docs/town.png}")

if [ ! -x "$build_dir/quoravel" ]; then
  bash scripts/setup.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDREL_BUILD_TESTS=OFF \
    -DVENDREL_BUILD_BENCH=OFF
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target quoravel

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build_dir/assets" "$work/assets"
export XDG_RUNTIME_DIR="$work/runtime"
# A sanitizer build (build-tests) would fail the run over the graphics driver's own leaks at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cat >"$work/sequence.json" <<'JSON'
{
  "output": {"width": 1280, "height": 720, "fps": 30, "subframes": 1},
  "settleSeconds": 1.0,
  "shots": [
    {"name": "campfire", "town": "CoconutGroveTown", "duration": 1, "timeOfDay": 0.45, "weather": 0,
     "playerStart": [23, 0.4, 17],
     "keyframes": [{"position": [31, 7, 8], "lookAt": [20, 1, 25]}]}
  ]
}
JSON

(
  cd "$work"
  QUORAVEL_DIRECTOR_SEQUENCE=sequence.json QUORAVEL_DIRECTOR_OUTPUT=town.mp4 QUORAVEL_DIRECTOR_OFFLINE=1 \
    bash "$root/tests/support/with-xvfb.sh" "$build_dir/quoravel" >"$work/quoravel.log" 2>&1
) || {
  echo "screenshot.sh: the director run failed; the end of its log:" >&2
  tail -n 30 "$work/quoravel.log" >&2
  exit 1
}
mkdir -p "$(dirname "$output")"
ffmpeg -v error -y -sseof -0.2 -i "$work/town.mp4" -frames:v 1 -update 1 "$output"
echo "screenshot.sh: wrote $output"
