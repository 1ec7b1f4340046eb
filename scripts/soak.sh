#!/usr/bin/env bash
# The soak run: the battle simulator under AddressSanitizer on the game's largest battle for an hour
# of battle time (runs of seeds 1, 2, ... back to back, each as long as the battle lasts), sampling
# the resident memory at every simulated minute, then a leak check at exit.
#
#   scripts/soak.sh [BALANCE_FILE] [MINUTES]     default Balance/Stonebridge.xml (the most units), 60
#
# Environment: SOAK_BUILD_DIR (build/asan, configured as in the README with BANNERET_SANITIZE=ON),
# SOAK_OUT (out/soak: the simulator's lines in soak.jsonl, its stderr in soak.err).
# Prints the samples and a summary: the resident memory of the first and last minute, the largest,
# and the growth from the fifth minute (after start-up settled) to the last. Fails when the
# simulator fails (an AddressSanitizer report included) or takes fewer samples than minutes.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
BUILD=${SOAK_BUILD_DIR:-build/asan}
OUT=${SOAK_OUT:-out/soak}
FILE=${1:-Balance/Stonebridge.xml}
MINUTES=${2:-60}
BIN=$BUILD/banneret
[ -x "$BIN" ] || { echo "soak.sh: $BIN is not built (cmake --build $BUILD --target banneret)" >&2; exit 1; }
mkdir -p "$OUT"
# AddressSanitizer keeps freed blocks in a quarantine (256 MB by default), which reads as steady growth
# of the resident memory until it is full; a small one lets the samples show what the game holds.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=8}
start=$(date +%s)
nice "$BIN" --data game --simulate "$FILE" --seeds 100000 --minutes "$MINUTES" --soak "$MINUTES" \
  >"$OUT/soak.jsonl" 2>"$OUT/soak.err"
rc=$?
wall=$(($(date +%s) - start))
/usr/bin/python3 - "$OUT/soak.jsonl" "$MINUTES" "$wall" "$rc" <<'PY'
import json, sys
path, minutes, wall, rc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
lines = [json.loads(l) for l in open(path) if l.strip()]
samples = [l for l in lines if "soak_minute" in l]
runs = [l for l in lines if "seed" in l and "winner" in l]
for s in samples:
    print("minute %3d  seed %4d  rss %8d KiB" % (s["soak_minute"], s["seed"], s["rss_kb"]))
if samples:
    rss = [s["rss_kb"] for s in samples]
    settled = rss[min(4, len(rss) - 1)]
    print("runs %d, samples %d, wall %d s, exit %d" % (len(runs), len(samples), wall, rc))
    print("rss first %d KiB, last %d KiB, largest %d KiB, minute 5 to last %+d KiB"
          % (rss[0], rss[-1], max(rss), rss[-1] - settled))
sys.exit(0 if rc == 0 and len(samples) >= minutes else 1)
PY
status=$?
if [ $rc -ne 0 ]; then echo "soak.sh: the simulator exited with $rc; see $OUT/soak.err" >&2; tail -20 "$OUT/soak.err" >&2; fi
exit $status
