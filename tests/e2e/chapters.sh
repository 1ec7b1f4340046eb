#!/usr/bin/env bash
# The chapters 1-3 replay (chapters/ch1-3.txt) on the shipped game, headless: its dumps along the way
# and at the end are checked, and nothing but the game's notices may reach stderr.
# usage: chapters.sh BANNERET GAME_DIR   (with KEEP_SHOTS=DIR the screenshots and dumps are kept there)
set -uo pipefail
GAME_BIN=$1
GAME_DIR=$2
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
failures=0

"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i" --fixed-step --seed 1 --replay "$HERE/chapters/ch1-3.txt" \
  --frames 100000 --shots "$WORK/shots" --dump "$WORK/end.json" 2>"$WORK/err"
rc=$?
if [ $rc -ne 0 ] || [ ! -s "$WORK/end.json" ]; then
  echo "FAIL: the replay: rc=$rc $(cat "$WORK/err")"
  exit 1
fi
# The game's own notices ("system message NAME: text") are all that may be on stderr.
if grep -v '^system message [A-Za-z0-9_]*: ' "$WORK/err"; then
  echo "FAIL: error lines on stderr (above)"; failures=$((failures + 1))
else
  echo "ok:   no error lines on stderr"
fi

# check DUMP WHAT PYTHON-EXPRESSION: the expression over the dump `d` must hold; `types` are the open
# window types front to back, `party` the names in the first party, `person` the roster by name.
check() {
  local dump=$1 what=$2 expr=$3
  if /usr/bin/python3 - "$dump" "$expr" <<'PY'; then echo "ok:   $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
import json, sys
try:
    d = json.load(open(sys.argv[1]))
except OSError as e:
    print(e)
    sys.exit(1)
types = [w["type"] for w in d["windows"]]
party = [m["name"] for m in d["parties"][0]["members"]] if d["parties"] else []
person = {p["name"]: p for p in d["persons"]}
ok = eval(sys.argv[2])
if not ok:
    print(json.dumps({k: d[k] for k in ("mode", "flags", "waiting", "money", "persons", "reserve", "world", "windows")}))
    print(json.dumps({k: d["battle"].get(k) for k in ("clock_ms", "speed", "sides")}))
sys.exit(0 if ok else 1)
PY
}

S=$WORK/shots
if [ -n "${KEEP_SHOTS:-}" ]; then mkdir -p "$KEEP_SHOTS" && cp "$S"/* "$WORK/end.json" "$WORK/err" "$KEEP_SHOTS/"; fi
check "$S/02-millbrook.json" "the prologue ends in the Millbrook menu" \
  '"prologue_done" in d["flags"] and "Millbrook" in types and d["waiting"] == 0 and party == ["Aldric", "Aldous"]'
check "$S/03-battle.json" "the first battle runs fast forward" \
  'd["mode"] == 1 and d["battle"]["speed"] and d["battle"]["sides"]["enemy"]["total"] == 3'
check "$S/07-millbrook-calm.json" "chapter 1 won: Tam joins, the calm Millbrook menu" \
  '"ch1_done" in d["flags"] and d["mode"] == -1 and "Millbrook" in types and party == ["Aldric", "Aldous", "Tam"] and d["battle"]["units"] == [] and d["waiting"] == 0'
check "$S/08-stayed.json" "Escape asks before leaving, and Stay stays" \
  '"quit" not in types and "Millbrook" in types and d["mode"] == -1'
check "$S/10-tent.json" "a recruit hired into the first party, the bought sword on Aldric" \
  'len(party) == 4 and party[3] in ("Hedda", "Wendel") and d["reserve"] == [] and person["Aldric"]["wep"] == 1 and not any(i["id"] == 1 for i in d["inventory"])'
check "$S/14-marchwood-battle.json" "reaching the Marchwood starts chapter 2 and its battle" \
  'd["mode"] == 1 and d["battle"]["sides"]["enemy"]["total"] == 6 and len(d["battle"]["units"]) == 10'
check "$S/17-marchwood.json" "chapter 2 won: Maren joins, the Marchwood menu" \
  '"ch2_done" in d["flags"] and "Maren" in party and "Marchwood" in types and d["mode"] == -1 and d["waiting"] == 0'
check "$S/18b-equipped.json" "back in Millbrook: a leather coat on Aldric, a wool robe on Tam, from the shop" \
  'person["Aldric"]["body"] == 60 and person["Tam"]["body"] == 63 and not any(i["id"] in (60, 63) for i in d["inventory"])'
check "$S/22-fen-battle.json" "reaching Stonebridge starts chapter 3; the fen road battle, not yet fast" \
  'd["mode"] == 1 and "fen_asked" in d["flags"] and "ch3_done" not in d["flags"] and not d["battle"]["speed"] and d["battle"]["sides"]["enemy"]["total"] == 10 and d["battle"]["sides"]["user"]["total"] == 5'
check "$WORK/end.json" "chapter 3 won: Stonebridge's menu, with the bridge to hold, and the whole company" \
  'all(f in d["flags"] for f in ("ch1_done", "ch2_done", "fen_asked", "ch3_done")) and d["mode"] == -1 and "Stonebridge" in types and d["world"]["location"] == "Stonebridge" and not d["world"]["travelling"] and len(d["persons"]) == 5 and set(party) == set(person) and d["waiting"] == 0 and d["battle"]["units"] == []'

if [ $failures -ne 0 ]; then echo "$failures chapter check(s) failed"; exit 1; fi
echo "all chapter checks passed"
