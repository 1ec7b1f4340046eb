#!/usr/bin/env bash
# Installs everything the game and its tests need, from Debian's packages. Safe to run again: it
# only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev
  libglm-dev libxml2-dev libxslt1-dev duktape-dev
  libopenal-dev libfluidsynth-dev timgm6mb-soundfont
  fonts-ipafont-gothic fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0 libegl1
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3-glad python3-pil python3-numpy sox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
