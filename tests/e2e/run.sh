#!/usr/bin/env bash
# End-to-end checks of the real binary on the shipped game, headless.
# usage: run.sh BANNERET BANNERET_CTL GAME_DIR
set -uo pipefail
GAME_BIN=$1
CTL_BIN=$2
GAME_DIR=$3
WORK=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

json_get() { # file key -> value printed by python's json module
  /usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(d[sys.argv[2]]))' "$1" "$2"
}

# 1. Fifty frames headless: a screenshot and a dump.
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i1" --fixed-step --seed 3 --frames 50 \
  --screenshot "$WORK/f.png" --dump "$WORK/s.json" 2>"$WORK/err1"
rc=$?
if [ $rc -ne 0 ]; then fail "50 frames exited with $rc: $(cat "$WORK/err1")"; fi
if [ -s "$WORK/f.png" ] && head -c 8 "$WORK/f.png" | od -An -c | grep -q 'P   N   G'; then pass "screenshot is a PNG"; else fail "no PNG screenshot"; fi
if [ -s "$WORK/s.json" ]; then
  [ "$(json_get "$WORK/s.json" frames)" = 50 ] && pass "dump counts 50 frames" || fail "frames = $(json_get "$WORK/s.json" frames)"
  [ "$(json_get "$WORK/s.json" clock_ms)" = "1000.0" ] || [ "$(json_get "$WORK/s.json" clock_ms)" = "1000" ] \
    && pass "fixed step: 50 frames are 1000 ms" || fail "clock_ms = $(json_get "$WORK/s.json" clock_ms)"
  [ "$(json_get "$WORK/s.json" title)" = '"Banners of the Vale"' ] && pass "title from System.xml" || fail "title = $(json_get "$WORK/s.json" title)"
  [ "$(json_get "$WORK/s.json" mode)" = -1 ] && pass "starts in mode -1" || fail "mode = $(json_get "$WORK/s.json" mode)"
  [ "$(json_get "$WORK/s.json" land)" = '{}' ] && pass "no battle land before a battle" || fail "land = $(json_get "$WORK/s.json" land)"
  # Start-up plays "world"; the start event's Sound command then switches to the title music.
  [ "$(json_get "$WORK/s.json" bgm_track)" = '"title"' ] && pass "the start event plays the title music" || fail "bgm_track = $(json_get "$WORK/s.json" bgm_track)"
else
  fail "no dump written"
fi

# 2. Escape in a window with nothing to close asks first; the first answer (Down, Return) ends the game.
printf '# press escape after half a second, then leave\n500 key ESC\n700 key DOWN\n800 key RETURN\n' > "$WORK/esc.txt"
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i2" --fixed-step --frames 1000 --replay "$WORK/esc.txt" \
  --dump "$WORK/esc.json" 2>/dev/null
rc=$?
frames=$(json_get "$WORK/esc.json" frames 2>/dev/null)
if [ $rc -eq 0 ] && [ -n "$frames" ] && [ "$frames" -lt 100 ]; then pass "Escape and the first answer end the game ($frames frames)"; else fail "Escape: rc=$rc frames=$frames"; fi

# 3. A second copy hands over and exits 0; the settings tool reaches the running game; SIGTERM ends it cleanly.
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i3" --dump "$WORK/run.json" 2>"$WORK/err3" &
first=$!
for _ in $(seq 1 200); do [ -S "$WORK/i3/Banneret_System_Wnd.sock" ] && break; sleep 0.1; done
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i3" --frames 5 --dump "$WORK/second.json" 2>/dev/null
rc=$?
if [ $rc -eq 0 ] && [ ! -e "$WORK/second.json" ]; then pass "second copy exits 0 without running"; else fail "second copy rc=$rc"; fi
"$CTL_BIN" --instance-dir "$WORK/i3" zoom 2.0 && pass "ctl zoom accepted" || fail "ctl zoom failed"
"$CTL_BIN" --instance-dir "$WORK/i3" bgm -1500 || fail "ctl bgm failed"
"$CTL_BIN" --instance-dir "$WORK/i3" bgm -20000 2>/dev/null && fail "ctl accepted bgm -20000" || pass "ctl refuses a volume below -10000"
"$CTL_BIN" --instance-dir "$WORK/i3" zoom nan 2>/dev/null && fail "ctl accepted zoom nan" || pass "ctl refuses zoom nan"
# Entering the title's mode sets the zoom from System.xml: on a slow machine the first zoom can arrive
# before that, so the value checked below is sent again once start-up is surely over.
sleep 4
"$CTL_BIN" --instance-dir "$WORK/i3" zoom 2.0 || fail "ctl zoom failed the second time"
# The new zoom is reached over half a second of game time, which a loaded machine stretches.
sleep 3
kill -TERM $first
wait $first
rc=$?
if [ $rc -eq 0 ] && [ -s "$WORK/run.json" ]; then
  pass "SIGTERM ends the game cleanly with a dump"
  [ "$(json_get "$WORK/run.json" control_messages)" -ge 3 ] && pass "control messages arrived" || fail "control_messages = $(json_get "$WORK/run.json" control_messages)"
  /usr/bin/python3 -c 'import json,sys; z=json.load(open(sys.argv[1]))["zoom"]; sys.exit(0 if abs(z-0.5)<1e-6 else 1)' "$WORK/run.json" \
    && pass "zoom 2.0 gives zoom 0.5" || fail "zoom = $(json_get "$WORK/run.json" zoom)"
  [ "$(json_get "$WORK/run.json" bgm_volume)" = -1500 ] && pass "music volume set from outside" || fail "bgm_volume = $(json_get "$WORK/run.json" bgm_volume)"
