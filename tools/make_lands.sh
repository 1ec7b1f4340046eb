#!/usr/bin/env bash
# Makes the game's lands (game/Land/<name>.lnd) from their layouts (tools/lands/<name>.txt) with the
# land maker, which writes through the engine's own land writer: the same layout gives the same bytes.
#   tools/make_lands.sh LANDMAKER [OUT_DIR]     (LANDMAKER: build/<dir>/banneret-landmaker)
set -euo pipefail
cd "$(dirname "$0")/.."
maker=$1
out=${2:-game/Land}
mkdir -p "$out"
for layout in tools/lands/*.txt; do
    name=$(basename "$layout" .txt)
    "$maker" "$layout" "$out/$name.lnd"
done
