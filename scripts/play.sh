#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it on game/.
# Without a display it plays the game offscreen: the attract replay when the game has one, a fixed
# number of frames otherwise, and writes screenshots to a folder it names at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/build-release.sh

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  exec build/release/banneret --data game "$@"
fi

SHOTS="$ROOT/out/screenshots"
mkdir -p "$SHOTS"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
ARGS=(--data game --fixed-step --seed 1 --instance-dir "$ROOT/out/instance" --shots "$SHOTS"
      --screenshot "$SHOTS/last.png" --dump "$ROOT/out/state.json")
if [ -f game/Replay/attract.txt ]; then
  ARGS+=(--replay game/Replay/attract.txt --frames 6000)
else
  ARGS+=(--frames 150)
fi
echo "no display: running the game offscreen"
build/release/banneret "${ARGS[@]}" "$@"
echo "screenshots: $SHOTS"
echo "state dump:  $ROOT/out/state.json"