else
  fail "SIGTERM: rc=$rc, dump $( [ -s "$WORK/run.json" ] && echo present || echo missing): $(cat "$WORK/err3")"
fi

# 4. A game folder without System/System.xml: messages on stderr, exit 0, nothing runs.
mkdir -p "$WORK/empty"
"$GAME_BIN" --data "$WORK/empty" --instance-dir "$WORK/i4" --frames 5 --dump "$WORK/none.json" 2>"$WORK/err4"
rc=$?
if [ $rc -eq 0 ] && grep -q "System/System.xml: missing" "$WORK/err4" && [ ! -e "$WORK/none.json" ]; then
  pass "missing system file: message and exit 0"
else
  fail "missing system file: rc=$rc $(cat "$WORK/err4")"
fi
mkdir -p "$WORK/broken/System"
printf '<System name="x"><Display>' > "$WORK/broken/System/System.xml"
"$GAME_BIN" --data "$WORK/broken" --instance-dir "$WORK/i5" --frames 5 2>"$WORK/err5"
rc=$?
if [ $rc -eq 0 ] && grep -q "System/System.xml: cannot be read" "$WORK/err5"; then pass "broken system file: message and exit 0"; else fail "broken system file: rc=$rc $(cat "$WORK/err5")"; fi

# A game without its job table stops start-up with the file named.
mkdir -p "$WORK/nojob"
cp -r "$GAME_DIR/System" "$GAME_DIR/Data" "$GAME_DIR/Event" "$WORK/nojob/"
rm -f "$WORK/nojob/Data/Job.xml"
"$GAME_BIN" --data "$WORK/nojob" --instance-dir "$WORK/i7" --frames 5 --dump "$WORK/nojob.json" 2>"$WORK/err7"
rc=$?
if [ $rc -eq 0 ] && grep -q "Data/Job.xml: missing" "$WORK/err7" && [ ! -e "$WORK/nojob.json" ]; then
  pass "missing job table ends start-up"
else
  fail "missing job table: rc=$rc $(cat "$WORK/err7")"
fi

# A game without its window definitions stops start-up naming the file.
mkdir -p "$WORK/nowin"
cp -r "$GAME_DIR/System" "$GAME_DIR/Data" "$GAME_DIR/Event" "$GAME_DIR/Tex" "$WORK/nowin/"
rm -f "$WORK/nowin/System/WindowDefine.xml"
"$GAME_BIN" --data "$WORK/nowin" --instance-dir "$WORK/i8" --frames 5 --dump "$WORK/nowin.json" 2>"$WORK/err8"
rc=$?
if [ $rc -eq 0 ] && grep -q "System/WindowDefine.xml: " "$WORK/err8" && [ ! -e "$WORK/nowin.json" ]; then
  pass "missing window definitions end start-up"
else
  fail "missing window definitions: rc=$rc $(cat "$WORK/err8")"
fi

# 6. The world map: from Millbrook's menu the player opens the map, clicks Ashford, the marker walks
#    there and Ashford's arrival event opens its menu.
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i9" --fixed-step --seed 1 --replay "$GAME_DIR/Replay/world.txt" \
  --frames 100000 --shots "$WORK/wshots" --dump "$WORK/world.json" 2>"$WORK/err9"
rc=$?
if [ $rc -eq 0 ] && [ -s "$WORK/world.json" ]; then
  /usr/bin/python3 - "$WORK/world.json" <<'PY' && pass "the marker reached Ashford and its arrival event ran" || fail "world map run: $(cat "$WORK/world.json")"
