#!/usr/bin/env bash
# Plays the whole game from its replay, game/Replay/playthrough.txt, headless, and checks the end:
# the dump the replay takes at the ending's menu (shots/p-end.json) holds every chapter's flag
# (ch1_done .. ch9_done) with the army at Blackmere, the game is back on the title afterwards (mode
# -1; going back to the title clears the game), and nothing is on stderr but the game's own notices
# ("system message ..."), so no wait of the replay ran out. Exit status 0 only then. Runs on demand (it takes many minutes), not in CI.
#
#   scripts/playthrough.sh [OUT_DIR]      (default out/playthrough)
#
# The game runs on a copy of game/, so the replay's saves never touch the player's own slots.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=${1:-$ROOT/out/playthrough}
bash scripts/build-release.sh

rm -rf "$OUT"
mkdir -p "$OUT/shots" "$OUT/instance"
chmod 700 "$OUT/instance"
cp -r game "$OUT/game"
rm -rf "$OUT/game/Save"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
start=$(date +%s)
status=0
build/release/banneret --data "$OUT/game" --fixed-step --seed 1 --mute --instance-dir "$OUT/instance" \
  --replay game/Replay/playthrough.txt --frames 100000000 --shots "$OUT/shots" --dump "$OUT/state.json" \
  2>"$OUT/stderr.txt" || status=$?
wall=$(($(date +%s) - start))

echo "screenshots: $OUT/shots"
echo "state dump:  $OUT/state.json"
echo "stderr:      $OUT/stderr.txt"
echo "wall time:   ${wall} s"
if [ "$status" -ne 0 ]; then
  echo "playthrough: the game exited with status $status" >&2
  exit 1
fi
python3 - "$OUT/state.json" "$OUT/stderr.txt" "$OUT/shots/p-end.json" <<'PY'
import json, sys

dump_path, err_path, end_path = sys.argv[1], sys.argv[2], sys.argv[3]
problems = []
def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        problems.append(f"{path}: {e} (the replay did not reach the ending)")
        return {}
dump, ending = load(dump_path), load(end_path)
flags = set(ending.get("flags", []))
for n in range(1, 10):
    if f"ch{n}_done" not in flags:
        problems.append(f"chapter {n} not reached (flag ch{n}_done not set at the ending)")
location = ending.get("world", {}).get("location")
if location != "Blackmere":
    problems.append(f"the army stands at {location!r} at the ending, not at Blackmere")
if dump.get("mode") != -1:
    problems.append(f"mode at the end is {dump.get('mode')}, not -1 (the title after the ending)")
with open(err_path, encoding="utf-8", errors="replace") as f:
    errors = [line.rstrip() for line in f if line.strip() and not line.startswith("system message ")]
problems += [f"stderr: {line}" for line in errors]
print(f"game time: {dump.get('clock_ms', 0) / 1000:.0f} s, flags at the ending: {' '.join(sorted(flags))}")
for p in problems:
    print(f"{dump_path}: {p}", file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "playthrough: every chapter reached, the ending's flag set"
