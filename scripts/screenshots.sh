#!/usr/bin/env bash
# Writes the README's pictures of play into docs/screenshots/ from the game's own replays, headless
# and with the fixed step, so the same build gives the same pictures:
#   world.png       the world map (game/Replay/world.txt, its first frame on the map)
#   battle-full.png the first battle in full swing (game/Replay/first-battle.txt, 30 s of game time
#                   into the fight)
#   party.png       the party tent after the recruit was dragged into the first party and a bought
#                   sword onto Aldric: the party edit window with his equipment beside the grid, the
#                   party list and the reserve (the prologue, then tests/e2e/play/9-party.txt up to
#                   the tent's second opening)
#
#   scripts/screenshots.sh [BUILD_DIR]     (default build/release, else build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-}
if [ -z "$BUILD" ]; then BUILD=build/release; [ -x "$BUILD/banneret" ] || BUILD=build/asan; fi
BIN=$BUILD/banneret
[ -x "$BIN" ] || { echo "screenshots.sh: $BIN is not built" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
OUT=docs/screenshots

play() { # REPLAY SHOTS_DIR
  "$BIN" --data game --instance-dir "$WORK/i-$(basename "$2")" --fixed-step --seed 1 --replay "$1" \
    --frames 100000 --shots "$2" --dump "$2.json" 2>"$2.err"
}

play game/Replay/world.txt "$WORK/world"
cp "$WORK/world/w1-world.png" "$OUT/world.png"

{ grep -v ' quit$' game/Replay/first-battle.txt | grep -v screenshot
  echo "44000 screenshot battle-full.png"; echo "44100 quit"; } >"$WORK/battle.txt"
play "$WORK/battle.txt" "$WORK/battle"
cp "$WORK/battle/battle-full.png" "$OUT/battle-full.png"

{ cat tests/e2e/play/prologue.txt
  awk '$1 ~ /^[0-9]+$/ && $1 <= 15600' tests/e2e/play/9-party.txt
  echo "15800 move 10 590"; echo "15900 screenshot party.png"; echo "16000 quit"; } >"$WORK/party.txt"
play "$WORK/party.txt" "$WORK/party"
cp "$WORK/party/party.png" "$OUT/party.png"
echo "written: $OUT/world.png $OUT/battle-full.png $OUT/party.png"