import json, sys
d = json.load(open(sys.argv[1]))
w = d["world"]
types = [x["type"] for x in d["windows"]]
ok = (w["location"] == "Ashford" and not w["travelling"] and w["route"] == [] and "seen_ashford" in d["flags"]
      and d["mode"] == -1 and "Ashford" in types)
sys.exit(0 if ok else 1)
PY
else
  fail "world map run: rc=$rc $(cat "$WORK/err9")"
fi
# The map is really drawn: grass around the towns, the two town icons and the road between them
# stand out from the grass, the hovered town's help panel is up, and while travelling the view
# has moved with the marker. The minimap at the bottom right shows the land (grass), the marker's
# gold mark and the towns' light marks inside the map square, and the part on screen darker than
# the land beside it.
/usr/bin/python3 - "$WORK/wshots/w1-world.png" "$WORK/wshots/w2-travel.png" <<'PY' && pass "world map drawn with towns, road and help" || fail "world map screenshots: regions do not match"
import sys
from PIL import Image
world, travel = (Image.open(p).convert("RGB") for p in sys.argv[1:3])

def mean(img, box):
    px = list(img.crop(box).getdata())
    return [sum(c[i] for c in px) / len(px) for i in range(3)]

def greenish(img, box):
    r, g, b = mean(img, box)
    return g > r + 10 and g > b + 10

def stands_out(img, box, around):
    a, b = mean(img, box), mean(img, around)
    return sum(abs(x - y) for x, y in zip(a, b)) > 30

checks = [
    greenish(world, (250, 470, 350, 560)),                           # open grass
    stands_out(world, (168, 380, 186, 398), (250, 470, 350, 560)),   # Millbrook's icon
    stands_out(world, (400, 290, 418, 308), (250, 470, 350, 560)),   # Ashford's icon
    stands_out(world, (285, 343, 305, 356), (250, 470, 350, 560)),   # the road half way
    mean(world, (10, 10, 290, 55))[2] > mean(world, (10, 10, 290, 55))[0] + 30,  # the help panel (blue)
    # the view moved with the marker: Ashford's icon is no longer where it was
    sum(abs(x - y) for x, y in zip(mean(world, (400, 290, 418, 308)), mean(travel, (400, 290, 418, 308)))) > 20,
]
minimap = (628, 446, 778, 556)
px = list(world.crop(minimap).getdata())
checks += [
    greenish(world, minimap),
    sum(1 for p in px if p[0] > 150 and p[1] > 120 and p[2] < 80 and p[0] > p[1] + 20) >= 4,  # the marker
    sum(1 for p in px if min(p) > 170) >= 8,                                                   # two towns
    sum(mean(world, (745, 460, 775, 540))) > sum(mean(world, (640, 470, 700, 500))) + 30,      # view rectangle
]
sys.exit(0 if all(checks) else 1)
PY
# 5. The attract replay plays through the title menu, the prologue (answering Aldous's question with
#    "people first"), the Millbrook menu, a talk with Aldous, the system menu on F4, the world map to
#    Ashford and back, and the first battle, left for Millbrook through its result.
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i6" --fixed-step --seed 1 --replay "$GAME_DIR/Replay/attract.txt" \
  --frames 100000 --shots "$WORK/shots" --screenshot "$WORK/shots/last.png" --dump "$WORK/attract.json" 2>"$WORK/err6"
rc=$?
shots=$(ls "$WORK/shots" 2>/dev/null | wc -l)
if [ $rc -eq 0 ] && [ "$shots" -ge 15 ] && [ -s "$WORK/shots/last.png" ] && [ "$(json_get "$WORK/attract.json" frames)" -lt 100000 ]; then
  pass "attract replay ran to its end ($shots screenshots)"
else
  fail "attract replay: rc=$rc shots=$shots $(cat "$WORK/err6")"
fi
if [ -s "$WORK/attract.json" ]; then
  /usr/bin/python3 - "$WORK/attract.json" <<'PY' && pass "the answer set its flag, Ashford was reached, the battle left and the Millbrook menu is open" || fail "after the attract run: $(cat "$WORK/attract.json")"
import json, sys
d = json.load(open(sys.argv[1]))
types = [w["type"] for w in d["windows"]]
ok = ("vow_shelter" in d["flags"] and "vow_fight" not in d["flags"] and "prologue_done" in d["flags"]
      and "seen_ashford" in d["flags"] and "ch1_done" not in d["flags"] and d["mode"] == -1
      and d["world"]["location"] == "Millbrook" and d["battle"]["units"] == [] and "Field" not in types
      and "Millbrook" in types and "sysmenu" not in types and d["waiting"] == 0 and d["queue"] == []
      and [m["name"] for p in d["parties"] for m in p["members"]] == ["Aldric", "Aldous"] and d["money"] == 300)
