#!/usr/bin/env bash
# End-to-end replays of the first minutes of play on the shipped game, headless: each case in play/
# runs (the Millbrook cases, which start at 10000 ms, after play/prologue.txt) and its state
# dump is checked.
# usage: play.sh BANNERET GAME_DIR
set -uo pipefail
GAME_BIN=$1
GAME_DIR=$2
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
failures=0

# run NAME [prologue [copy]]: plays play/NAME.txt (after the prologue when asked) into $WORK/NAME.json;
# with "copy", on a copy of the game folder in $WORK/game-NAME (for runs that save).
run() {
  local name=$1 replay="$WORK/$1.txt" data=$GAME_DIR
  if [ "${2:-}" = prologue ]; then cat "$HERE/play/prologue.txt" "$HERE/play/$name.txt" >"$replay"
  else cp "$HERE/play/$name.txt" "$replay"; fi
  if [ "${3:-}" = copy ]; then data="$WORK/game-$name"; cp -r "$GAME_DIR" "$data"; fi
  "$GAME_BIN" --data "$data" --instance-dir "$WORK/i-$name" --fixed-step --seed 1 --replay "$replay" \
    --frames 100000 --shots "$WORK/shots-$name" --dump "$WORK/$name.json" 2>"$WORK/$name.err"
  local rc=$?
  [ $rc -eq 0 ] && [ -s "$WORK/$name.json" ] || { echo "FAIL: $name: rc=$rc $(cat "$WORK/$name.err")"; failures=$((failures + 1)); return 1; }
}

# check NAME WHAT PYTHON-EXPRESSION: the expression over the dump `d` (and `types`, the open window
# types front to back) must hold.
check() {
  local name=$1 what=$2 expr=$3
  if /usr/bin/python3 - "$WORK/$name.json" "$expr" <<'PY'; then echo "ok:   $name: $what"; else echo "FAIL: $name: $what"; failures=$((failures + 1)); fi
import json, sys
d = json.load(open(sys.argv[1]))
types = [w["type"] for w in d["windows"]]
ok = eval(sys.argv[2])
if not ok:
    print(json.dumps({k: d[k] for k in ("mode", "waiting", "window_skin", "money", "inventory", "windows")}))
sys.exit(0 if ok else 1)
PY
}

run 1-title-backdrop &&
  check 1-title-backdrop "clicks and F1 on the title picture leave the menu usable" \
    'd["mode"] == 2 and "TitleMenu" not in types and "Morning" in types'
run 1-millbrook-backdrop prologue &&
  check 1-millbrook-backdrop "clicks and F1 on the backdrop leave the town menu usable" \
    'd["waiting"] == 1 and types[0] == "SelectMsg" and types[-3:] == ["Backdrop", "Morning", "none"] and "Money" in types'
run 2-system-menu-over-message prologue &&
  check 2-system-menu-over-message "the system menu works over a waiting message, which still waits" \
    'd["window_skin"] == 1 and "sysmenu" not in types and "settings" not in types and d["waiting"] == 1 and types[0] == "SelectMsg"'
run 3-space prologue &&
  check 3-space "Space leaves the money window; the shop lists close and come back" \
    'types.count("Money") == 1 and "ShopList" in types and "ItemList" in types and "Millbrook" in types'
run 4-stale-buy prologue &&
  check 4-stale-buy "a failed purchase leaves no purchase window behind the sale" \
    '"Buy" not in types and types.count("Sell") == 1 and d["money"] == 200 and d["inventory"] == [{"id": 40, "count": 1}]'
# The windows are opaque: inside the inventory list, two points of one row over different parts of
# the backdrop (a house and the grass under the list) look the same.
if /usr/bin/python3 - "$WORK/shots-4-stale-buy/sale.png" <<'PY'; then echo "ok:   4-stale-buy: the lists hide what lies behind them"; else echo "FAIL: 4-stale-buy: the backdrop shows through the lists"; failures=$((failures + 1)); fi
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
sys.exit(0 if shot.getpixel((515, 442)) == shot.getpixel((565, 442)) else 1)
PY
run 6-help-save prologue &&
  check 6-help-save "F1 over the Save window explains it" \
    'types[:2] == ["Tutorial", "Save"] and d["waiting"] == 1'
run 6-help-message prologue &&
  check 6-help-message "F1 over a waiting message explains it; one click puts the help away" \
    'types[0] == "SelectMsg" and "Tutorial" not in types and d["waiting"] == 1'
run 8-keyboard prologue &&
  check 8-keyboard "menus by keyboard and wheel; Escape closes the shop, then asks before quitting" \
    'types[0] == "quit" and "ShopList" not in types and "ItemList" not in types and d["waiting"] == 0 and "Millbrook" in types'
run 9-party prologue &&
  check 9-party "a recruit hired and dragged into the party, a bought sword equipped, a notice read" \
    '[m["name"] for m in d["parties"][0]["members"]] == ["Aldric", "Aldous", "Hedda"] and d["reserve"] == [] and d["money"] == 90 and d["inventory"] == [] and {p["name"]: p["wep"] for p in d["persons"]}["Aldric"] == 1 and "n_brigands" in d["flags"] and types[:2] == ["News", "NewsList"] and d["waiting"] == 0'

run 9-save-slots prologue copy &&
  check 9-save-slots "saving over a filled slot asks first; an empty Load slot says why nothing happens" \
    '"Load" in types and "Save" not in types and d["mode"] == -1' &&
  if [ "$(grep -c '^system message save:' "$WORK/9-save-slots.err")" = 2 ] &&
     grep -q '^system message emptyslot:' "$WORK/9-save-slots.err" &&
     [ "$(ls "$WORK/game-9-save-slots/Save")" = File00.Dat ]; then
    echo "ok:   9-save-slots: two saves into slot 0 and the empty slot's notice"
  else echo "FAIL: 9-save-slots: $(grep 'system message' "$WORK/9-save-slots.err"; ls "$WORK/game-9-save-slots/Save")"; failures=$((failures + 1)); fi

if [ $failures -ne 0 ]; then echo "$failures replay check(s) failed"; exit 1; fi
echo "all replay checks passed"
