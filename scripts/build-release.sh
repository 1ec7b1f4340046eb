#!/usr/bin/env bash
# Installs what is missing and builds the game's Release binaries in build/release. Run by
# scripts/play.sh and scripts/playthrough.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBANNERET_TESTS=OFF >/dev/null
cmake --build build/release -j2 --target banneret banneret-ctl