sys.exit(0 if ok else 1)
PY
fi
# The world map and the battle are really drawn: grass around the towns on the map, and in the
# battle the orders window's Fast button lit (gold) over the green field.
/usr/bin/python3 - "$WORK/shots/09-world.png" "$WORK/shots/13-battle.png" <<'PY' && pass "the attract run shows the world map and the battle at speed" || fail "attract world map or battle screenshots: regions do not match"
import sys
from PIL import Image
world, battle = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
def mean(img, box):
    px = list(img.crop(box).getdata())
    return [sum(c[i] for c in px) / len(px) for i in range(3)]
r, g, b = mean(world, (250, 470, 350, 560))
fr, fg, fb = mean(battle, (120, 558, 156, 578))
gr, gg, gb = mean(battle, (300, 350, 500, 450))
sys.exit(0 if g > r + 10 and g > b + 10 and fr > 150 and fg > 110 and fb < fg - 40 and gg > gr and gg > gb else 1)
PY
# The balloon of the first message, with Aldous's face, is really drawn: the screenshot has many colours
# in the balloon's area and differs there from the title screen.
/usr/bin/python3 - "$WORK/shots/03-prologue.png" "$WORK/shots/01-title.png" <<'PY' && pass "message balloon with a face drawn" || fail "message balloon screenshot looks empty"
import sys
from PIL import Image
msg, title = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
box = (150, 470, 650, 570)
a, b = msg.crop(box), title.crop(box)
colours = len(set(a.getdata()))
paper = sum(1 for px in a.getdata() if px[0] > 230 and px[1] > 225 and px[2] > 200)
changed = sum(1 for p, q in zip(a.getdata(), b.getdata()) if p != q)
sys.exit(0 if colours > 40 and paper > 5000 and changed > 20000 else 1)
PY

# 5b. Saving and continuing, on a copy of the game (saves go to its Save/ folder): the attract run,
#     then "Save" in the Millbrook menu and the first slot; a second run continues from the title's
#     "Continue" and the first slot, and is back in Millbrook's menu (as on an arrival there) with the
#     saved game.
cp -r "$GAME_DIR" "$WORK/savegame"
rm -rf "$WORK/savegame/Save"
last=$(awk '$1 ~ /^[0-9]+$/ && $2 != "quit" { t = $1 } END { print t }' "$GAME_DIR/Replay/attract.txt")
{ grep -v ' quit$' "$GAME_DIR/Replay/attract.txt"
  echo "$((last + 500)) lclick 124 316"
  echo "$((last + 1000)) lclick 400 246"
  echo "$((last + 1500)) quit"; } >"$WORK/save.txt"
"$GAME_BIN" --data "$WORK/savegame" --instance-dir "$WORK/i9" --fixed-step --seed 1 --replay "$WORK/save.txt" \
  --frames 100000 --shots "$WORK/shots9" --dump "$WORK/saved.json" 2>"$WORK/err9"
rc=$?
size=$(stat -c %s "$WORK/savegame/Save/File00.Dat" 2>/dev/null || echo 0)
if [ $rc -eq 0 ] && [ "$size" -gt 336 ]; then pass "saving in Millbrook wrote the first slot ($size bytes)"; else fail "save: rc=$rc size=$size $(cat "$WORK/err9")"; fi
printf '# Continue, then the first slot.\n1000 lclick 400 527\n1600 lclick 400 246\n3000 quit\n' >"$WORK/continue.txt"
"$GAME_BIN" --data "$WORK/savegame" --instance-dir "$WORK/i10" --fixed-step --seed 1 --replay "$WORK/continue.txt" \
  --frames 100000 --dump "$WORK/continued.json" 2>"$WORK/err10"
rc=$?
if [ $rc -eq 0 ] && [ -s "$WORK/continued.json" ]; then
  /usr/bin/python3 - "$WORK/continued.json" <<'PY' && pass "continuing loads the saved game back into Millbrook" || fail "after continuing: $(cat "$WORK/continued.json")"
import json, sys
d = json.load(open(sys.argv[1]))
types = [w["type"] for w in d["windows"]]
ok = (d["mode"] == -1 and "Millbrook" in types and "Load" not in types and d["money"] == 300
      and d["world"]["location"] == "Millbrook"
      and "vow_shelter" in d["flags"] and "prologue_done" in d["flags"] and d["vars"].get("chronicle_saves") == 1
      and [m["name"] for p in d["parties"] for m in p["members"]] == ["Aldric", "Aldous"])
