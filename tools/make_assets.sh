#!/usr/bin/env bash
# Makes every image, sound and music file of the shipped game from code. The output is committed,
# so a build never needs this; run it after changing a generator.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=/usr/bin/python3   # Debian's Python, which sees python3-pil and python3-numpy
"$PY" tools/assets/splash.py game/System/NowLoading.bmp
echo "assets written under game/"
