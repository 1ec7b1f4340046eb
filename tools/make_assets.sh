#!/usr/bin/env bash
# Makes every image, sound, music and model file of the shipped game from code. The output is committed,
# so a build never needs this; run it after changing a generator. Every generator writes the same
# bytes on every run (fixed seeds, no time stamps): `tools/make_assets.sh --check` runs them twice
# into scratch folders and compares the results with each other and with what is in game/.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=/usr/bin/python3   # Debian's Python, which sees python3-pil and python3-numpy
A=tools/assets

generate() {  # generate ROOT: writes the whole asset tree under ROOT (normally "game")
    local root=$1
    mkdir -p "$root/System" "$root/Tex/Window" "$root/Tex/System" "$root/Tex/Icon" "$root/Tex/Face" \
             "$root/Tex/Title" "$root/Tex/Filter" "$root/Tex/Land" "$root/Tex/World" "$root/Tex/Chara" "$root/Sound/Se" "$root/Sound/Bgm"
    mkdir -p "$root/Poly" "$root/Tex/Poly"
    root=$(cd "$root" && pwd)
    "$PY" $A/splash.py "$root/System/NowLoading.bmp"
    (cd $A && "$PY" windows.py "$root/Tex/Window")
    (cd $A && "$PY" system.py "$root/Tex/System")
    (cd $A && "$PY" party.py "$root/Tex/System")
    (cd $A && "$PY" battlebar.py "$root/Tex/System")
    (cd $A && "$PY" effects.py "$root/Tex/System")
    (cd $A && "$PY" icons.py "$root/Tex/Icon")
    (cd $A && "$PY" faces.py "$root/Tex/Face")
    (cd $A && "$PY" title.py "$root/Tex/Title")
    (cd $A && "$PY" scenes.py "$root/Tex/Title")
    (cd $A && "$PY" filters.py "$root/Tex/Filter")
    (cd $A && "$PY" land.py "$root/Tex/Land")
    (cd $A && "$PY" houses.py "$root/Tex/World")
    (cd $A && "$PY" chara.py "$root/Tex/Chara")
    (cd $A && "$PY" sounds.py "$root/Sound/Se")
    (cd $A && "$PY" music.py "$root/Sound/Bgm")
    (cd $A && "$PY" poly.py "$root/Poly" "$root/Tex/Poly")
}

if [[ "${1:-}" == "--check" ]]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    generate "$scratch/a"
    generate "$scratch/b"
    diff -r "$scratch/a" "$scratch/b" && echo "two runs wrote the same bytes"
    status=0
    while IFS= read -r f; do
        rel=${f#"$scratch/a/"}
        cmp -s "$f" "game/$rel" || { echo "differs from game/: $rel"; status=1; }
    done < <(find "$scratch/a" -type f | sort)
    [[ $status == 0 ]] && echo "game/ matches its generators"
    exit $status
fi

generate game
echo "assets written under game/"