sys.exit(0 if ok else 1)
PY
else
  fail "continue: rc=$rc $(cat "$WORK/err10")"
fi

# 5d. SIGTERM while the game saves over and over (continued from the first slot, then the second
#     slot written again and again): the game ends cleanly with its dump, and every slot file is
#     whole (its checksum matches) with no temporary file left beside it.
{ printf '# Continue from the first slot, then save into the second one again and again.\n'
  printf '1000 lclick 400 527\n1600 lclick 400 246\n'
  for i in $(seq 0 11); do t=$((3000 + i * 600))
    printf '%d lclick 124 316\n%d lclick 400 276\n%d lclick 476 276\n' $t $((t + 200)) $((t + 400)); done; } >"$WORK/resave.txt"
"$GAME_BIN" --data "$WORK/savegame" --instance-dir "$WORK/i13" --fixed-step --seed 1 --replay "$WORK/resave.txt" \
  --dump "$WORK/resave.json" 2>"$WORK/err13" &
saver=$!
for _ in $(seq 1 600); do [ -e "$WORK/savegame/Save/File01.Dat" ] && break; sleep 0.1; done
sleep 0.3
kill -TERM $saver
wait $saver
rc=$?
if [ $rc -eq 0 ] && [ -s "$WORK/resave.json" ] && /usr/bin/python3 - "$WORK/savegame/Save" <<'PY'; then pass "SIGTERM during repeated saves: a clean end, whole slot files, no temporary files"; else fail "SIGTERM while saving: rc=$rc $(ls -a "$WORK/savegame/Save") $(cat "$WORK/err13")"; fi
import os, sys, zlib
folder = sys.argv[1]
names = sorted(os.listdir(folder))
def whole(name):
    data = open(os.path.join(folder, name), "rb").read()
    return len(data) > 4 and zlib.crc32(data[:-4]) == int.from_bytes(data[-4:], "little")
sys.exit(0 if names == ["File00.Dat", "File01.Dat"] and all(whole(n) for n in names) else 1)
PY

# 5c. The first battle: the prologue, then "Defend the lower village"; the dump shows both armies in
#     the battle (mode 1), the fight under way once Red Ulf's taunt is clicked away.
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i11" --fixed-step --seed 1 --replay "$GAME_DIR/Replay/first-battle.txt" \
  --frames 100000 --shots "$WORK/battle-shots" --dump "$WORK/battle.json" 2>"$WORK/err11"
rc=$?
if [ $rc -eq 0 ] && [ -s "$WORK/battle.json" ]; then
  /usr/bin/python3 - "$WORK/battle.json" <<'PY' && pass "the first battle runs with units of both sides" || fail "first battle: $(json_get "$WORK/battle.json" battle)"
import json, sys
d = json.load(open(sys.argv[1]))
b = d["battle"]
sides = {u["side"] for u in b["units"]}
ok = (d["mode"] == 1 and sides == {"user", "enemy"} and b["steps"] > 0
      and b["sides"]["user"]["total"] == 2 and b["sides"]["enemy"]["total"] == 3
      and {u["name"] for u in b["units"] if u["side"] == "user"} <= {"Aldric", "Aldous"})
sys.exit(0 if ok else 1)
PY
else
  fail "first battle replay: rc=$rc $(cat "$WORK/err11")"
fi
# 5c'. A move order in the first battle: M, then two clicks on one point of the ground. Just after the
#     order Aldric (engaged, so he walks alone) is on his way to the plotted point, far from it; a
#     little later he stands on it.
order() { # QUIT_MS OUT
  { grep -v ' quit$' "$GAME_DIR/Replay/first-battle.txt" | grep -v screenshot
    echo "14500 key M"; echo "15000 lclick 150 520"; echo "15100 lclick 150 520"; echo "$1 quit"; } >"$WORK/order.txt"
  "$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i-order" --fixed-step --seed 1 --replay "$WORK/order.txt" \
    --frames 100000 --dump "$2" 2>>"$WORK/err-order"
}
order 15200 "$WORK/order1.json"; order 17060 "$WORK/order2.json"
/usr/bin/python3 - "$WORK/order1.json" "$WORK/order2.json" <<'PY' && pass "a move order walks Aldric to the plotted point" || fail "move order: $(cat "$WORK/err-order")"
import json, sys
def aldric(path):
    d = json.load(open(path))
    return d, next(u for u in d["battle"]["units"] if u["name"] == "Aldric")
d1, a1 = aldric(sys.argv[1])
d2, a2 = aldric(sys.argv[2])
goal = a1.get("walk_to")
dist = lambda u: ((u["x"] - goal[0]) ** 2 + (u["y"] - goal[1]) ** 2) ** 0.5
ok = (goal is not None and not d1["battle"]["move_order"] and d1["battle"]["pause"] == 0 and a1["state"] == 3
      and dist(a1) > 150 and dist(a2) < 8)
if not ok:
    print(a1, a2)
sys.exit(0 if ok else 1)
PY
# 5c''. The battle screen of the first battle: Aldous is taken into command with a click on his cell
#      of the party gauges, then his Charge with a click in the special attack window. The dump shows
#      him in command with the mp of the charge spent; the shots, checked by regions, show the four
#      windows: the timer bar full on the left and empty at its right end, his magic gauge short of
#      its top, the focus window's sprite changed and the used charge veiled.
{ grep -v ' quit$' "$GAME_DIR/Replay/first-battle.txt" | grep -v screenshot
  echo "14900 screenshot before.png"; echo "15000 lclick 715 50"; echo "15300 move 400 300"
  echo "15400 screenshot aldous.png"; echo "15500 lclick 650 438"; echo "15600 move 400 300"
  echo "16000 screenshot charge.png"; echo "16100 quit"; } >"$WORK/screen.txt"
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i-screen" --fixed-step --seed 1 --replay "$WORK/screen.txt" \
  --frames 100000 --shots "$WORK/screen-shots" --dump "$WORK/screen.json" 2>"$WORK/err-screen"
/usr/bin/python3 - "$WORK/screen.json" "$WORK/screen-shots" <<'PY' && pass "the battle screen: a click on a feat spends Aldous's mp; the four windows show it" || fail "battle screen: $(cat "$WORK/err-screen")"
import json, sys
from PIL import Image
d = json.load(open(sys.argv[1]))
shots = {n: Image.open(sys.argv[2] + "/" + n + ".png").convert("RGB") for n in ("before", "aldous", "charge")}
wins = {w["type"]: w for w in d["windows"]}
b = d["battle"]
aldous = next(u for u in b["units"] if u["name"] == "Aldous")
problems = []
if not all(t in wins and not wins[t]["hidden"] for t in ("PatyHp", "SelectCharactor", "SpecialAttack", "Timer")):
    problems.append("windows %s" % sorted(wins))
if b["focus"] != aldous["id"]:
    problems.append("focus %s" % b["focus"])
# Charge costs 6 x (1 + level x 0.05) mp for Aldous (level 6, Knight): 7.8.
if not abs((aldous["max_mp"] - aldous["mp"]) - 7.8) < 0.01:
    problems.append("mp %s of %s" % (aldous["mp"], aldous["max_mp"]))
shot = shots["charge"]
bright = lambda p: sum(p)
t = wins["Timer"]  # the bar: (10, 20) 160 x 10 inside the window
full, empty = shot.getpixel((t["x"] + 14, t["y"] + 25)), shot.getpixel((t["x"] + 166, t["y"] + 25))
if not (full[0] > 150 and full[0] > full[2] + 60 and bright(empty) < bright(full) - 150):
    problems.append("timer bar %s %s" % (full, empty))
p = wins["PatyHp"]  # row (4, 22); Aldous's cell is the second (46 + 22, 2); his mp gauge (13, 16), 32 high
mx, my = p["x"] + 4 + 68 + 13 + 3, p["y"] + 22 + 2 + 16
top, bottom = shot.getpixel((mx, my + 1)), shot.getpixel((mx, my + 30))
if not (bottom[2] > bottom[0] + 60 and bright(top) < bright(bottom) - 200):
    problems.append("mp gauge %s %s" % (top, bottom))
s = wins["SelectCharactor"]  # the sprite in (10, 22) 104 x 78
box = (s["x"] + 10, s["y"] + 22, s["x"] + 114, s["y"] + 100)
if shots["before"].crop(box).tobytes() == shots["aldous"].crop(box).tobytes():
    problems.append("the focus window shows the same sprite after the click")
a = wins["SpecialAttack"]  # the first row: (8, 20) to (200, 52)
row = (a["x"] + 8, a["y"] + 20, a["x"] + 200, a["y"] + 52)
mean = lambda im: sum(bright(px) for px in im.crop(row).getdata()) / ((row[2] - row[0]) * (row[3] - row[1]))
if not mean(shots["charge"]) < mean(shots["aldous"]) - 15:
    problems.append("the used charge is not veiled: %s %s" % (mean(shots["aldous"]), mean(shots["charge"])))
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY
# The field's own menu leads back to Millbrook in the middle of the battle, through the result of the
# battle: a window that waits over the paused battle. Space, Escape twice (the quit question comes and
# goes) leave it waiting; a click on the grass below it puts it away and the script goes on.
{ grep -v ' quit$' "$GAME_DIR/Replay/first-battle.txt"
  echo "18000 lclick 124 52"
  echo "19300 screenshot result.png"
  echo "19500 key SPACE"; echo "19600 key ESC"; echo "19800 key ESC"
  echo "19900 screenshot result-after-keys.png"
  echo "20000 lclick 700 560"
  echo "20600 quit"; } >"$WORK/leave.txt"
"$GAME_BIN" --data "$GAME_DIR" --instance-dir "$WORK/i12" --fixed-step --seed 1 --replay "$WORK/leave.txt" \
  --frames 100000 --shots "$WORK/leave-shots" --dump "$WORK/leave.json" 2>"$WORK/err12"
/usr/bin/python3 - "$WORK/leave.json" <<'PY' && pass "the battle is left for the Millbrook menu" || fail "leaving the battle: $(cat "$WORK/err12")"
import json, sys
d = json.load(open(sys.argv[1]))
types = [w["type"] for w in d["windows"]]
sys.exit(0 if d["mode"] == -1 and "Millbrook" in types and d["battle"]["units"] == [] and d["waiting"] == 0 else 1)
PY
# The result window by regions (800 x 600, the 340 x 200 plate centred): its gold frame, white text
# in the middle, the dark plate below the text and the battle's grass outside; the same after the keys.
/usr/bin/python3 - "$WORK/leave-shots/result.png" "$WORK/leave-shots/result-after-keys.png" <<'PY' && pass "the result of the battle shows over the field and waits" || fail "result window: pictures in $WORK/leave-shots"
import sys
from PIL import Image
def result_shown(path):
    shot = Image.open(path).convert("RGB")
    near = lambda p, c: all(abs(a - b) <= 40 for a, b in zip(shot.getpixel(p), c))
    gold = (232, 196, 92)
    frame = all(near(p, gold) for p in [(234, 300), (400, 205), (565, 300), (400, 395)])
    text = sum(1 for x in range(290, 510) for y in range(260, 340) if min(shot.getpixel((x, y))) > 200)
    plate = all(max(shot.getpixel((x, y))) < 70 for x in range(250, 550, 10) for y in range(345, 390, 5))
    r, g, b = shot.getpixel((100, 500))
    return frame and text > 300 and plate and g > r and g > b
sys.exit(0 if all(result_shown(p) for p in sys.argv[1:]) else 1)
PY

# 5d. The battle simulator on the first battle: a winner for every seed, and the same lines (apart from
#     the wall-clock time) from a second run with the same seeds.
"$GAME_BIN" --data "$GAME_DIR" --simulate Balance/Millbrook.xml --seeds 5 >"$WORK/sim1.txt" 2>"$WORK/err12"
rc1=$?
"$GAME_BIN" --data "$GAME_DIR" --simulate Balance/Millbrook.xml --seeds 5 >"$WORK/sim2.txt" 2>>"$WORK/err12"
rc2=$?
/usr/bin/python3 - "$WORK/sim1.txt" "$WORK/sim2.txt" <<'PY' && pass "simulate: a winner per seed, ended by the battle script, repeatable" || fail "simulate: rc=$rc1/$rc2 $(cat "$WORK/sim1.txt" "$WORK/err12")"
import json, sys
def runs(path):
    lines = [json.loads(l) for l in open(path) if l.strip()]
    for l in lines:
        l.pop("wall_ms", None)
        l.pop("steps_per_wall_second", None)
    return lines
a, b = runs(sys.argv[1]), runs(sys.argv[2])
ok = (len(a) == 6 and a == b and [r["seed"] for r in a[:5]] == [1, 2, 3, 4, 5]
      and all(r["winner"] in r["sides"] for r in a[:5]) and all(r["ended"] == "script" for r in a[:5])
      and a[5]["runs"] == 5)
sys.exit(0 if ok else 1)
PY
[ $rc1 -eq 0 ] && [ $rc2 -eq 0 ] || fail "simulate exit codes $rc1 and $rc2"
# 5e. A battle the script leaves for a story scene (event mode) ends the run there, with the battle's
#     own figures: five seconds in, with both sides still standing.
mkdir -p "$WORK/simgame/Balance" "$WORK/simgame/Event"
for d in System Data Logic Land Tex Poly; do ln -s "$GAME_DIR/$d" "$WORK/simgame/$d"; done
cat >"$WORK/simgame/Event/Scene.xml" <<'XML'
<Event>
  <Mode mode="battle"/>
  <Land path="Land/Millbrook.lnd" x="640" y="560"/>
  <Paty user="line" x="640" y="900" dir="0"/>
  <Paty army="enemy" x="640" y="200" dir="1"><Member pason="Brigand" job="Squire" lev="1"/></Paty>
  <Timer time="5000"><Mode mode="event"/></Timer>
</Event>
XML
cat >"$WORK/simgame/Balance/Scene.xml" <<'XML'
<Event>
  <UserData><Member pason="Aldric" job="Squire" lev="1" inpaty="1"/></UserData>
  <LoadEvent path="Event/Scene.xml"/>
</Event>
XML
"$GAME_BIN" --data "$WORK/simgame" --simulate Balance/Scene.xml --seeds 1 >"$WORK/sim3.txt" 2>"$WORK/err13"
/usr/bin/python3 - "$WORK/sim3.txt" <<'PY' && pass "simulate: leaving the battle for a scene ends the run with the battle's figures" || fail "simulate into a scene: $(cat "$WORK/sim3.txt" "$WORK/err13")"
import json, sys
r = json.loads(open(sys.argv[1]).readline())
sys.exit(0 if r["ended"] == "script" and r["battle_ms"] == 5000 and r["sides"]["enemy"]["alive"] == 1
         and r["sides"]["user"]["alive"] == 1 else 1)
PY

# 5f. One side beaten while the script still holds a timed arrival for it: the run goes on to the
#     reinforcements and ends by the script's Count, not when the first band falls. A timer that only
#     shows something keeps nothing going.
cat >"$WORK/simgame/Event/Relief.xml" <<'XML'
<Event>
  <Mode mode="battle"/>
  <Land path="Land/Millbrook.lnd" x="640" y="560"/>
  <Paty user="line" x="640" y="600" dir="0"/>
  <Paty army="enemy" x="640" y="520" dir="1"><Member pason="Brigand" job="Squire" lev="1"/></Paty>
  <Timer time="-1" cycle="-1"><Popup msg="Hold!"/></Timer>
  <Timer time="40000">
    <Paty army="enemy" x="640" y="520" dir="1"><Member pason="Brigand" job="Squire" lev="1"/></Paty>
    <Count name="enemy" count="0"><Mode mode="event"/></Count>
  </Timer>
</Event>
XML
cat >"$WORK/simgame/Balance/Relief.xml" <<'XML'
<Event>
  <UserData><Member pason="Aldric" job="Squire" lev="20" inpaty="1"/></UserData>
  <LoadEvent path="Event/Relief.xml"/>
</Event>
XML
"$GAME_BIN" --data "$WORK/simgame" --simulate Balance/Relief.xml --seeds 1 --minutes 3 >"$WORK/sim4.txt" 2>"$WORK/err14"
/usr/bin/python3 - "$WORK/sim4.txt" <<'PY' && pass "simulate: a timed arrival keeps the run going to the script's Count" || fail "simulate past a beaten side: $(cat "$WORK/sim4.txt" "$WORK/err14")"
import json, sys
r = json.loads(open(sys.argv[1]).readline())
e = r["sides"]["enemy"]
sys.exit(0 if r["ended"] == "script" and r["winner"] == "user" and r["battle_ms"] > 40000
         and e["total"] == 2 and e["defeated"] == 2 else 1)
PY

# 5g. Every battle of the game ends by its own script in the simulator (its Count, or the State of a
#     fallen leader, each with the result and messages it shows before leaving the battle), whoever
#     wins: never by the simulator calling it first.
for balance in "$GAME_DIR"/Balance/*.xml; do
  name=$(basename "$balance")
  "$GAME_BIN" --data "$GAME_DIR" --simulate "Balance/$name" --seeds 2 --minutes 15 >>"$WORK/sim5.txt" 2>>"$WORK/err15"
done
/usr/bin/python3 - "$WORK/sim5.txt" <<'PY' && pass "simulate: every battle of the game ends by its script" || fail "simulate the game's battles: $(grep -v '"script"' "$WORK/sim5.txt" | head -5) $(head -5 "$WORK/err15")"
import json, sys
runs = [json.loads(line) for line in open(sys.argv[1]) if '"seed"' in line]
sys.exit(0 if len(runs) >= 16 and all(r["ended"] == "script" for r in runs) else 1)
PY

# 6. The data checker passes on the shipped game.
if "$GAME_BIN" --check "$GAME_DIR" >"$WORK/check.out" 2>&1; then pass "data check of the shipped game"; else fail "data check: $(cat "$WORK/check.out")"; fi

if [ $failures -ne 0 ]; then echo "$failures end-to-end check(s) failed"; exit 1; fi
echo "all end-to-end checks passed"
